// SPDX-License-Identifier: GPL-3.0-or-later
// The shared menu bar: the tree, the enabled states with the main window in front and the Edit
// items acting on the focused text field.
#include "app/tarvodex_app.h"
#include "support/gui_test_main.h"
#include "support/recording_prompts.h"
#include "support/window_helpers.h"
#include "windows/filtered_text_area.h"
#include "windows/menu.h"

#include <QAction>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

using namespace tarvodex;
using tarvodex::testing::RecordingPrompts;

Q_DECLARE_METATYPE(tarvodex::MenuItemKind)

class MenuTest : public QObject {
    Q_OBJECT

    RecordingPrompts prompts;
    ControlWnd* window = nullptr;

private slots:
    void initTestCase() {
        window = testing::ActiveMainWindow();
        QVERIFY(window != nullptr);
    }

    void topLevelEntries() {
        QCOMPARE(Menu::instance()->TopLevelNames(),
                 (QStringList{"UntitledMenu3", "FileMenu", "UntitledMenu0", "WindowMenu",
                              "UntitledMenu2"}));
        QStringList shown;
        for (QAction* entry : window->menuBar()->actions()) {
            if (entry->isVisible())
                shown << entry->text();
        }
        QCOMPARE(shown, (QStringList{"File", "Edit", "Window"}));
    }

    void items_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("name");
        QTest::addColumn<MenuItemKind>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("shortcut");
        QTest::addColumn<bool>("autoEnable");
        const auto row = [](const char* entry, int position, const char* name, MenuItemKind kind,
                            const char* caption, const char* shortcut, bool autoEnable) {
            QTest::newRow(name) << QString(entry) << position << QString(name) << kind
                                << QString(caption) << QString(shortcut) << autoEnable;
        };
        using K = MenuItemKind;
        row("FileMenu", 0, "Print", K::Plain, "Print", "", true);
        row("FileMenu", 1, "FileQuit", K::Quit, "Quit", "Ctrl+Q", true);
        row("FileMenu", 2, "UntitledMenu7", K::Plain, "", "", false);
        row("UntitledMenu0", 0, "EditUndo", K::Plain, "Undo", "Ctrl+Z", false);
        row("UntitledMenu0", 1, "UntitledMenu1", K::Plain, "", "", false);
        row("UntitledMenu0", 2, "EditCut", K::Plain, "Cut", "Ctrl+X", false);
        row("UntitledMenu0", 3, "EditCopy", K::Plain, "Copy", "Ctrl+C", false);
        row("UntitledMenu0", 4, "EditPaste", K::Plain, "Paste", "Ctrl+V", false);
        row("UntitledMenu0", 5, "EditClear", K::Plain, "", "", false);
        row("UntitledMenu0", 6, "UntitledMenu6", K::Plain, "", "", false);
        row("WindowMenu", 0, "ControlMenuItem", K::Plain, "Control", "", false);
        row("WindowMenu", 1, "DescriptionMenuItem", K::Plain, "Description", "", false);
        row("WindowMenu", 2, "AboutMenuItem", K::Plain, "About Tarvodex", "", false);
        row("WindowMenu", 3, "UntitledMenu5", K::Plain, "", "", false);
        row("WindowMenu", 4, "AboutZLT", K::ApplicationMenu, "About Tarvodex", "", false);
        row("WindowMenu", 5, "UntitledMenu4", K::ApplicationMenu, "", "", false);
    }

    void items() {
        QFETCH(QString, entry);
        QFETCH(int, position);
        QFETCH(QString, name);
        QFETCH(MenuItemKind, kind);
        QFETCH(QString, caption);
        QFETCH(QString, shortcut);
        QFETCH(bool, autoEnable);
        const Menu* menu = Menu::instance();
        QCOMPARE(menu->ItemNames(entry).value(position), name);
        QAction* item = menu->Item(name);
        QVERIFY(item != nullptr);
        QCOMPARE(item->text(), caption);
        QCOMPARE(item->shortcut().toString(), shortcut);
        QCOMPARE(menu->Kind(name), kind);
        QCOMPARE(menu->AutoEnable(name), autoEnable);
        QCOMPARE(item->isSeparator(), name == QLatin1String("UntitledMenu1"));
    }

    void enabledStatesWithTheMainWindowInFront() {
        QVERIFY(testing::ActiveMainWindow() != nullptr);
        QVERIFY(!testing::IsMenuItemEnabled("ControlMenuItem"));
        for (const char* name :
             {"DescriptionMenuItem", "AboutMenuItem", "AboutZLT", "Print", "FileQuit"})
            QVERIFY2(testing::IsMenuItemEnabled(name), name);
        // The separator and the nameless items can never be chosen.
        for (const char* name : {"UntitledMenu1", "UntitledMenu7", "UntitledMenu6", "UntitledMenu5",
                                 "UntitledMenu4"}) {
            QVERIFY2(!testing::IsMenuItemEnabled(name), name);
            QVERIFY2(!Menu::instance()->Item(QLatin1String(name))->isVisible() ||
                         Menu::instance()->Item(QLatin1String(name))->isSeparator(),
                     name);
        }
    }

    void editItemsFollowTheFocusedField() {
        QGuiApplication::clipboard()->setText(QStringLiteral("1.5\n"));
        window->EigenFld->setPlainText(QStringLiteral("2.5\n"));
        window->EigenFld->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), window->EigenFld);
        QVERIFY(!testing::IsMenuItemEnabled("EditCopy"));
        QVERIFY(!testing::IsMenuItemEnabled("EditCut"));
        QVERIFY(testing::IsMenuItemEnabled("EditPaste"));

        window->EigenFld->selectAll();
        QVERIFY(testing::IsMenuItemEnabled("EditCopy"));
        QVERIFY(testing::IsMenuItemEnabled("EditCut"));
        window->EditCopy()->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("2.5\n"));
        window->EditCut()->trigger();
        QCOMPARE(window->EigenFld->toPlainText(), QString());
        QVERIFY(testing::IsMenuItemEnabled("EditUndo"));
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
