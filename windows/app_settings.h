// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own settings store (window sizes, figure size, recent files), one for every window.
#pragma once

#include <QSettings>

namespace tarvodex::windows {

inline QSettings AppSettings() {
    return QSettings(QStringLiteral("Tarvodex"), QStringLiteral("Tarvodex"));
}

} // namespace tarvodex::windows
