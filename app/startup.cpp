// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/startup.h"

#include "app/font_preload.h"
#include "app/startup_timing.h"
#include "engine/product.h"
#include "resources/file_types.h"
#include "windows/about_wnd.h"
#include "windows/menu.h"
#include "windows/menu_handlers.h"
#include "windows/open_data.h"
#include "windows/qt_text.h"
#include "windows/retention_wnd.h"
#include "windows/show_window.h"
#include "windows/solution_wnd.h"

#include <cstdio>
#include <exception>
#include <functional>

#include <QIcon>
#include <QTimer>
#include <QWindow>

namespace tarvodex::app {

namespace {

constexpr std::int64_t kFinalRelease = 3;

void EnableHighDpi() {
    // Follow the screen's exact scale factor instead of rounding it to a whole number.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
}

std::unique_ptr<Tarvodex> NewAppInstance(int& argc, char** argv) {
    auto app = std::make_unique<Tarvodex>(argc, argv);
    app->SetVersionData({engine::kMajorVersion, engine::kMinorVersion, engine::kBugVersion, 0,
                         kFinalRelease, windows::ToQString(engine::kRightsLine),
                         windows::ToQString(engine::kProductName),
                         windows::ToQString(engine::kProductName)});
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tarvodex.Tarvodex"));
    return app;
}

// What the splash does not need: the menu bar (the About window has none; building it also
// builds Open Recent Data's submenu and reaches for the clipboard) and the icon from the icon
// theme (its lookup reads the theme and loads every image-format plugin). Both come once the
// splash has been drawn, so that the user sees it as early as possible.
void FinishStartup() {
    windows::Menu::instance();
    // The installed icon theme entry; where it is not installed the windows keep the default.
    QGuiApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.tarvodex.Tarvodex")));
}

// Runs `work` once, after the first frame of `window` has been put on screen.
void AfterFirstFrame(QWidget* window, std::function<void()> work) {
    class FirstExpose : public QObject {
    public:
        explicit FirstExpose(std::function<void()> run) : run_(std::move(run)) {}
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Expose) {
                watched->removeEventFilter(this);
                // Queued: the expose event first paints the frame, then the work runs.
                QTimer::singleShot(0, qApp, run_);
                deleteLater();
            }
            return false;
        }

    private:
        std::function<void()> run_;
    };
    window->winId(); // the native window exists, so its expose events can be watched
    window->windowHandle()->installEventFilter(new FirstExpose(std::move(work)));
}

void ApplicationAddMenuHandlers(Tarvodex* app) {
    windows::AddMenuHandler(app, windows::MenuItemId::AboutZLT,
                            [app] { return app->AboutZLT_Action(); });
    windows::AddMenuHandler(app, windows::MenuItemId::AboutMenuItem,
                            [app] { return app->AboutMenuItem_Action(); });
    // The retention window is built only when first asked for, so start-up does not wait for it.
    windows::AddMenuHandler(app, windows::MenuItemId::RetentionMenuItem, [] {
        windows::ShowWindow(windows::RetentionWnd::instance());
        return false;
    });
    windows::AddMenuHandler(app, windows::MenuItemId::FactorSolutionMenuItem, [] {
        windows::ShowWindow(windows::SolutionWnd::instance());
        return false;
    });
    windows::AddMenuHandler(app, windows::MenuItemId::OpenMatrixMenuItem, [] {
        windows::OpenCorrelationMatrix();
        return false;
    });
    windows::AddMenuHandler(app, windows::MenuItemId::OpenDataMenuItem, [] {
        windows::OpenData();
        return false;
    });
    windows::SetEnableMenuItemsEvent(app, [app] { app->Event_EnableMenuItems(); });
}

void MakeDefaultView() {
    AfterFirstFrame(windows::AboutWnd::instance(), FinishStartup);
    if (StartupTimingRequested())
        ReportStartupTimeWhenExposed(windows::AboutWnd::instance());
}

} // namespace

std::unique_ptr<Tarvodex> EarlyStartup(int& argc, char** argv) {
    EnableHighDpi();
    resources::FileTypes::Initialize();
    auto app = NewAppInstance(argc, argv);
    ApplicationAddMenuHandlers(app.get());
    return app;
}

void LateStartup() {
    MakeDefaultView();
}

int Main(int argc, char** argv) {
    try {
        std::thread fonts = PreloadFontConfiguration();
        const std::unique_ptr<Tarvodex> app = EarlyStartup(argc, argv);
        if (fonts.joinable())
            fonts.join();
        QTimer::singleShot(0, app.get(), &LateStartup);
        return app->exec();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Tarvodex stopped on an unexpected error: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "Tarvodex stopped on an unexpected error.\n");
    }
    return 1;
}

} // namespace tarvodex::app
