// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/number_reading.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace tarvodex::engine {
namespace {

struct LeadingCase {
    std::string text;
    double expected;
};

class LeadingNumberTest : public testing::TestWithParam<LeadingCase> {};

TEST_P(LeadingNumberTest, ReadsTheNumberAtTheStart) {
    const double value = LeadingNumber(GetParam().text);
    EXPECT_EQ(value, GetParam().expected) << '"' << GetParam().text << '"';
}

const std::string kManyDigits(400, '7');
const double kInf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Texts, LeadingNumberTest,
    testing::Values(
        LeadingCase{"2.945", 2.945}, LeadingCase{".717", 0.717}, LeadingCase{"2.945abc", 2.945},
        LeadingCase{"1.2.3", 1.2}, LeadingCase{"2.945 ", 2.945}, LeadingCase{"12.", 12.0},
        LeadingCase{"0.0001", 0.0001}, LeadingCase{"-1", -1.0}, LeadingCase{"-.5", -0.5},
        LeadingCase{"301", 301.0},
        // Text that does not start with a number reads as 0.
        LeadingCase{".", 0.0}, LeadingCase{"-", 0.0}, LeadingCase{"-.", 0.0},
        LeadingCase{"abc", 0.0}, LeadingCase{"", 0.0},
        // Choices of this program: no blanks skipped, no plus sign.
        LeadingCase{" 3", 0.0}, LeadingCase{"+3", 0.0},
        // An exponent is read, as numpy and R write large and small numbers; an "e"
        // without digits is not part of the number.
        LeadingCase{"1.778e-1", 0.1778}, LeadingCase{"2.0e+01", 20.0},
        LeadingCase{"5e+05", 500000.0}, LeadingCase{"1E5", 100000.0}, LeadingCase{".5e1", 5.0},
        LeadingCase{"-2.5e-3", -0.0025}, LeadingCase{"2e", 2.0}, LeadingCase{"2e+", 2.0},
        LeadingCase{"2e-x", 2.0}, LeadingCase{"3.5e2abc", 350.0}, LeadingCase{"12.e3", 12.0},
        LeadingCase{"1e400", kInf}, LeadingCase{"-1e400", -kInf}, LeadingCase{"0.01e310", 1e308},
        LeadingCase{"1e-400", 0.0}, LeadingCase{"123e-320", 1.23e-318},
        LeadingCase{"1e-99999999999999999999", 0.0}, LeadingCase{"9e99999999999999999999", kInf},
        LeadingCase{"0e999", 0.0}, LeadingCase{"0.00e-99999", 0.0}, LeadingCase{"100e-2", 1.0},
        // More digits than a double holds: the nearest double, or infinity.
        LeadingCase{"123456789012345678901234567890", 1.2345678901234568e29},
        LeadingCase{"0.123456789012345678901234567890", 0.12345678901234568},
        LeadingCase{kManyDigits, kInf}, LeadingCase{"-" + kManyDigits, -kInf},
        LeadingCase{kManyDigits + ".5", kInf},
        LeadingCase{"0." + std::string(400, '0') + "1", 0.0}));

struct SubjectCase {
    std::string text;
    std::int64_t expected;
};

class ReadSubjectCountTest : public testing::TestWithParam<SubjectCase> {};

TEST_P(ReadSubjectCountTest, TruncatesTowardZero) {
    EXPECT_EQ(ReadSubjectCount(GetParam().text), GetParam().expected) << GetParam().text;
}

constexpr std::int64_t kOutOfRange = std::numeric_limits<std::int64_t>::min();

INSTANTIATE_TEST_SUITE_P(Texts, ReadSubjectCountTest,
                         testing::Values(SubjectCase{"301", 301}, SubjectCase{"300.9", 300},
                                         SubjectCase{"4", 4}, SubjectCase{"3.999", 3},
                                         SubjectCase{"-3.9", -3}, SubjectCase{"", 0},
                                         SubjectCase{"abc", 0}, SubjectCase{"5e+05", 500000},
                                         SubjectCase{"9007199254740992", 9007199254740992},
                                         // 2^63 and beyond do not fit a signed 64-bit count.
                                         SubjectCase{"9223372036854775808", kOutOfRange},
                                         SubjectCase{"99999999999999999999", kOutOfRange},
                                         SubjectCase{"-99999999999999999999", kOutOfRange},
                                         SubjectCase{kManyDigits, kOutOfRange}));

} // namespace
} // namespace tarvodex::engine
