// SPDX-License-Identifier: GPL-3.0-or-later
// The description window and the main window's navigation: one window however it is asked for,
// its settings, the bold title, the enabled menu items and the example table in its help text.
#include "engine/intervals.h"
#include "engine/report.h"
#include "resources/help_text.h"
#include "support/gui_test_main.h"
#include "support/recording_prompts.h"
#include "support/window_helpers.h"
#include "windows/about_wnd.h"
#include "windows/canvas.h"
#include "windows/description_wnd.h"
#include "windows/menu.h"
#include "windows/qt_text.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>

using namespace tarvodex;
using tarvodex::testing::RecordingPrompts;

class DescriptionWindowTest : public QObject {
    Q_OBJECT

    RecordingPrompts prompts;
    windows::ControlWnd* main = nullptr;

    static windows::DescriptionWnd* ActiveDescription() {
        windows::DescriptionWnd* window = windows::DescriptionWnd::existing();
        if (window == nullptr || !QTest::qWaitForWindowActive(window))
            return nullptr;
        return window;
    }

private slots:
    void initTestCase() {
        windows::AboutWnd::instance();
        main = testing::ActiveMainWindow();
        QVERIFY(main != nullptr);
    }

    void questionMarkOpensOneDescriptionWindow() {
        QCOMPARE(windows::DescriptionWnd::existing(), nullptr);
        QTest::mouseClick(main->Canvas1, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(ActiveDescription() != nullptr);
        QVERIFY(testing::ActiveMainWindow() != nullptr);
        QTest::mouseClick(main->Canvas1, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(ActiveDescription() != nullptr);
        main->DescriptionMenuItem()->trigger(); // already in front: stays the one window
        QCOMPARE(testing::CountWindows<windows::DescriptionWnd>(), 1);
    }

    void windowSettings() {
        windows::DescriptionWnd* window = windows::DescriptionWnd::instance();
        QCOMPARE(window->windowTitle(), QStringLiteral("Description"));
        QCOMPARE(window->centralWidget()->size(), QSize(427, 491));
        QCOMPARE(window->DescribeFld->geometry(), QRect(-1, -1, 427, 478));
        QCOMPARE(window->DescribeFld2->geometry(), QRect(-1, -1, 427, 476));
        QVERIFY(window->DescribeFld->isReadOnly() && window->DescribeFld2->isReadOnly());
        QCOMPARE(window->DescribeFld->toPlainText(), QStringLiteral("\n"));
        QCOMPARE(window->DescribeFld2->font().family(), QStringLiteral("Times"));
        QCOMPARE(window->DescribeFld->font().family(), QStringLiteral("Courier"));
        QVERIFY(!window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));

        // Both text areas follow the window's edges.
        window->resize(window->width() + 50, window->height() + 30);
        QTRY_COMPARE(window->DescribeFld2->geometry(), QRect(-1, -1, 477, 506));
        QCOMPARE(window->DescribeFld->geometry(), QRect(-1, -1, 477, 508));
    }

    void enabledStatesWithTheDescriptionInFront() {
        QVERIFY(ActiveDescription() != nullptr);
        QVERIFY(testing::IsMenuItemEnabled(windows::MenuItemId::ControlMenuItem));
        QVERIFY(testing::IsMenuItemEnabled(windows::MenuItemId::AboutMenuItem));
        QVERIFY(testing::IsMenuItemEnabled(windows::MenuItemId::AboutZLT));
        QVERIFY(testing::IsMenuItemEnabled(windows::MenuItemId::Print));
        QVERIFY(!testing::IsMenuItemEnabled(windows::MenuItemId::DescriptionMenuItem));
    }

    void aboutFromTheDescriptionGivesWayToTheMainWindow() {
        QVERIFY(ActiveDescription() != nullptr);
        windows::DescriptionWnd::existing()->AboutMenuItem()->trigger();
        QVERIFY(QTest::qWaitForWindowActive(windows::AboutWnd::existing()));
        QCOMPARE(testing::CountWindows<windows::AboutWnd>(), 1);
        QTest::keyClick(windows::AboutWnd::existing(), Qt::Key_Space);
        QVERIFY(QTest::qWaitForWindowActive(main));
        QVERIFY(windows::DescriptionWnd::existing()->isVisible());
    }

    void controlItemBringsBackTheMainWindow() {
        windows::ShowWindow(windows::DescriptionWnd::existing());
        QVERIFY(ActiveDescription() != nullptr);
        windows::DescriptionWnd::existing()->ControlMenuItem()->trigger();
        QVERIFY(QTest::qWaitForWindowActive(main));
        QVERIFY(windows::DescriptionWnd::existing()->isVisible());
    }

    // Every request to show a window restores it first when the user has minimised it.
    void minimisedWindowsComeBackWhenAskedFor_data() {
        QTest::addColumn<int>("request");
        QTest::newRow("question mark") << 0;
        QTest::newRow("Window > Description") << 1;
        QTest::newRow("Window > Control") << 2;
        QTest::newRow("About box") << 3;
    }

    void minimisedWindowsComeBackWhenAskedFor() {
        QFETCH(int, request);
        windows::ShowWindow(main);
        QVERIFY(QTest::qWaitForWindowActive(main));
        QWidget* target = nullptr;
        switch (request) {
        case 0:
        case 1:
            windows::ShowWindow(windows::DescriptionWnd::instance());
            target = ActiveDescription();
            break;
        case 2:
            target = main;
            break;
        default:
            windows::AboutWnd::ShowAboutBox();
            target = windows::AboutWnd::existing();
            break;
        }
        QVERIFY(target != nullptr);
        target->showMinimized();
        QTRY_VERIFY(target->isMinimized());
        // The request comes from the window in front: the description for Window > Control,
        // the main window for the others.
        QWidget* front =
            request == 2 ? static_cast<QWidget*>(windows::DescriptionWnd::instance()) : main;
        windows::ShowWindow(front);
        QVERIFY(QTest::qWaitForWindowActive(front));
        switch (request) {
        case 0:
            main->Canvas1_MouseDown(10, 10);
            break;
        case 1:
            main->DescriptionMenuItem()->trigger();
            break;
        case 2:
            windows::DescriptionWnd::existing()->ControlMenuItem()->trigger();
            break;
        default:
            main->AboutMenuItem()->trigger();
            break;
        }
        QVERIFY(!target->isMinimized());
        QVERIFY(target->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(target));
        if (windows::AboutWnd* about = windows::AboutWnd::existing())
            about->hide();
        windows::ShowWindow(main);
        QVERIFY(QTest::qWaitForWindowActive(main));
    }

    void reopenedWindowStartsAfresh() {
        windows::DescriptionWnd* window = windows::DescriptionWnd::existing();
        window->DescribeFld2->verticalScrollBar()->setValue(200);
        window->close();
        QTRY_COMPARE(windows::DescriptionWnd::existing(), nullptr);

        main->DescriptionMenuItem()->trigger();
        window = ActiveDescription();
        QVERIFY(window != nullptr);
        QCOMPARE(window->centralWidget()->size(), QSize(427, 491));
        QCOMPARE(window->DescribeFld2->verticalScrollBar()->value(), 0);
        const QTextCursor selection = window->DescribeFld2->textCursor();
        QCOMPARE(selection.selectedText(), QStringLiteral("Tarvodex"));
        QVERIFY(selection.charFormat().font().bold());
        // Only the title is bold.
        QTextCursor after(window->DescribeFld2->document());
        after.setPosition(12);
        QVERIFY(!after.charFormat().font().bold());
    }

    void helpTextExampleMatchesTheEngine() {
        const QString help = windows::ToQString(resources::kHelpText);
        QVERIFY(!help.endsWith(u'\n'));
        QVERIFY(help.startsWith(QStringLiteral("Tarvodex\r\n\r\n")));
        const QStringList lines = help.split(QStringLiteral("\r\n"));
        const qsizetype header =
            lines.indexOf(QStringLiteral("Eigenvalue        SE                     95% CI"));
        QVERIFY(header > 0);
        QCOMPARE(lines[header - 1], QString(35, u'='));
        QCOMPARE(lines[header + 1], QString(35, u'='));
        QCOMPARE(lines[header + 11], QString(35, u'='));
        const std::vector<double> eigenvalues = {2.945, 1.778, 1.396, 0.717, 0.629,
                                                 0.535, 0.478, 0.289, 0.251};
        const auto rows = engine::ComputeIntervals(eigenvalues, 301);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // The help table shows the report's row with a sign on both interval ends.
            QString row = windows::ToQString(engine::FormatReportRow(rows[i]));
            row.replace(QStringLiteral("      "), QStringLiteral("      +"));
            row.replace(QStringLiteral("+ +"), QStringLiteral("+"));
            row.replace(QStringLiteral(" – "), QStringLiteral(" – +"));
            row.replace(QStringLiteral("++"), QStringLiteral("+"));
            QCOMPARE(lines[header + 2 + static_cast<qsizetype>(i)], row);
        }
        QVERIFY(lines.contains(QString(71, u'*')));
    }

    void titlePictureDoesNothing() {
        QVERIFY(testing::ActiveMainWindow() != nullptr);
        const int windows = QApplication::topLevelWidgets().size();
        QTest::mouseClick(main->Canvas2, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(QApplication::activeWindow() == main);
        QCOMPARE(QApplication::topLevelWidgets().size(), windows);
        QVERIFY(!windows::AboutWnd::existing()->isVisible());
    }

    void imageWellShowsAboutAndTheMainWindowHidesIt() {
        QTest::mouseClick(main->ImageWell1, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(QTest::qWaitForWindowActive(windows::AboutWnd::existing()));
        QVERIFY(testing::ActiveMainWindow() != nullptr);
        QTRY_VERIFY(!windows::AboutWnd::existing()->isVisible());
    }
};

TARVODEX_GUI_TEST_MAIN(DescriptionWindowTest)
#include "description_window_test.moc"
