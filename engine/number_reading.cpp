// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/number_reading.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace tarvodex {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::size_t SkipDigits(std::string_view text, std::size_t pos) {
    while (pos < text.size() && IsDigit(text[pos]))
        ++pos;
    return pos;
}

} // namespace

double LeadingNumber(std::string_view text) {
    std::size_t pos = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative)
        ++pos;
    const std::size_t integerStart = pos;
    pos = SkipDigits(text, pos);
    const std::size_t integerEnd = pos;
    std::size_t fractionDigits = 0;
    if (pos < text.size() && text[pos] == '.') {
        const std::size_t fractionEnd = SkipDigits(text, pos + 1);
        fractionDigits = fractionEnd - (pos + 1);
        if (fractionDigits > 0)
            pos = fractionEnd;
    }
    if (integerEnd == integerStart && fractionDigits == 0)
        return 0.0;

    double value = 0.0;
    const char* first = text.data();
    const auto [end, error] = std::from_chars(first, first + pos, value, std::chars_format::fixed);
    if (error == std::errc::result_out_of_range) {
        // from_chars leaves the value untouched when it is out of range: decide between
        // overflow (a non-zero integer digit) and underflow (only zeros before the period).
        bool hasIntegerValue = false;
        for (std::size_t i = integerStart; i < integerEnd; ++i)
            hasIntegerValue = hasIntegerValue || text[i] != '0';
        value = hasIntegerValue ? std::numeric_limits<double>::infinity() : 0.0;
        return negative ? -value : value;
    }
    return value;
}

std::int64_t ReadSubjectCount(std::string_view text) {
    const double value = std::trunc(LeadingNumber(text));
    // 2^63 is exactly representable; every double below it and at or above -2^63 converts safely.
    constexpr double kLimit = 9223372036854775808.0;
    if (!(value < kLimit && value >= -kLimit))
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

} // namespace tarvodex
