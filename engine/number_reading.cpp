// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/number_reading.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace tarvodex::engine {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::size_t SkipDigits(std::string_view text, std::size_t pos) {
    while (pos < text.size() && IsDigit(text[pos]))
        ++pos;
    return pos;
}

// The end of an exponent ("e-3", "E+05") that starts at `pos`, or `pos` when none does: an "e"
// with no digits after it is not part of the number.
std::size_t ExponentEnd(std::string_view text, std::size_t pos) {
    if (pos >= text.size() || (text[pos] != 'e' && text[pos] != 'E'))
        return pos;
    std::size_t digits = pos + 1;
    if (digits < text.size() && (text[digits] == '+' || text[digits] == '-'))
        ++digits;
    const std::size_t end = SkipDigits(text, digits);
    return end > digits ? end : pos;
}

// The power of ten of the first non-zero digit of `mantissa` ("123.4" gives 2, "0.05" gives -2)
// plus the exponent's value, saturated far beyond the double range; a zero mantissa gives the
// lowest value.
long long DecimalMagnitude(std::string_view mantissa, std::string_view exponent) {
    constexpr long long kFar = 1'000'000'000;
    const std::size_t period = std::min(mantissa.find('.'), mantissa.size());
    long long magnitude = -kFar;
    for (std::size_t i = 0; i < mantissa.size(); ++i) {
        if (mantissa[i] == '.' || mantissa[i] == '0')
            continue;
        magnitude = i < period ? static_cast<long long>(period - i) - 1
                               : -static_cast<long long>(i - period);
        break;
    }
    if (magnitude == -kFar)
        return magnitude;
    long long power = 0;
    bool negativePower = false;
    for (char c : exponent) {
        if (c == '-')
            negativePower = true;
        else if (IsDigit(c))
            power = std::min(kFar, power * 10 + (c - '0'));
    }
    return magnitude + (negativePower ? -power : power);
}

// Where the parts of the number at the start of a text lie; End is 0 when there is none.
struct NumberExtent {
    bool Negative = false;
    std::size_t IntegerStart = 0;
    std::size_t MantissaEnd = 0;
    std::size_t End = 0;
};

NumberExtent ScanLeadingNumber(std::string_view text) {
    NumberExtent extent;
    std::size_t pos = 0;
    extent.Negative = !text.empty() && text[0] == '-';
    if (extent.Negative)
        ++pos;
    extent.IntegerStart = pos;
    pos = SkipDigits(text, pos);
    const std::size_t integerEnd = pos;
    std::size_t fractionDigits = 0;
    if (pos < text.size() && text[pos] == '.') {
        const std::size_t fractionEnd = SkipDigits(text, pos + 1);
        fractionDigits = fractionEnd - (pos + 1);
        if (fractionDigits > 0)
            pos = fractionEnd;
    }
    if (integerEnd == extent.IntegerStart && fractionDigits == 0)
        return {};
    extent.MantissaEnd = pos;
    extent.End = ExponentEnd(text, pos);
    return extent;
}

} // namespace

std::size_t LeadingNumberLength(std::string_view text) {
    return ScanLeadingNumber(text).End;
}

double LeadingNumber(std::string_view text) {
    const NumberExtent extent = ScanLeadingNumber(text);
    if (extent.End == 0)
        return 0.0;
    double value = 0.0;
    const char* first = text.data();
    const auto [end, error] = std::from_chars(first, first + extent.End, value);
    if (error == std::errc::result_out_of_range) {
        // from_chars leaves the value untouched when it is out of range: decide between overflow
        // (the number is at least 1) and underflow (it is below 1).
        const std::string_view mantissa =
            text.substr(extent.IntegerStart, extent.MantissaEnd - extent.IntegerStart);
        const std::string_view exponent =
            text.substr(extent.MantissaEnd, extent.End - extent.MantissaEnd);
        value = DecimalMagnitude(mantissa, exponent) >= 0 ? std::numeric_limits<double>::infinity()
                                                          : 0.0;
        return extent.Negative ? -value : value;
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

} // namespace tarvodex::engine
