// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/menu.h"

#include "windows/edit_commands.h"
#include "windows/menu_handlers.h"
#include "windows/open_data.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTextEdit>

namespace tarvodex::windows {

namespace {

Menu* menuInstance = nullptr;

bool ClipboardHasText() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data != nullptr && data->hasText();
}

} // namespace

Menu* Menu::instance() {
    if (menuInstance == nullptr)
        new Menu(); // the constructor registers itself
    return menuInstance;
}

void Menu::Destroy() {
    delete menuInstance;
    menuInstance = nullptr;
}

Menu::Menu() {
    // Registered first: the menu-enabling events that the constructor runs reach this instance.
    menuInstance = this;
    setObjectName(QStringLiteral("Menu"));
    QMenu* current = nullptr;
    for (const MenuItemDefinition& definition : kMenuItems) {
        if (definition.Entry == definition.Id) {
            menus_.push_back(std::make_unique<QMenu>(QString::fromUtf8(definition.Caption)));
            current = menus_.back().get();
            QAction* entry = current->menuAction();
            entry->setObjectName(QLatin1String(definition.Name));
            // Qt would draw a nameless entry as an empty gap; it has no items and is never chosen.
            entry->setVisible(definition.Caption[0] != '\0');
            current->setAccessibleName(current->title());
            connect(current, &QMenu::aboutToShow, this, &Menu::UpdateEnabling);
            items_[static_cast<std::size_t>(definition.Id)] = entry;
        } else {
            current->addAction(MakeItem(definition));
        }
    }

    InstallRecentDataMenu();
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

QAction* Menu::MakeItem(const MenuItemDefinition& definition) {
    const QString caption = QString::fromUtf8(definition.Caption);
    auto* action = new QAction(this);
    action->setObjectName(QLatin1String(definition.Name));
    action->setEnabled(definition.AutoEnable);
    if (caption == QLatin1String("-")) {
        action->setSeparator(true);
    } else {
        action->setText(caption);
        // An item without a caption would be a blank row in a Qt menu, so it is not drawn.
        action->setVisible(!caption.isEmpty());
        action->setShortcut(QKeySequence(QString::fromLatin1(definition.Shortcut)));
    }
    switch (definition.Kind) {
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
    connect(action, &QAction::triggered, this, [id = definition.Id, kind = definition.Kind] {
        if (kind == MenuItemKind::Quit)
            QCoreApplication::quit();
        else if (IsEditCommand(id))
            RunEditCommand(id);
        else
            DispatchMenuChoice(id);
    });
    items_[static_cast<std::size_t>(definition.Id)] = action;
    return action;
}

QAction* Menu::Item(MenuItemId id) const {
    return items_[static_cast<std::size_t>(id)];
}

std::vector<QMenu*> Menu::Menus() const {
    std::vector<QMenu*> menus;
    for (const auto& menu : menus_)
        menus.push_back(menu.get());
    return menus;
}

void Menu::InstallOn(QMainWindow* window) {
    auto* bar = new QMenuBar(window);
    bar->setAccessibleName(QStringLiteral("Menu bar"));
    for (const auto& menu : menus_) {
        bar->addMenu(menu.get());
        // Alt with the title's first letter opens the menu (Alt+F: File), as an ampersand in the
        // title would, but without changing the title's text.
        const QString title = menu->title();
        if (title.isEmpty() || !menu->menuAction()->isVisible())
            continue;
        auto* open = new QShortcut(QKeySequence(Qt::ALT | title.at(0).toUpper().unicode()), window);
        open->setObjectName(QStringLiteral("Open%1Menu").arg(title));
        connect(open, &QShortcut::activated, bar,
                [bar, entry = menu->menuAction()] { bar->setActiveAction(entry); });
    }
    window->setMenuBar(bar);
}

void Menu::UpdateEnabling() {
    for (const MenuItemDefinition& definition : kMenuItems) {
        QAction* action = Item(definition.Id);
        if (definition.Entry == definition.Id)
            // A top-level entry opens its menu whatever its flag; nameless ones stay shut.
            action->setEnabled(definition.Caption[0] != '\0');
        else if (IsEditCommand(definition.Id))
            action->setEnabled(IsEditCommandAvailable(definition.Id, clipboardHasText_));
        else
            action->setEnabled(definition.AutoEnable);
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
        fieldConnections_.push_back(connect(plain, &QPlainTextEdit::textChanged, this, update));
    } else if (auto* rich = qobject_cast<QTextEdit*>(focused)) {
        fieldConnections_.push_back(connect(rich, &QTextEdit::selectionChanged, this, update));
        fieldConnections_.push_back(connect(rich, &QTextEdit::undoAvailable, this, update));
        fieldConnections_.push_back(connect(rich, &QTextEdit::textChanged, this, update));
    } else if (auto* view = qobject_cast<QAbstractItemView*>(focused);
               view != nullptr && view->selectionModel() != nullptr) {
        fieldConnections_.push_back(
            connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this, update));
    }
}

} // namespace tarvodex::windows
