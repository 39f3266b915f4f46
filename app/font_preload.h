// SPDX-License-Identifier: GPL-3.0-or-later
// The splash's first line of text waits for the font configuration, which fontconfig reads from
// dozens of files. Reading it on a second thread while the application object connects to the
// display lets the splash appear sooner.
#pragma once

#include <thread>

namespace tarvodex::app {

// Starts reading the font configuration where fontconfig supplies the fonts; join the thread
// before any window is built.
std::thread PreloadFontConfiguration();

} // namespace tarvodex::app
