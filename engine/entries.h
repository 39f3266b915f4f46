// SPDX-License-Identifier: GPL-3.0-or-later
// Turning the eigenvalue text into entries and the entries into eigenvalues.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tarvodex::engine {

// Makes every CR LF pair, lone LF and lone CR one CR, in place (the text can only get shorter).
void NormaliseLineEndings(std::string& text);

// Adds a line ending after a last line that has none, so that its value is read too: files and
// pasted lists often lack it, and the Calculate rules would drop it. A text ending in a line
// ending or a tab, or an empty one, stays as it is.
void EndLastLine(std::string& text);

// Cuts a normalised text at every CR and TAB. Separators are never merged, and the text after the
// last separator is dropped: k separators give exactly k entries, each the exact text between two
// separators. The views point into `text`.
std::vector<std::string_view> SplitEntries(std::string_view text);

// The smallest eigenvalue the Calculate rules accept.
inline constexpr double kSmallestEigenvalue = 0.0001;

// Either every entry's eigenvalue, or the message for the first entry that fails.
struct EigenvalueReading {
    std::vector<double> Eigenvalues;
    std::string FailureMessage;  // empty when every entry was accepted
    std::size_t FailedEntry = 0; // the refused entry's number from 1; 0 when none
    std::string FailedText;      // its text
};

// Checks entries 1, 2, … in order and stops at the first failure: an empty entry, a value below
// 0.0001, or a value so large that its interval is not a finite number. `reduced`: a common factor
// analysis's eigenvalues, which may be at or below zero (text that is no number is refused).
EigenvalueReading ReadEigenvalues(const std::vector<std::string_view>& entries,
                                  bool reduced = false);

// The messages that refuse an entry, k being the entry's number from 1.
std::string EmptyEntryMessage(std::size_t k);
std::string NotPositiveMessage(std::size_t k);
std::string TooLargeMessage(std::size_t k);

} // namespace tarvodex::engine
