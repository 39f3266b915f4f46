// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/entries.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tarvodex::engine {
namespace {

struct NormaliseCase {
    std::string text;
    std::string expected;
};

class NormaliseLineEndingsTest : public testing::TestWithParam<NormaliseCase> {};

TEST_P(NormaliseLineEndingsTest, EveryLineEndingBecomesOneCarriageReturn) {
    std::string text = GetParam().text;
    NormaliseLineEndings(text);
    EXPECT_EQ(text, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, NormaliseLineEndingsTest,
    testing::Values(NormaliseCase{"", ""}, NormaliseCase{"1\r\n2\r\n", "1\r2\r"},
                    NormaliseCase{"1\n2\n", "1\r2\r"}, NormaliseCase{"1\r2\r", "1\r2\r"},
                    NormaliseCase{"1\r\n2\n3\r4", "1\r2\r3\r4"}, NormaliseCase{"\n\r", "\r\r"},
                    NormaliseCase{"\r\r\n\n", "\r\r\r"}, NormaliseCase{"a\tb", "a\tb"}));

struct SplitCase {
    std::string text; // already normalised
    std::vector<std::string> expected;
};

class SplitEntriesTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitEntriesTest, CutsAtEverySeparatorAndDropsTheTail) {
    std::vector<std::string> entries;
    for (const auto entry : SplitEntries(GetParam().text))
        entries.emplace_back(entry);
    EXPECT_EQ(entries, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SplitEntriesTest,
    testing::Values(SplitCase{"", {}}, SplitCase{"2.945", {}}, SplitCase{"2.945\r", {"2.945"}},
                    SplitCase{"\r", {""}}, SplitCase{"1\r2", {"1"}},
                    SplitCase{"1\r\r2\r", {"1", "", "2"}}, SplitCase{"\r1\r", {"", "1"}},
                    SplitCase{"1\t2\r", {"1", "2"}}, SplitCase{"1\t\r", {"1", ""}},
                    SplitCase{"2.945 \r", {"2.945 "}}, SplitCase{"\t\t\t", {"", "", ""}}));

TEST(SplitEntriesTest, AllLineEndingConventionsGiveTheSameEntries) {
    const std::vector<std::string> texts = {"1.5\r\n0.5\r\n", "1.5\n0.5\n", "1.5\r0.5\r",
                                            "1.5\r\n0.5\n", "1.5\n0.5\r"};
    for (std::string text : texts) {
        NormaliseLineEndings(text);
        const auto entries = SplitEntries(text);
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[0], "1.5");
        EXPECT_EQ(entries[1], "0.5");
    }
}

} // namespace
} // namespace tarvodex::engine
