// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/menu.h"

#include "windows/edit_commands.h"
#include "windows/menu_handlers.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace tarvodex {

namespace {

Menu* menuInstance = nullptr;

constexpr auto Plain = MenuItemKind::Plain;
constexpr auto Quit = MenuItemKind::Quit;
constexpr auto AppMenu = MenuItemKind::ApplicationMenu;

bool ClipboardHasText() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data != nullptr && data->hasText();
}

} // namespace

Menu* Menu::instance() {
    if (menuInstance == nullptr)
        menuInstance = new Menu();
    return menuInstance;
}

void Menu::Destroy() {
    delete menuInstance;
    menuInstance = nullptr;
}

Menu::Menu() {
    setObjectName(QStringLiteral("Menu"));
    Untitled0();
    Untitled1();
    Untitled2();
    Untitled3();
    Untitled4();

    clipboardHasText_ = ClipboardHasText();
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] {
        clipboardHasText_ = ClipboardHasText();
        UpdateEnabling();
    });
    connect(qApp, &QApplication::focusChanged, this, [this] {
        WatchFocusedField();
        UpdateEnabling();
    });
    UpdateEnabling();
}

Menu::~Menu() {
    if (menuInstance == this)
        menuInstance = nullptr;
}

void Menu::Untitled0() {
    AddEntry({"UntitledMenu3", Plain, "", "", false}, {});
}

void Menu::Untitled1() {
    AddEntry({"FileMenu", Plain, "File", "", false}, {{"Print", Plain, "Print", "", true},
                                                      {"FileQuit", Quit, "Quit", "Ctrl+Q", true},
                                                      {"UntitledMenu7", Plain, "", "", false}});
}

void Menu::Untitled2() {
    AddEntry({"UntitledMenu0", Plain, "Edit", "", false},
             {{"EditUndo", Plain, "Undo", "Ctrl+Z", false},
              {"UntitledMenu1", Plain, "-", "", false},
              {"EditCut", Plain, "Cut", "Ctrl+X", false},
              {"EditCopy", Plain, "Copy", "Ctrl+C", false},
              {"EditPaste", Plain, "Paste", "Ctrl+V", false},
              {"EditClear", Plain, "", "", false},
              {"UntitledMenu6", Plain, "", "", false}});
}

void Menu::Untitled3() {
    AddEntry({"WindowMenu", Plain, "Window", "", false},
             {{"ControlMenuItem", Plain, "Control", "", false},
              {"DescriptionMenuItem", Plain, "Description", "", false},
              {"AboutMenuItem", Plain, "About Tarvodex", "", false},
              {"UntitledMenu5", Plain, "", "", false},
              {"AboutZLT", AppMenu, "About Tarvodex", "", false},
              {"UntitledMenu4", AppMenu, "", "", false}});
}

void Menu::Untitled4() {
    AddEntry({"UntitledMenu2", Plain, "", "", false}, {});
}

void Menu::AddEntry(const MenuItemDefinition& entry, const std::vector<MenuItemDefinition>& items) {
    Entry added{QString::fromLatin1(entry.name),
                std::make_unique<QMenu>(QString::fromUtf8(entry.caption)),
                {}};
    QAction* entryAction = added.menu->menuAction();
    entryAction->setObjectName(added.name);
    // Qt would draw a nameless entry as an empty gap; it has no items and is never chosen.
    entryAction->setVisible(entry.caption[0] != '\0');
    added.menu->setAccessibleName(added.menu->title());
    connect(added.menu.get(), &QMenu::aboutToShow, this, &Menu::UpdateEnabling);
    items_[added.name] = entryAction;
    definitions_[added.name] = entry;
    for (const MenuItemDefinition& item : items) {
        QAction* action = MakeItem(item);
        added.menu->addAction(action);
        added.itemNames << action->objectName();
    }
    entries_.push_back(std::move(added));
}

QAction* Menu::MakeItem(const MenuItemDefinition& definition) {
    const QString name = QString::fromLatin1(definition.name);
    const QString caption = QString::fromUtf8(definition.caption);
    auto* action = new QAction(this);
    action->setObjectName(name);
    action->setEnabled(definition.autoEnable);
    if (caption == QLatin1String("-")) {
        action->setSeparator(true);
    } else {
        action->setText(caption);
        // An item without a caption would be a blank row in a Qt menu, so it is not drawn.
        action->setVisible(!caption.isEmpty());
        action->setShortcut(QKeySequence(QString::fromLatin1(definition.shortcut)));
    }
    switch (definition.kind) {
    case MenuItemKind::Quit:
        action->setMenuRole(QAction::QuitRole);
        break;
    case MenuItemKind::ApplicationMenu:
        action->setMenuRole(QAction::ApplicationSpecificRole);
        break;
    case MenuItemKind::Plain:
        action->setMenuRole(QAction::NoRole);
        break;
    }
    connect(action, &QAction::triggered, this, [name, kind = definition.kind] {
        if (kind == MenuItemKind::Quit)
            QCoreApplication::quit();
        else if (IsEditCommand(name))
            RunEditCommand(name);
        else
            DispatchMenuChoice(name);
    });
    items_[name] = action;
    definitions_[name] = definition;
    return action;
}

QAction* Menu::Item(const QString& name) const {
    const auto found = items_.find(name);
    return found == items_.end() ? nullptr : found->second;
}

QStringList Menu::TopLevelNames() const {
    QStringList names;
    for (const Entry& entry : entries_)
        names << entry.name;
    return names;
}

QStringList Menu::ItemNames(const QString& topLevelName) const {
    for (const Entry& entry : entries_) {
        if (entry.name == topLevelName)
            return entry.itemNames;
    }
    return {};
}

bool Menu::AutoEnable(const QString& name) const {
    const auto found = definitions_.find(name);
    return found != definitions_.end() && found->second.autoEnable;
}

MenuItemKind Menu::Kind(const QString& name) const {
    const auto found = definitions_.find(name);
    return found == definitions_.end() ? MenuItemKind::Plain : found->second.kind;
}

void Menu::InstallOn(QMainWindow* window) {
    auto* bar = new QMenuBar(window);
    bar->setAccessibleName(QStringLiteral("Menu bar"));
    for (const Entry& entry : entries_)
        bar->addMenu(entry.menu.get());
    window->setMenuBar(bar);
}

void Menu::UpdateEnabling() {
    for (const Entry& entry : entries_) {
        // A top-level entry opens its menu whatever its flag; nameless ones stay shut.
        entry.menu->menuAction()->setEnabled(!entry.menu->title().isEmpty());
        for (const QString& name : entry.itemNames) {
            QAction* action = items_.at(name);
            action->setEnabled(IsEditCommand(name) ? IsEditCommandAvailable(name, clipboardHasText_)
                                                   : definitions_.at(name).autoEnable);
        }
    }
    RunEnableMenuItemsEvents();
}

// Follows the focused text field, so that the Edit items keep its state also for shortcuts.
void Menu::WatchFocusedField() {
    for (const auto& connection : fieldConnections_)
        disconnect(connection);
    fieldConnections_.clear();
    QWidget* focused = QApplication::focusWidget();
    const auto update = [this] { UpdateEnabling(); };
    if (auto* line = qobject_cast<QLineEdit*>(focused)) {
        fieldConnections_.push_back(connect(line, &QLineEdit::selectionChanged, this, update));
        fieldConnections_.push_back(connect(line, &QLineEdit::textChanged, this, update));
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(focused)) {
        fieldConnections_.push_back(
            connect(plain, &QPlainTextEdit::selectionChanged, this, update));
        fieldConnections_.push_back(connect(plain, &QPlainTextEdit::undoAvailable, this, update));
    } else if (auto* rich = qobject_cast<QTextEdit*>(focused)) {
        fieldConnections_.push_back(connect(rich, &QTextEdit::selectionChanged, this, update));
        fieldConnections_.push_back(connect(rich, &QTextEdit::undoAvailable, this, update));
    }
}

} // namespace tarvodex
