// SPDX-License-Identifier: GPL-3.0-or-later
// The Edit menu's commands, acting on the focused text field.
#pragma once

#include <QString>

namespace tarvodex {

// True for the names of the Edit menu's five commands.
bool IsEditCommand(const QString& itemName);

// Whether the command can act on the focused text field now (false when no text field has focus).
bool IsEditCommandAvailable(const QString& itemName, bool clipboardHasText);

// Runs the command on the focused text field, if any.
void RunEditCommand(const QString& itemName);

} // namespace tarvodex
