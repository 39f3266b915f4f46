// SPDX-License-Identifier: GPL-3.0-or-later
// The yardstick of the start-up benchmark: a program that links only Qt Widgets and shows an empty
// window of the About window's size, timed as Tarvodex is (see app/startup_timing.h).
#include "app/startup_timing.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setFixedSize(350, 250);
    window.show();
    if (tarvodex::app::StartupTimingRequested())
        tarvodex::app::ReportStartupTimeWhenExposed(&window);
    return app.exec();
}
