// SPDX-License-Identifier: GPL-3.0-or-later
// A QtTest main that starts the real application object (version data, menu bar, handlers) but
// opens no window, so each test builds the windows it needs. Settings live in a folder of the
// test's own, so that no earlier run and no user's settings (a window's size, a remembered
// choice) change what a test sees.
#pragma once

#include "app/startup.h"

#include <QTemporaryDir>
#include <QTest>

#define TARVODEX_GUI_TEST_MAIN(TestObject)                                                         \
    int main(int argc, char** argv) {                                                              \
        const QTemporaryDir settingsHome;                                                          \
        qputenv("XDG_CONFIG_HOME", settingsHome.path().toLocal8Bit());                             \
        const auto app = tarvodex::app::EarlyStartup(argc, argv);                                  \
        TestObject test;                                                                           \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
