// SPDX-License-Identifier: GPL-3.0-or-later
// Prints a text area's text with its fonts and styles: wrapped at 540 points, at most 720 points
// of whole lines per page, each page's block starting at the top-left of the printable area, and
// a new page only while text remains.
#pragma once

#include <QString>

class QPrinter;
class QTextDocument;

namespace tarvodex::windows {

inline constexpr double kPrintWrapWidthPoints = 540.0;
inline constexpr double kPrintBlockHeightPoints = 720.0;

struct PrintOutcome {
    int Pages = 0;
    bool Failed = false;
    QString Reason; // why it failed, where the printer tells; may be empty
};

// Prints `text` on `printer` (already chosen in the print dialog). Font sizes given in screen
// pixels are printed as the same number of points. Fails when the printer cannot be started (a
// PDF file that cannot be written, say) or refuses a new page.
PrintOutcome PrintTextDocument(const QTextDocument& text, QPrinter& printer);

// Opens the print dialog with default page settings and prints `text` unless it is cancelled. A
// failed print shows `failureMessage`, followed by the reason where there is one.
void PrintThroughDialog(const QTextDocument& text, const QString& failureMessage);

} // namespace tarvodex::windows
