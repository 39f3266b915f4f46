// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "windows/control_wnd.h"
#include "windows/menu.h"
#include "windows/show_window.h"

#include <QAction>
#include <QApplication>
#include <QTest>

namespace tarvodex::testing {

// The main window, shown, active and with its menus brought up to date.
inline windows::ControlWnd* ActiveMainWindow() {
    windows::ControlWnd* window = windows::ControlWnd::instance();
    windows::ShowWindow(window);
    if (!QTest::qWaitForWindowActive(window))
        return nullptr;
    return window;
}

// Whether the item is enabled once the menus are brought up to date for the front window.
inline bool IsMenuItemEnabled(windows::MenuItemId item) {
    windows::Menu::instance()->UpdateEnabling();
    return windows::Menu::instance()->Item(item)->isEnabled();
}

// Every top-level window of that class, visible or not.
template <typename Window> int CountWindows() {
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        count += qobject_cast<Window*>(widget) != nullptr ? 1 : 0;
    return count;
}

} // namespace tarvodex::testing
