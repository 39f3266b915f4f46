// SPDX-License-Identifier: GPL-3.0-or-later
// The program's few interactions that block or make noise: the message box, the system beep, the
// print dialog and the save dialog. Windows reach them only through Prompts(), so tests can record
// them instead.
#pragma once

#include <optional>

#include <QString>

class QPrinter;

namespace tarvodex::windows {

class UserPrompts {
public:
    virtual ~UserPrompts() = default;
    // A modal message box with the text and an OK button; returns when the user dismisses it.
    virtual void ShowMessage(const QString& text) = 0;
    virtual void Beep() = 0;
    // The standard print dialog with default page settings for `printer`; false when cancelled.
    virtual bool ChoosePrinter(QPrinter& printer) = 0;
    // The standard save dialog, starting at `suggested` (a folder, or a file in one) where given;
    // the chosen path (empty when cancelled), and in `filter` the chosen one of `filters` (";;"
    // between them).
    virtual QString ChooseSaveFile(const QString& title, const QString& filters, QString& filter,
                                   const QString& suggested = QString()) = 0;
    // The standard open dialog; the chosen path, empty when cancelled.
    virtual QString ChooseOpenFile(const QString& title, const QString& filters) = 0;
    // A whole number from `minimum` to `maximum`, starting at `initial`; none when cancelled.
    virtual std::optional<int> AskWholeNumber(const QString& title, const QString& label,
                                              int minimum, int maximum, int initial) = 0;
};

// The prompts in use: the desktop's own unless a test has installed others.
UserPrompts& Prompts();

// Installs `prompts` (not owned) in place of the desktop's; nullptr restores the desktop's.
void SetPrompts(UserPrompts* prompts);

} // namespace tarvodex::windows
