// SPDX-License-Identifier: GPL-3.0-or-later
// The shared menu bar: the tree, the enabled states with the main window in front and the Edit
// items acting on the focused text field.
#include "app/tarvodex_app.h"
#include "support/gui_test_main.h"
#include "support/recording_prompts.h"
#include "support/window_helpers.h"
#include "windows/filtered_text_area.h"
#include "windows/menu.h"
#include "windows/menu_handlers.h"

#include <stdexcept>
#include <utility>

#include <QAction>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

using namespace tarvodex;
using tarvodex::app::Tarvodex;
using tarvodex::testing::RecordingPrompts;

class MenuTest : public QObject {
    Q_OBJECT

    RecordingPrompts prompts;
    windows::ControlWnd* window = nullptr;

private slots:
    void initTestCase() {
        window = testing::ActiveMainWindow();
        QVERIFY(window != nullptr);
    }

    // The menus as a user sees them: the visible entries, each with its visible items (caption
    // and shortcut) top to bottom, and every item's object name for scripts and screen readers.
    void menusAsShown() {
        QStringList shown;
        for (QAction* entry : window->menuBar()->actions()) {
            if (!entry->isVisible())
                continue;
            shown << entry->text() + u':';
            for (QAction* item : entry->menu()->actions()) {
                if (item->isSeparator())
                    shown << QStringLiteral("  ---");
                else if (item->isVisible())
                    shown << QStringLiteral("  %1 [%2] %3")
                                 .arg(item->text(), item->shortcut().toString(),
                                      item->objectName());
            }
        }
        QCOMPARE(shown, (QStringList{"File:",
                                     "  Print [] Print",
                                     "  Quit [Ctrl+Q] FileQuit",
                                     "  ---",
                                     "  Open Data\u2026 [Ctrl+O] OpenDataMenuItem",
                                     "  Open Recent Data [] OpenRecentDataMenuItem",
                                     "  Open Correlation Matrix\u2026 [] OpenMatrixMenuItem",
                                     "Edit:",
                                     "  Undo [Ctrl+Z] EditUndo",
                                     "  ---",
                                     "  Cut [Ctrl+X] EditCut",
                                     "  Copy [Ctrl+C] EditCopy",
                                     "  Paste [Ctrl+V] EditPaste",
                                     "  Select All [Ctrl+A] EditSelectAll",
                                     "Window:",
                                     "  Control [] ControlMenuItem",
                                     "  Description [] DescriptionMenuItem",
                                     "  Retention [Ctrl+R] RetentionMenuItem",
                                     "  Factor Solution [Ctrl+L] FactorSolutionMenuItem",
                                     "  About Tarvodex [] AboutMenuItem",
                                     "  About Tarvodex [] AboutZLT"}));
        // The nameless entries and items keep their names, hidden.
        QStringList hidden;
        for (QAction* entry : window->menuBar()->actions()) {
            if (!entry->isVisible())
                hidden << entry->objectName();
            for (QAction* item : entry->menu()->actions())
                if (!item->isVisible())
                    hidden << item->objectName();
        }
        QCOMPARE(hidden,
                 (QStringList{"UntitledMenu3", "UntitledMenu7", "EditClear", "UntitledMenu6",
                              "UntitledMenu5", "UntitledMenu4", "UntitledMenu2"}));
        QCOMPARE(windows::Menu::instance()->Item(windows::MenuItemId::FileQuit)->menuRole(),
                 QAction::QuitRole);
        QCOMPARE(windows::Menu::instance()->Item(windows::MenuItemId::AboutZLT)->menuRole(),
                 QAction::ApplicationSpecificRole);
    }

    void aSecondHandlerForTheSameItemIsAnError() {
        QObject owner;
        windows::AddMenuHandler(&owner, windows::MenuItemId::Print, [] { return false; });
        QVERIFY_THROWS_EXCEPTION(
            std::logic_error,
            windows::AddMenuHandler(&owner, windows::MenuItemId::Print, [] { return false; }));
        QObject other;
        windows::AddMenuHandler(&other, windows::MenuItemId::Print, [] { return false; });
    }

    void enabledStatesWithTheMainWindowInFront() {
        QVERIFY(testing::ActiveMainWindow() != nullptr);
        QVERIFY(!testing::IsMenuItemEnabled(windows::MenuItemId::ControlMenuItem));
        for (const windows::MenuItemId item :
             {windows::MenuItemId::DescriptionMenuItem, windows::MenuItemId::AboutMenuItem,
              windows::MenuItemId::AboutZLT, windows::MenuItemId::Print,
              windows::MenuItemId::FileQuit})
            QVERIFY2(testing::IsMenuItemEnabled(item), windows::MenuItem(item).Name);
        // The separator and the nameless items can never be chosen.
        for (const windows::MenuItemId item :
             {windows::MenuItemId::UntitledMenu1, windows::MenuItemId::UntitledMenu7,
              windows::MenuItemId::UntitledMenu6, windows::MenuItemId::UntitledMenu5,
              windows::MenuItemId::UntitledMenu4})
            QVERIFY2(!testing::IsMenuItemEnabled(item), windows::MenuItem(item).Name);
    }

    void editItemsFollowTheFocusedField() {
        QGuiApplication::clipboard()->setText(QStringLiteral("1.5\n"));
        window->EigenFld->setPlainText(QStringLiteral("2.5\n"));
        window->EigenFld->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), window->EigenFld);
        QVERIFY(!testing::IsMenuItemEnabled(windows::MenuItemId::EditCopy));
        QVERIFY(!testing::IsMenuItemEnabled(windows::MenuItemId::EditCut));
        QVERIFY(testing::IsMenuItemEnabled(windows::MenuItemId::EditPaste));

        window->EigenFld->selectAll();
        QVERIFY(testing::IsMenuItemEnabled(windows::MenuItemId::EditCopy));
        QVERIFY(testing::IsMenuItemEnabled(windows::MenuItemId::EditCut));
        window->EditCopy()->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("2.5\n"));
        window->EditCut()->trigger();
        QCOMPARE(window->EigenFld->toPlainText(), QString());
        QVERIFY(testing::IsMenuItemEnabled(windows::MenuItemId::EditUndo));
        window->EditUndo()->trigger();
        QCOMPARE(window->EigenFld->toPlainText(), QStringLiteral("2.5\n"));

        window->LabelFld->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), window->LabelFld);
        window->LabelFld->clear();
        window->EditPaste()->trigger();
        QCOMPARE(window->LabelFld->text(), QStringLiteral("2.5")); // a label stays one line
        QGuiApplication::clipboard()->setText(QStringLiteral("Study\r\n2\n"));
        window->EditPaste()->trigger();
        QCOMPARE(window->LabelFld->text(), QStringLiteral("2.5Study 2"));
    }

    void shortcutsReachTheEditItemsFromTheEigenvalueField() {
        window->EigenFld->setPlainText(QStringLiteral("3.5\n"));
        window->EigenFld->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), window->EigenFld);
        window->EigenFld->selectAll();
        QTest::keyClick(window->EigenFld, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("3.5\n"));
        window->EigenFld->moveCursor(QTextCursor::End);
        QTest::keyClick(window->EigenFld, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(window->EigenFld->toPlainText(), QStringLiteral("3.5\n3.5\n"));
        QCOMPARE(prompts.beeps, 0);
    }

    // Alt with a title's first letter opens that menu, from the eigenvalue field too, whose key
    // filter would refuse the letter; the titles keep their text.
    void altWithTheFirstLetterOpensAMenu() {
        window->EigenFld->setPlainText(QStringLiteral("3.5\n"));
        window->EigenFld->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), window->EigenFld);
        const std::pair<Qt::Key, windows::MenuItemId> menus[] = {
            {Qt::Key_F, windows::MenuItemId::FileMenu},
            {Qt::Key_E, windows::MenuItemId::UntitledMenu0},
            {Qt::Key_W, windows::MenuItemId::WindowMenu}};
        for (const auto& [key, id] : menus) {
            QMenu* menu = windows::Menu::instance()->Item(id)->menu();
            QTest::keyClick(window->EigenFld, key, Qt::AltModifier);
            QTRY_VERIFY2(menu->isVisible(), qPrintable(menu->title()));
            menu->close();
            QTRY_VERIFY(!menu->isVisible());
        }
        QCOMPARE(windows::Menu::instance()->Item(windows::MenuItemId::FileMenu)->text(),
                 QStringLiteral("File"));
        QCOMPARE(window->EigenFld->toPlainText(), QStringLiteral("3.5\n"));
        QCOMPARE(prompts.beeps, 0);
    }

    // Select All acts on the focused field, is enabled only when that field has text, and its
    // shortcut reaches the menu from the eigenvalue field, whose key filter would refuse Ctrl+A.
    void selectAllSelectsTheFocusedFieldsText() {
        window->EigenFld->clear();
        window->EigenFld->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), window->EigenFld);
        QVERIFY(!testing::IsMenuItemEnabled(windows::MenuItemId::EditSelectAll));
        window->EigenFld->setPlainText(QStringLiteral("2.945\n1.778\n"));
        QVERIFY(testing::IsMenuItemEnabled(windows::MenuItemId::EditSelectAll));
        prompts.Reset();
        QTest::keyClick(window->EigenFld, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(window->EigenFld->textCursor().selectedText(),
                 QStringLiteral("2.945\u20291.778\u2029"));
        QCOMPARE(prompts.beeps, 0);

        window->LabelFld->setText(QStringLiteral("Study 1"));
        window->LabelFld->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), window->LabelFld);
        window->EditSelectAll()->trigger();
        QCOMPARE(window->LabelFld->selectedText(), QStringLiteral("Study 1"));
        QCOMPARE(window->EigenFld->toPlainText(), QStringLiteral("2.945\n1.778\n"));
    }

    void applicationKeepsAboutZltEnabled() {
        Tarvodex::App()->AboutZLT()->setEnabled(false);
        Tarvodex::App()->Event_EnableMenuItems();
        QVERIFY(Tarvodex::App()->AboutZLT()->isEnabled());
        QCOMPARE(Tarvodex::App()->applicationVersion(), QStringLiteral("2.0.0"));
        QCOMPARE(Tarvodex::App()->Version().StageCode, 3);
        QCOMPARE(Tarvodex::App()->Version().ShortVersion, QStringLiteral("Tarvodex"));
    }
};

TARVODEX_GUI_TEST_MAIN(MenuTest)
#include "menu_test.moc"
