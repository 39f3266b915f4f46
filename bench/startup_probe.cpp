// SPDX-License-Identifier: GPL-3.0-or-later
// Starts either Tarvodex (its real start-up up to the About window on screen) or a bare Qt window
// of the About window's size, then exits: run side by side by scripts/bench-startup.sh, which
// compares their wall time and peak memory. When TARVODEX_EXEC_US holds the wall-clock time in
// microseconds taken just before the program was started, it prints the milliseconds from then
// until the window was on screen.
#include "app/startup.h"
#include "windows/about_wnd.h"

#include <chrono>
#include <cstdio>
#include <cstring>

#include <QApplication>
#include <QTimer>
#include <QWindow>

namespace {

void PrintTimeSinceExec() {
    const QByteArray start = qgetenv("TARVODEX_EXEC_US");
    if (start.isEmpty())
        return;
    const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    std::printf("%.2f\n", static_cast<double>(now - start.toLongLong()) / 1000.0);
}

// Notes the moment the window is first exposed on screen (its expose event, before any work that
// the program queues behind it), and quits once that event has been handled.
class ExposeWatch : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* window = qobject_cast<QWindow*>(watched);
        if (event->type() == QEvent::Expose && window != nullptr && window->isExposed()) {
            window->removeEventFilter(this);
            PrintTimeSinceExec();
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return false;
    }
};

// Watches the window that `window` returns as soon as it has a native window.
void QuitWhenExposed(QWidget* (*window)()) {
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, [window, poll] {
        QWidget* shown = window();
        if (shown == nullptr || shown->windowHandle() == nullptr)
            return;
        poll->stop();
        shown->windowHandle()->installEventFilter(new ExposeWatch);
    });
    poll->start(0);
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
