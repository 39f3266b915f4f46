// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

namespace tarvodex::windows {

// Makes the window visible and brings it to the front; a shown window is only brought forward,
// and a minimised one is restored first, so that every request to show a window shows it.
inline void ShowWindow(QWidget* window) {
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace tarvodex::windows
