// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/startup_timing.h"

#include <chrono>
#include <cstdio>

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace tarvodex::app {

namespace {

const char* const kVariable = "TARVODEX_EXEC_US";

class ExposeWatch : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* window = qobject_cast<QWindow*>(watched);
        if (event->type() != QEvent::Expose || window == nullptr || !window->isExposed())
            return false;
        window->removeEventFilter(this);
        const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
        std::printf("%.2f\n", static_cast<double>(now - qgetenv(kVariable).toLongLong()) / 1000.0);
        std::fflush(stdout);
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        return false;
    }
};

} // namespace

bool StartupTimingRequested() {
    return !qEnvironmentVariableIsEmpty(kVariable);
}

void ReportStartupTimeWhenExposed(QWidget* window) {
    window->winId();
    window->windowHandle()->installEventFilter(new ExposeWatch);
}

} // namespace tarvodex::app
