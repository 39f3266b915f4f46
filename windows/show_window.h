// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

namespace tarvodex {

// Makes the window visible and brings it to the front; a shown window is only brought forward.
inline void ShowWindow(QWidget* window) {
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace tarvodex
