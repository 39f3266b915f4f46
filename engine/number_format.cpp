// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/number_format.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace tarvodex {

namespace {

__extension__ using UInt128 = unsigned __int128;

// Values at or above this go through std::to_chars; below it the scaled value fits in 64 bits.
constexpr double kFastPathLimit = 1e14;

// round(magnitude · 10^4) for 0 <= magnitude < kFastPathLimit, computed exactly: the double is
// m·2^e, so m·10^4 (below 2^67) is shifted with the discarded bits deciding the rounding.
std::uint64_t ScaledRound(double magnitude) {
    const auto bits = std::bit_cast<std::uint64_t>(magnitude);
    const int biasedExponent = static_cast<int>((bits >> 52) & 0x7ff);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    const std::uint64_t mantissa =
        biasedExponent == 0 ? fraction : (fraction | (std::uint64_t{1} << 52));
    const int exponent = (biasedExponent == 0 ? 1 : biasedExponent) - 1075;
    const UInt128 scaled = static_cast<UInt128>(mantissa) * 10000u;
    if (exponent >= 0)
        return static_cast<std::uint64_t>(scaled << exponent);
    const int shift = -exponent;
    if (shift >= 128)
        return 0; // far below half of 0.0001
    const auto quotient = static_cast<std::uint64_t>(scaled >> shift);
    const UInt128 remainder = scaled & ((static_cast<UInt128>(1) << shift) - 1);
    const UInt128 half = static_cast<UInt128>(1) << (shift - 1);
    const bool roundUp = remainder > half || (remainder == half && (quotient & 1) != 0);
    return quotient + (roundUp ? 1 : 0);
}

char* WriteScaled(char* out, std::uint64_t scaled) {
    char digits[24];
    int count = 0;
    // At least five digits: one integer digit and four decimals.
    while (scaled != 0 || count < 5) {
        digits[count++] = static_cast<char>('0' + scaled % 10);
        scaled /= 10;
    }
    while (count > 4)
        *out++ = digits[--count];
    *out++ = '.';
    while (count > 0)
        *out++ = digits[--count];
    return out;
}

} // namespace

char* WriteFixed4(char* out, double value, bool plusSign) {
    const bool negative = std::signbit(value);
    const double magnitude = std::fabs(value);
    if (!(magnitude < kFastPathLimit)) {
        if (plusSign && !negative)
            *out++ = '+';
        return std::to_chars(out, out + kMaxFormattedLength - 1, value, std::chars_format::fixed, 4)
            .ptr;
    }
    if (negative)
        *out++ = '-';
    else if (plusSign)
        *out++ = '+';
    return WriteScaled(out, ScaledRound(magnitude));
}

std::size_t FormattedLengthBound(double value) {
    const double magnitude = std::fabs(value);
    if (!(magnitude < kFastPathLimit))
        return kMaxFormattedLength;
    // Rounding can carry into one more integer digit, so count the digits of floor + 1.
    auto integerPart = static_cast<std::uint64_t>(magnitude) + 1;
    std::size_t digits = 1;
    while (integerPart >= 10) {
        integerPart /= 10;
        ++digits;
    }
    return 1 + digits + 5; // sign, integer digits, point and four decimals
}

std::string FormatPlain(double value) {
    char buffer[kMaxFormattedLength];
    return std::string(buffer, WriteFixed4(buffer, value, false));
}

std::string FormatWithSign(double value) {
    char buffer[kMaxFormattedLength];
    return std::string(buffer, WriteFixed4(buffer, value, true));
}

} // namespace tarvodex
