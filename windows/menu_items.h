// SPDX-License-Identifier: GPL-3.0-or-later
// Every item of the shared menu bar, by a typed id: one table of id, name, place, kind, caption,
// shortcut and auto-enable flag. Code finds items and registers handlers by id, so a misspelt item
// does not compile; the name is the item's object name.
#pragma once

#include <cstddef>
#include <iterator>

namespace tarvodex::windows {

enum class MenuItemId {
    UntitledMenu3,
    FileMenu,
    Print,
    FileQuit,
    UntitledMenu7,
    OpenDataSeparator,
    OpenDataMenuItem,
    OpenRecentDataMenuItem,
    OpenMatrixMenuItem,
    UntitledMenu0,
    EditUndo,
    UntitledMenu1,
    EditCut,
    EditCopy,
    EditPaste,
    EditSelectAll,
    EditClear,
    UntitledMenu6,
    WindowMenu,
    ControlMenuItem,
    DescriptionMenuItem,
    RetentionMenuItem,
    FactorSolutionMenuItem,
    AboutMenuItem,
    UntitledMenu5,
    AboutZLT,
    UntitledMenu4,
    UntitledMenu2,
};

enum class MenuItemKind { Plain, Quit, ApplicationMenu };

struct MenuItemDefinition {
    MenuItemId Id;
    MenuItemId Entry; // the top-level entry it belongs to; its own id for a top-level entry
    const char* Name;
    MenuItemKind Kind;
    const char* Caption; // "-" makes a separator; "" an item that is never drawn
    const char* Shortcut;
    bool AutoEnable;
};

namespace menu_table {
using enum MenuItemId;
constexpr auto Plain = MenuItemKind::Plain;
constexpr auto Quit = MenuItemKind::Quit;
constexpr auto AppMenu = MenuItemKind::ApplicationMenu;

// Top-level entries left to right, each followed by its items top to bottom.
inline constexpr MenuItemDefinition kMenuItems[] = {
    {UntitledMenu3, UntitledMenu3, "UntitledMenu3", Plain, "", "", false},
    {FileMenu, FileMenu, "FileMenu", Plain, "File", "", false},
    {Print, FileMenu, "Print", Plain, "Print", "", true},
    {FileQuit, FileMenu, "FileQuit", Quit, "Quit", "Ctrl+Q", true},
    {UntitledMenu7, FileMenu, "UntitledMenu7", Plain, "", "", false},
    // Tarvodex's own items, after the specified File items and set apart from them.
    {OpenDataSeparator, FileMenu, "OpenDataSeparator", Plain, "-", "", false},
    {OpenDataMenuItem, FileMenu, "OpenDataMenuItem", Plain, "Open Data\u2026", "Ctrl+O", true},
    {OpenRecentDataMenuItem, FileMenu, "OpenRecentDataMenuItem", Plain, "Open Recent Data", "",
     true},
    {OpenMatrixMenuItem, FileMenu, "OpenMatrixMenuItem", Plain, "Open Correlation Matrix\u2026", "",
     true},
    {UntitledMenu0, UntitledMenu0, "UntitledMenu0", Plain, "Edit", "", false},
    {EditUndo, UntitledMenu0, "EditUndo", Plain, "Undo", "Ctrl+Z", false},
    {UntitledMenu1, UntitledMenu0, "UntitledMenu1", Plain, "-", "", false},
    {EditCut, UntitledMenu0, "EditCut", Plain, "Cut", "Ctrl+X", false},
    {EditCopy, UntitledMenu0, "EditCopy", Plain, "Copy", "Ctrl+C", false},
    {EditPaste, UntitledMenu0, "EditPaste", Plain, "Paste", "Ctrl+V", false},
    {EditSelectAll, UntitledMenu0, "EditSelectAll", Plain, "Select All", "Ctrl+A", false},
    {EditClear, UntitledMenu0, "EditClear", Plain, "", "", false},
    {UntitledMenu6, UntitledMenu0, "UntitledMenu6", Plain, "", "", false},
    {WindowMenu, WindowMenu, "WindowMenu", Plain, "Window", "", false},
    {ControlMenuItem, WindowMenu, "ControlMenuItem", Plain, "Control", "", false},
    {DescriptionMenuItem, WindowMenu, "DescriptionMenuItem", Plain, "Description", "", false},
    // Tarvodex's own window, after the specified items it joins; enabled in every window.
    {RetentionMenuItem, WindowMenu, "RetentionMenuItem", Plain, "Retention", "Ctrl+R", true},
    {FactorSolutionMenuItem, WindowMenu, "FactorSolutionMenuItem", Plain, "Factor Solution",
     "Ctrl+L", true},
    {AboutMenuItem, WindowMenu, "AboutMenuItem", Plain, "About Tarvodex", "", false},
    {UntitledMenu5, WindowMenu, "UntitledMenu5", Plain, "", "", false},
    {AboutZLT, WindowMenu, "AboutZLT", AppMenu, "About Tarvodex", "", false},
    {UntitledMenu4, WindowMenu, "UntitledMenu4", AppMenu, "", "", false},
    {UntitledMenu2, UntitledMenu2, "UntitledMenu2", Plain, "", "", false},
};
} // namespace menu_table

using menu_table::kMenuItems;

inline constexpr std::size_t kMenuItemCount = std::size(kMenuItems);

// The table row of `id`; the rows are in the order of the enumeration.
constexpr const MenuItemDefinition& MenuItem(MenuItemId id) {
    return kMenuItems[static_cast<std::size_t>(id)];
}

// Each row sits at its id's place, so MenuItem() needs no search.
constexpr bool RowsFollowTheIds() {
    for (std::size_t i = 0; i < kMenuItemCount; ++i)
        if (static_cast<std::size_t>(kMenuItems[i].Id) != i)
            return false;
    return true;
}
static_assert(RowsFollowTheIds(), "kMenuItems must list the items in the order of MenuItemId");

} // namespace tarvodex::windows
