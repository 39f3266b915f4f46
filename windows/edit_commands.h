// SPDX-License-Identifier: GPL-3.0-or-later
// The Edit menu's commands, acting on the focused text field, or on a focused table (Copy and
// Select All).
#pragma once

#include "windows/menu_items.h"

namespace tarvodex::windows {

// True for the Edit menu's commands: Undo, Cut, Copy, Paste, Select All and Clear.
bool IsEditCommand(MenuItemId item);

// Whether the command can act on the focused text field now (false when no text field has focus).
bool IsEditCommandAvailable(MenuItemId item, bool clipboardHasText);

// Runs the command on the focused text field, if any.
void RunEditCommand(MenuItemId item);

} // namespace tarvodex::windows
