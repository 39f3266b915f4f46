// SPDX-License-Identifier: GPL-3.0-or-later
// The small controls every window of our own builds alike: a status line that screen readers
// follow, and a push button whose accessible name is its caption.
#pragma once

#include <QString>

class QLabel;
class QPushButton;

namespace tarvodex::windows {

// A status line: a screen reader reads its text as its name, and the role as its description.
QLabel* MessageLabel(const char* name, const QString& role);

// Sets a status line and tells screen readers that it changed.
void Announce(QLabel* label, const QString& text);

// `caption` marks its Alt shortcut with "&", as Qt does; the accessible name goes without it.
QPushButton* Button(const char* name, const QString& caption);

} // namespace tarvodex::windows
