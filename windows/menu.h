// SPDX-License-Identifier: GPL-3.0-or-later
// The program's one menu bar. One instance owns the item tree (one action per item, found by its
// id); every window with a menu bar shows those same menus.
#pragma once

#include "windows/menu_items.h"

#include <array>
#include <memory>
#include <vector>

#include <QObject>

class QAction;
class QMainWindow;
class QMenu;

namespace tarvodex::windows {

class Menu : public QObject {
    Q_OBJECT

public:
    // The single menu bar, built on first use.
    static Menu* instance();
    // Ends the single instance; the application object calls it before it goes.
    static void Destroy();

    // The action of an item or of a top-level entry.
    QAction* Item(MenuItemId id) const;
    // The menus of the top-level entries, left to right.
    std::vector<QMenu*> Menus() const;

    // Gives `window` a menu bar that shows this tree.
    void InstallOn(QMainWindow* window);

    // Every item gets its auto-enable state, the Edit items their text field's state, then the
    // application's and the front window's menu-enabling events run.
    void UpdateEnabling();

private:
    Menu();
    ~Menu() override;

    QAction* MakeItem(const MenuItemDefinition& definition);
    void WatchFocusedField();

    std::vector<std::unique_ptr<QMenu>> menus_;
    std::array<QAction*, kMenuItemCount> items_{};
    std::vector<QMetaObject::Connection> fieldConnections_;
    bool clipboardHasText_ = false;
};

} // namespace tarvodex::windows
