// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/observed_file.h"

#include "engine/entries.h"
#include "engine/intervals.h"
#include "engine/number_reading.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace tarvodex::cli {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view WithoutTrailingBlanks(std::string_view line) {
    while (!line.empty() && IsBlank(line.back()))
        line.remove_suffix(1);
    return line;
}

// The line as messages quote it: at most 60 bytes, cut at a character boundary.
std::string Quoted(std::string_view line) {
    constexpr std::size_t kMost = 60;
    if (line.size() <= kMost)
        return "\"" + std::string(line) + "\"";
    std::size_t cut = kMost;
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
        --cut;
    return "\"" + std::string(line.substr(0, cut)) + "…\"";
}

} // namespace

std::string_view WithoutByteOrderMark(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    return text;
}

PreparedEigenvalues PrepareEigenvalueFile(std::string_view text) {
    PreparedEigenvalues prepared;
    text = WithoutByteOrderMark(text);
    prepared.Text.reserve(text.size() + 1);
    std::size_t keptSize = 0; // the text up to the last line that is not blank
    std::size_t lineNumber = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        ++lineNumber;
        const std::string_view line = WithoutTrailingBlanks(text.substr(start, end - start));
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
        if (line.empty()) {
            if (keptSize > 0) // blank lines before the first eigenvalue are dropped
                prepared.Text += '\n';
            continue;
        }
        const std::size_t numberLength = engine::LeadingNumberLength(line);
        if (numberLength > 0 && numberLength < line.size()) {
            prepared.Text.clear();
            prepared.FailureMessage = "Line " + std::to_string(lineNumber) + ": " + Quoted(line) +
                                      " is not one number: each line must hold one eigenvalue "
                                      "and nothing after it.";
            return prepared;
        }
        prepared.Text += line;
        prepared.Text += '\n';
        keptSize = prepared.Text.size();
    }
    prepared.Text.resize(keptSize); // blank lines after the last eigenvalue are dropped
    return prepared;
}

std::string SubjectCountProblem(std::string_view text) {
    const std::size_t length = engine::LeadingNumberLength(text);
    if (length == 0 || length < text.size())
        return "\"" + std::string(text) + "\" is not a number of subjects";
    const double value = engine::LeadingNumber(text);
    if (std::isfinite(value) && value != std::trunc(value))
        return "\"" + std::string(text) + "\" is not a whole number of subjects";
    return "";
}

bool IsBeyondCount(std::string_view text) {
    return engine::ReadSubjectCount(text) == std::numeric_limits<std::int64_t>::min() &&
           engine::LeadingNumber(text) > 0;
}

std::string ObservedInputDetail(const engine::ObservedInput& input, std::string_view subjectText) {
    if (input.FailureMessage == engine::kTooFewSubjectsMessage) {
        // A count beyond the 64-bit range reads as none at all.
        if (engine::ReadSubjectCount(subjectText) == std::numeric_limits<std::int64_t>::min())
            return "--subjects " + std::string(subjectText) +
                   " is more subjects than this program can count.";
        return "";
    }
    if (input.FailedEntry == 0)
        return "";
    const std::string entry = "Eigenvalue # " + std::to_string(input.FailedEntry);
    const std::string_view text = input.FailedText;
    if (text.empty())
        return entry + " is an empty line.";
    const std::string reads = entry + " reads " + Quoted(text);
    if (engine::LeadingNumberLength(text) == 0)
        return reads + ", which is not a number.";
    const double value = engine::LeadingNumber(text);
    if (std::isinf(value))
        return reads + ", beyond the largest number that can be read (1.8e308).";
    if (!engine::HasFiniteInterval(std::fabs(value)))
        return reads + ": its confidence interval would not be a finite number.";
    if (value > 0 && value < engine::kSmallestEigenvalue)
        return reads + ": the smallest eigenvalue an interval is computed for is 0.0001.";
    return reads + ".";
}

} // namespace tarvodex::cli
