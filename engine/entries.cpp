// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/entries.h"

#include "engine/intervals.h"
#include "engine/number_reading.h"

#include <algorithm>
#include <cmath>

namespace tarvodex::engine {

namespace {

std::string EntryMessage(std::size_t k, std::string_view problem) {
    return "Please check the accuracy of Eigenvalue # " + std::to_string(k) + ". " +
           std::string(problem);
}

} // namespace

void NormaliseLineEndings(std::string& text) {
    std::size_t out = 0;
    for (std::size_t in = 0; in < text.size(); ++in) {
        const char c = text[in];
        if (c == '\r' && in + 1 < text.size() && text[in + 1] == '\n')
            ++in;
        text[out++] = (c == '\n') ? '\r' : c;
    }
    text.resize(out);
}

void EndLastLine(std::string& text) {
    if (!text.empty() && text.back() != '\n' && text.back() != '\r' && text.back() != '\t')
        text += '\n';
}

std::vector<std::string_view> SplitEntries(std::string_view text) {
    const auto isSeparator = [](char c) { return c == '\r' || c == '\t'; };
    std::vector<std::string_view> entries;
    entries.reserve(static_cast<std::size_t>(std::count_if(text.begin(), text.end(), isSeparator)));
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (isSeparator(text[i])) {
            entries.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return entries;
}

std::string EmptyEntryMessage(std::size_t k) {
    return EntryMessage(k, "Remove nonprinting characters.");
}

std::string NotPositiveMessage(std::size_t k) {
    return EntryMessage(k, "It cannot be ≤ 0.");
}

std::string TooLargeMessage(std::size_t k) {
    return EntryMessage(k, "It is too large.");
}

EigenvalueReading ReadEigenvalues(const std::vector<std::string_view>& entries, bool reduced) {
    EigenvalueReading reading;
    reading.Eigenvalues.reserve(entries.size());
    std::size_t i = 0;
    for (; i < entries.size(); ++i) {
        const std::size_t k = i + 1;
        if (entries[i].empty()) {
            reading.FailureMessage = EmptyEntryMessage(k);
            break;
        }
        const double value = LeadingNumber(entries[i]);
        if (reduced) {
            // A reduced matrix's eigenvalues may be at or below zero, but each is a number.
            if (LeadingNumberLength(entries[i]) == 0) {
                reading.FailureMessage = EntryMessage(k, "It is not a number.");
                break;
            }
            if (!HasFiniteInterval(std::fabs(value))) {
                reading.FailureMessage = TooLargeMessage(k);
                break;
            }
            reading.Eigenvalues.push_back(value);
            continue;
        }
        if (!(value >= kSmallestEigenvalue)) {
            reading.FailureMessage = NotPositiveMessage(k);
            break;
        }
        if (!HasFiniteInterval(value)) {
            reading.FailureMessage = TooLargeMessage(k);
            break;
        }
        reading.Eigenvalues.push_back(value);
    }
    if (!reading.FailureMessage.empty()) {
        reading.Eigenvalues.clear();
        reading.FailedEntry = i + 1;
        reading.FailedText = entries[i];
    }
    return reading;
}

} // namespace tarvodex::engine
