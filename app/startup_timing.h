// SPDX-License-Identifier: GPL-3.0-or-later
// For the start-up benchmark: when TARVODEX_EXEC_US holds the wall-clock time in microseconds
// taken just before the program was started, the program prints the milliseconds from then until
// its first window was exposed on screen, and quits. Without it nothing changes.
#pragma once

class QWidget;

namespace tarvodex::app {

bool StartupTimingRequested();

// Prints the time since exec and quits, once `window` is first exposed.
void ReportStartupTimeWhenExposed(QWidget* window);

} // namespace tarvodex::app
