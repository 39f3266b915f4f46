// SPDX-License-Identifier: GPL-3.0-or-later
// Prints a text area's text with its fonts and styles: wrapped at 540 points, at most 720 points
// of whole lines per page, each page's block starting at the top-left of the printable area, and
// a new page only while text remains.
#pragma once

class QPrinter;
class QTextDocument;

namespace tarvodex {

inline constexpr double kPrintWrapWidthPoints = 540.0;
inline constexpr double kPrintBlockHeightPoints = 720.0;

// Prints `text` on `printer` (already chosen in the print dialog); returns the number of pages.
// Font sizes given in screen pixels are printed as the same number of points.
int PrintTextDocument(const QTextDocument& text, QPrinter& printer);

// Opens the print dialog with default page settings and prints `text` unless it is cancelled.
void PrintThroughDialog(const QTextDocument& text);

} // namespace tarvodex
