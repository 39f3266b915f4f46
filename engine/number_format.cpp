// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/number_format.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace tarvodex::engine {

namespace {

// Values at or above this go through std::to_chars; below it the scaled value fits in 64 bits.
constexpr double kFastPathLimit = 1e14;

// An unsigned 128-bit number as two halves: the rounding below needs 67 bits, and the engine
// builds with compilers that have no 128-bit integer type.
struct Wide {
    std::uint64_t High = 0;
    std::uint64_t Low = 0;
};

Wide MultiplyBy10000(std::uint64_t value) {
    const std::uint64_t lowProduct = (value & 0xffffffffu) * 10000u;
    const std::uint64_t highProduct = (value >> 32) * 10000u;
    Wide product;
    product.Low = lowProduct + (highProduct << 32);
    product.High = (highProduct >> 32) + (product.Low < lowProduct ? 1 : 0);
    return product;
}

bool BitAt(const Wide& value, int index) {
    return index >= 64 ? ((value.High >> (index - 64)) & 1) != 0 : ((value.Low >> index) & 1) != 0;
}

// True when any bit below `index` is set.
bool AnyBitBelow(const Wide& value, int index) {
    if (index <= 0)
        return false;
    if (index >= 64)
        return value.Low != 0 || (index > 64 && (value.High << (128 - index)) != 0);
    return (value.Low << (64 - index)) != 0;
}

// value >> shift for 0 < shift < 128, where the result fits in 64 bits.
std::uint64_t ShiftRight(const Wide& value, int shift) {
    if (shift >= 64)
        return value.High >> (shift - 64);
    return (value.Low >> shift) | (value.High << (64 - shift));
}

// round(magnitude · 10^4) for 0 <= magnitude < kFastPathLimit, computed exactly: the double is
// m·2^e, so m·10^4 (below 2^67) is shifted with the discarded bits deciding the rounding.
std::uint64_t ScaledRound(double magnitude) {
    const auto bits = std::bit_cast<std::uint64_t>(magnitude);
    const int biasedExponent = static_cast<int>((bits >> 52) & 0x7ff);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    const std::uint64_t mantissa =
        biasedExponent == 0 ? fraction : (fraction | (std::uint64_t{1} << 52));
    const int exponent = (biasedExponent == 0 ? 1 : biasedExponent) - 1075;
    if (exponent >= 0)
        return (mantissa * 10000u) << exponent; // an integer below 1e18: no bit is lost
    const Wide scaled = MultiplyBy10000(mantissa);
    const int shift = -exponent;
    if (shift >= 128)
        return 0; // far below half of 0.0001
    const std::uint64_t quotient = ShiftRight(scaled, shift);
    // Round half to even: the first discarded bit is the half, the ones below it break ties.
    const bool roundUp =
        BitAt(scaled, shift - 1) && (AnyBitBelow(scaled, shift - 1) || (quotient & 1) != 0);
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

char* WriteShortest(char* out, double value) {
    // The longest shortest form, such as -2.2250738585072014e-308, has 24 characters.
    return std::to_chars(out, out + kMaxShortestLength, value).ptr;
}

std::string FormatShortest(double value) {
    char buffer[kMaxShortestLength];
    return std::string(buffer, WriteShortest(buffer, value));
}

std::string WithThousands(std::size_t count) {
    const std::string digits = std::to_string(count);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += ',';
        text += digits[i];
    }
    return text;
}

} // namespace tarvodex::engine
