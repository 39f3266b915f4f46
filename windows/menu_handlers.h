// SPDX-License-Identifier: GPL-3.0-or-later
// Menu handlers and menu-enabling events, registered by menu item for each window and for the
// application object. A choice runs the front window's handler first and the application's next,
// unless the first returned true.
#pragma once

#include "windows/menu_items.h"

#include <functional>

class QObject;

namespace tarvodex::windows {

using MenuHandler = std::function<bool()>;
using EnableMenuItemsEvent = std::function<void()>;

// `owner` is a window or the application object; its registrations end when it is destroyed.
// Registering a second handler for the same owner and item is a programming error: it throws
// std::logic_error instead of silently replacing the first.
void AddMenuHandler(QObject* owner, MenuItemId item, MenuHandler handler);
void SetEnableMenuItemsEvent(QObject* owner, EnableMenuItemsEvent event);

// Runs the handlers registered for `item`: the front window's, then the application's.
void DispatchMenuChoice(MenuItemId item);

// Runs the application's menu-enabling event, then the front window's.
void RunEnableMenuItemsEvents();

} // namespace tarvodex::windows
