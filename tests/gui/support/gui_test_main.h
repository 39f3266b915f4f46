// SPDX-License-Identifier: GPL-3.0-or-later
// A QtTest main that starts the real application object (version data, menu bar, handlers) but
// opens no window, so each test builds the windows it needs.
#pragma once

#include "app/startup.h"

#include <QTest>

#define TARVODEX_GUI_TEST_MAIN(TestObject)                                                         \
    int main(int argc, char** argv) {                                                              \
        const auto app = tarvodex::EarlyStartup(argc, argv);                                       \
        TestObject test;                                                                           \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
