// SPDX-License-Identifier: GPL-3.0-or-later
// The program's one menu bar. One instance owns the item tree (one action per item, found by
// name); every window with a menu bar shows those same menus.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QString>

class QAction;
class QMainWindow;
class QMenu;

namespace tarvodex {

enum class MenuItemKind { Plain, Quit, ApplicationMenu };

struct MenuItemDefinition {
    const char* name;
    MenuItemKind kind;
    const char* caption; // "-" makes a separator
    const char* shortcut;
    bool autoEnable;
};

class Menu : public QObject {
    Q_OBJECT

public:
    // The single menu bar, built on first use.
    static Menu* instance();
    // Ends the single instance; the application object calls it before it goes.
    static void Destroy();

    // The item or top-level entry of that name anywhere in the tree, or nullptr.
    QAction* Item(const QString& name) const;
    // Names of the top-level entries, left to right, and of the items of one entry, top to bottom.
    QStringList TopLevelNames() const;
    QStringList ItemNames(const QString& topLevelName) const;
    bool AutoEnable(const QString& name) const;
    MenuItemKind Kind(const QString& name) const;

    // Gives `window` a menu bar that shows this tree.
    void InstallOn(QMainWindow* window);

    // Every item gets its auto-enable state, the Edit items their text field's state, then the
    // application's and the front window's menu-enabling events run.
    void UpdateEnabling();

private:
    Menu();
    ~Menu() override;

    // The five top-level entries, left to right.
    void Untitled0();
    void Untitled1();
    void Untitled2();
    void Untitled3();
    void Untitled4();

    void AddEntry(const MenuItemDefinition& entry, const std::vector<MenuItemDefinition>& items);
    QAction* MakeItem(const MenuItemDefinition& definition);
    void WatchFocusedField();

    struct Entry {
        QString name;
        std::unique_ptr<QMenu> menu;
        QStringList itemNames;
    };
    std::vector<Entry> entries_;
    std::map<QString, QAction*> items_;
    std::map<QString, MenuItemDefinition> definitions_;
    std::vector<QMetaObject::Connection> fieldConnections_;
    bool clipboardHasText_ = false;
};

} // namespace tarvodex
