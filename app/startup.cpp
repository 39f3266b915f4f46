// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/startup.h"

#include "engine/product.h"
#include "resources/file_types.h"
#include "windows/about_wnd.h"
#include "windows/menu.h"
#include "windows/menu_handlers.h"
#include "windows/qt_text.h"

#include <cstdio>
#include <exception>

#include <QIcon>
#include <QTimer>

namespace tarvodex {

namespace {

constexpr std::int64_t kFinalRelease = 3;

void EnableHighDpi() {
    // Follow the screen's exact scale factor instead of rounding it to a whole number.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
}

std::unique_ptr<Tarvodex> NewAppInstance(int& argc, char** argv) {
    auto app = std::make_unique<Tarvodex>(argc, argv);
    app->SetVersionData({kMajorVersion, kMinorVersion, kBugVersion, 0, kFinalRelease,
                         ToQString(kRightsLine), ToQString(kProductName), ToQString(kProductName)});
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tarvodex.Tarvodex"));
    // The installed icon theme entry; where it is not installed the windows keep the default.
    QGuiApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.tarvodex.Tarvodex")));
    Menu::instance();
    return app;
}

void ApplicationAddMenuHandlers(Tarvodex* app) {
    AddMenuHandler(app, MenuItemId::AboutZLT, [app] { return app->AboutZLT_Action(); });
    AddMenuHandler(app, MenuItemId::AboutMenuItem, [app] { return app->AboutMenuItem_Action(); });
    SetEnableMenuItemsEvent(app, [app] { app->Event_EnableMenuItems(); });
}

void MakeDefaultView() {
    AboutWnd::instance();
}

} // namespace

std::unique_ptr<Tarvodex> EarlyStartup(int& argc, char** argv) {
    EnableHighDpi();
    FileTypes::Initialize();
    auto app = NewAppInstance(argc, argv);
    ApplicationAddMenuHandlers(app.get());
    return app;
}

void LateStartup() {
    MakeDefaultView();
}

int Main(int argc, char** argv) {
    try {
        const std::unique_ptr<Tarvodex> app = EarlyStartup(argc, argv);
        QTimer::singleShot(0, app.get(), &LateStartup);
        return app->exec();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Tarvodex stopped on an unexpected error: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "Tarvodex stopped on an unexpected error.\n");
    }
    return 1;
}

} // namespace tarvodex
