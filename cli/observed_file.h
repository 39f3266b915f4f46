// SPDX-License-Identifier: GPL-3.0-or-later
// The observed eigenvalues and the subject count as programs write them. The window's reading
// rules stop at the first character that cannot continue a number, which is right for typing but
// would silently drop data from a file ("2.945 1.778" would read as 2.945), so the command line
// refuses such lines before those rules run.
#pragma once

#include "engine/calculate.h"

#include <string>
#include <string_view>

namespace tarvodex::cli {

struct PreparedEigenvalues {
    std::string Text;           // one entry a line, each ended by a line break
    std::string FailureMessage; // empty unless a line holds more than its number
};

// Skips a UTF-8 byte-order mark, blank lines before the first and after the last eigenvalue, and
// blanks at the end of each line; refuses a line with anything else after its number, naming the
// line. Everything else is left to the window's reading rules.
PreparedEigenvalues PrepareEigenvalueFile(std::string_view text);

// Why the subject count given on the command line is not one whole number, or an empty text.
// Counts the window would refuse (3, -5) are left to its message.
std::string SubjectCountProblem(std::string_view text);

// Whether `text`, a whole number of subjects, is above what a 64-bit count holds (the engine reads
// such a count as out of range, which its rules then take for too few).
bool IsBeyondCount(std::string_view text);

// A line to follow the message that refuses the typed eigenvalues or the subject count, naming
// what was read and why it cannot be used: the message, the same as the window's, says only which
// entry. Empty when the input was accepted.
std::string ObservedInputDetail(const engine::ObservedInput& input, std::string_view subjectText);

// A UTF-8 byte-order mark at the start of `text`, which spreadsheet programs write, removed.
std::string_view WithoutByteOrderMark(std::string_view text);

} // namespace tarvodex::cli
