// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up: the About window alone, its hand-over to the main window by key, click and timer,
// and a single About window however often it is asked for.
#include "app/startup.h"
#include "support/gui_test_main.h"
#include "support/window_helpers.h"
#include "windows/about_wnd.h"
#include "windows/canvas.h"
#include "windows/control_wnd.h"

#include <QAction>
#include <QLabel>
#include <QTimer>

using namespace tarvodex;
using tarvodex::app::LateStartup;

class StartupTest : public QObject {
    Q_OBJECT

    static QList<QWidget*> VisibleWindows() {
        QList<QWidget*> visible;
        // topLevelWidgets() lists hidden windows too, hence the filter.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible())
                visible << window;
        }
        return visible;
    }

private slots:
    void startsWithTheAboutWindowAlone() {
        LateStartup();
        windows::AboutWnd* about = windows::AboutWnd::existing();
        QVERIFY(about != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(about));
        QCOMPARE(VisibleWindows(), QList<QWidget*>{about});
        QCOMPARE(windows::ControlWnd::existing(), nullptr);
        QVERIFY(about->Timer1->isActive());
        QVERIFY(about->Timer1->isSingleShot());
        QCOMPARE(about->Timer1->interval(), 4000);
    }

    void aboutWindowSettings() {
        windows::AboutWnd* about = windows::AboutWnd::instance();
        QCOMPARE(about->size(), QSize(350, 250));
        QCOMPARE(about->minimumSize(), about->maximumSize());
        QCOMPARE(about->windowTitle(), QString());
        QVERIFY(about->windowFlags().testFlag(Qt::Dialog));
        QVERIFY(!about->windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!about->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QCOMPARE(about->palette().color(QPalette::Window), QColor(Qt::white));
        QCOMPARE(about->StaticText5->geometry(), QRect(20, 214, 310, 16));
        QCOMPARE(about->StaticText5->text(), QStringLiteral("© 2025–2026 Tarvodex authors"));
        QCOMPARE(about->StaticText5->palette().color(QPalette::WindowText), QColor(128, 0, 0));
        QCOMPARE(about->StaticText5->alignment(), Qt::AlignCenter);
        QCOMPARE(about->Canvas1->geometry(), QRect(78, 115, 204, 62));
        QCOMPARE(about->Canvas2->geometry(), QRect(117, 50, 157, 66));
        QVERIFY(!about->Canvas1->Backdrop().isNull());
        QVERIFY(!about->Canvas2->Backdrop().isNull());
    }

    void aKeyHandsOverToTheMainWindow() {
        windows::AboutWnd* about = windows::AboutWnd::instance();
        QTest::keyClick(about, Qt::Key_Tab);
        QVERIFY(!about->isVisible());
        QVERIFY(windows::ControlWnd::existing() != nullptr);
        QVERIFY(QTest::qWaitForWindowActive(windows::ControlWnd::existing()));
        QCOMPARE(testing::CountWindows<windows::AboutWnd>(), 1);
    }

    void theTimerStillFiresAfterAnEarlierDismissal() {
        windows::AboutWnd* about = windows::AboutWnd::instance();
        QVERIFY(about->Timer1->isActive());
        about->show();
        QTRY_VERIFY_WITH_TIMEOUT(!about->isVisible(), 5000);
        QVERIFY(windows::ControlWnd::existing()->isVisible());
        QVERIFY(!about->Timer1->isActive()); // nothing starts it again
    }

    void aClickHandsOverToTheMainWindow() {
        windows::AboutWnd* about = windows::AboutWnd::instance();
        windows::ShowWindow(about);
        QVERIFY(QTest::qWaitForWindowExposed(about));
        QTest::mouseClick(about, Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(!about->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(windows::ControlWnd::existing()));
    }

    void aboutItemsNeverMakeASecondWindow() {
        windows::ControlWnd* main = testing::ActiveMainWindow();
        QVERIFY(main != nullptr);
        for (int i = 0; i < 3; ++i) {
            main->AboutZLT()->trigger();
            main->AboutMenuItem()->trigger();
        }
        QCOMPARE(testing::CountWindows<windows::AboutWnd>(), 1);
        QVERIFY(QTest::qWaitForWindowActive(windows::AboutWnd::existing()));
        QCOMPARE(windows::AboutWnd::instance(), windows::AboutWnd::existing());
        // Activating the main window hides the About window again.
        QVERIFY(testing::ActiveMainWindow() != nullptr);
        QTRY_VERIFY(!windows::AboutWnd::existing()->isVisible());
    }
};

TARVODEX_GUI_TEST_MAIN(StartupTest)
#include "startup_test.moc"
