// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/menu_handlers.h"

#include <map>
#include <stdexcept>
#include <string>

#include <QApplication>
#include <QObject>
#include <QWidget>

namespace tarvodex::windows {

namespace {

struct Registrations {
    std::map<MenuItemId, MenuHandler> handlers;
    EnableMenuItemsEvent enableMenuItems;
};

std::map<const QObject*, Registrations>& Registry() {
    static std::map<const QObject*, Registrations> registry;
    return registry;
}

Registrations& RegistrationsOf(QObject* owner) {
    auto [entry, inserted] = Registry().try_emplace(owner);
    if (inserted)
        QObject::connect(owner, &QObject::destroyed, [owner] { Registry().erase(owner); });
    return entry->second;
}

// The front window first, then the application object.
std::vector<const QObject*> OwnersInOrder(bool applicationFirst) {
    std::vector<const QObject*> owners;
    if (QWidget* front = QApplication::activeWindow())
        owners.push_back(front);
    if (qApp != nullptr)
        owners.insert(applicationFirst ? owners.begin() : owners.end(), qApp);
    return owners;
}

} // namespace

void AddMenuHandler(QObject* owner, MenuItemId item, MenuHandler handler) {
    if (!RegistrationsOf(owner).handlers.try_emplace(item, std::move(handler)).second)
        throw std::logic_error(std::string("A second menu handler for ") + MenuItem(item).Name +
                               " from the same owner");
}

void SetEnableMenuItemsEvent(QObject* owner, EnableMenuItemsEvent event) {
    RegistrationsOf(owner).enableMenuItems = std::move(event);
}

void DispatchMenuChoice(MenuItemId item) {
    for (const QObject* owner : OwnersInOrder(false)) {
        const auto registrations = Registry().find(owner);
        if (registrations == Registry().end())
            continue;
        const auto handler = registrations->second.handlers.find(item);
        if (handler == registrations->second.handlers.end())
            continue;
        // Copy: the handler may close its window and so drop its own registration.
        const MenuHandler run = handler->second;
        if (run())
            return;
    }
}

void RunEnableMenuItemsEvents() {
    for (const QObject* owner : OwnersInOrder(true)) {
        const auto registrations = Registry().find(owner);
        if (registrations != Registry().end() && registrations->second.enableMenuItems)
            registrations->second.enableMenuItems();
    }
}

} // namespace tarvodex::windows
