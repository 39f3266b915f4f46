// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up: the application object with its version data, menu bar and About handlers, and the
// About window as the first and only window.
#pragma once

#include "app/tarvodex_app.h"

#include <memory>

namespace tarvodex::app {

// High-DPI support, the file types, the application object and its menu handlers.
std::unique_ptr<Tarvodex> EarlyStartup(int& argc, char** argv);

// Runs once the event loop has started: opens the About window as the default window.
void LateStartup();

// The whole program: start-up, then the event loop; returns the exit code.
int Main(int argc, char** argv);

} // namespace tarvodex::app
