// SPDX-License-Identifier: GPL-3.0-or-later
// Menu handlers and menu-enabling events, registered by menu-item name for each window and for the
// application object. A choice runs the front window's handler first and the application's next,
// unless the first returned true.
#pragma once

#include <functional>

#include <QString>

class QObject;

namespace tarvodex {

using MenuHandler = std::function<bool()>;
using EnableMenuItemsEvent = std::function<void()>;

// `owner` is a window or the application object; its registrations end when it is destroyed.
void AddMenuHandler(QObject* owner, const QString& itemName, MenuHandler handler);
void SetEnableMenuItemsEvent(QObject* owner, EnableMenuItemsEvent event);

// Runs the handlers registered under `itemName`: the front window's, then the application's.
void DispatchMenuChoice(const QString& itemName);

// Runs the application's menu-enabling event, then the front window's.
void RunEnableMenuItemsEvents();

} // namespace tarvodex
