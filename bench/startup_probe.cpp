// SPDX-License-Identifier: GPL-3.0-or-later
// Starts either Tarvodex (its real start-up up to the About window on screen) or a bare Qt window
// of the About window's size, then exits: run side by side by scripts/bench-startup.sh, which
// compares their wall time and peak memory.
#include "app/startup.h"
#include "windows/about_wnd.h"

#include <cstring>

#include <QApplication>
#include <QTimer>
#include <QWindow>

namespace {

// Quits as soon as the window is exposed on screen.
void QuitWhenExposed(QWidget* (*window)()) {
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, [window] {
        QWidget* shown = window();
        if (shown != nullptr && shown->windowHandle() != nullptr &&
            shown->windowHandle()->isExposed())
            QCoreApplication::quit();
    });
    poll->start(1);
}

QWidget* bareWindow = nullptr;

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "bare") == 0) {
        QApplication app(argc, argv);
        QWidget window;
        window.setFixedSize(350, 250);
        bareWindow = &window;
        window.show();
        QuitWhenExposed([] { return bareWindow; });
        return app.exec();
    }
    const auto app = tarvodex::EarlyStartup(argc, argv);
    QTimer::singleShot(0, app.get(), &tarvodex::LateStartup);
    QuitWhenExposed([]() -> QWidget* { return tarvodex::AboutWnd::existing(); });
    return app->exec();
}
