// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/number_format.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <string>

namespace tarvodex::engine {
namespace {

struct FormatCase {
    double value;
    std::string plain;
    std::string withSign;
};

class FormatTest : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatTest, WritesBothPatterns) {
    EXPECT_EQ(FormatPlain(GetParam().value), GetParam().plain);
    EXPECT_EQ(FormatWithSign(GetParam().value), GetParam().withSign);
}

INSTANTIATE_TEST_SUITE_P(
    Values, FormatTest,
    testing::Values(FormatCase{2.945, "2.9450", "+2.9450"}, FormatCase{12.5, "12.5000", "+12.5000"},
                    FormatCase{0.00001, "0.0000", "+0.0000"}, FormatCase{0.0, "0.0000", "+0.0000"},
                    FormatCase{0.24007, "0.2401", "+0.2401"},
                    FormatCase{1234567.89, "1234567.8900", "+1234567.8900"},
                    FormatCase{-0.3859, "-0.3859", "-0.3859"},
                    // A negative value that rounds to zero keeps its sign.
                    FormatCase{-0.00003, "-0.0000", "-0.0000"},
                    // Exact ties go to the even last digit.
                    FormatCase{0.03125, "0.0312", "+0.0312"},
                    FormatCase{0.09375, "0.0938", "+0.0938"},
                    // Beyond the fast path the standard formatter takes over.
                    FormatCase{1e15, "1000000000000000.0000", "+1000000000000000.0000"}));

std::string Reference(double value) {
    char buffer[kMaxFormattedLength];
    return std::string(
        buffer,
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 4).ptr);
}

// The hand-written formatter must agree with std::to_chars on every value: a wrong last digit in
// a published interval is the worst fault this program can have.
TEST(FormatDifferentialTest, AgreesWithStandardFormatting) {
    std::mt19937_64 random(20261213);
    std::uniform_real_distribution<double> exponent(-12.0, 16.0);
    std::uniform_int_distribution<std::uint64_t> bits;
    std::uniform_int_distribution<int> tieNumerator(0, 1 << 20);
    for (int i = 0; i < 2'000'000; ++i) {
        double value = 0.0;
        switch (i % 4) {
        case 0: // spread over magnitudes
            value = std::pow(10.0, exponent(random));
            break;
        case 1: // any finite bit pattern
            value = std::bit_cast<double>(bits(random) & 0x7fefffffffffffffULL);
            break;
        case 2: // exact halves of the last decimal
            value = tieNumerator(random) / 32.0 + 0.00005 * (tieNumerator(random) % 3);
            break;
        default: // values that land right next to a rounding boundary
            value = std::nextafter(tieNumerator(random) * 0.00005, i % 8 < 4 ? 0.0 : 1e9);
            break;
        }
        if (i % 5 == 0)
            value = -value;
        const std::string reference = Reference(value);
        ASSERT_EQ(FormatPlain(value), reference) << std::hexfloat << value;
        ASSERT_EQ(FormatWithSign(value),
                  value < 0 || std::signbit(value) ? reference : "+" + reference)
            << std::hexfloat << value;
    }
}

} // namespace
} // namespace tarvodex::engine
