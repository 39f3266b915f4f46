// SPDX-License-Identifier: GPL-3.0-or-later
// Gives a control its object name (for scripts and tests) and its accessible name (for screen
// readers) in one step, as every window builds its controls.
#pragma once

#include <QString>

namespace tarvodex::windows {

template <typename Control>
Control* Named(Control* control, const char* name, const QString& accessibleName) {
    control->setObjectName(QLatin1String(name));
    control->setAccessibleName(accessibleName);
    return control;
}

} // namespace tarvodex::windows
