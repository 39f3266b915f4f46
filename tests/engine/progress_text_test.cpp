// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/progress_text.h"

#include <gtest/gtest.h>

namespace tarvodex::engine {
namespace {

struct ProgressCase {
    std::size_t done;
    std::size_t total;
    double seconds;
    std::string text;
};

class ProgressTextTest : public testing::TestWithParam<ProgressCase> {};

TEST_P(ProgressTextTest, CountsWithSeparatorsAndEstimatesTheTimeLeft) {
    const ProgressCase& c = GetParam();
    EXPECT_EQ(ProgressText(c.done, c.total, "replications", c.seconds), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgressTextTest,
    testing::Values(
        // No estimate in the first two seconds, nor before anything is done.
        ProgressCase{11843, 100000, 1.9, "11,843 of 100,000 replications"},
        ProgressCase{0, 100000, 5.0, "0 of 100,000 replications"},
        // 2 s for 11,843: 88,157 more at that pace take 14.9 s.
        ProgressCase{11843, 100000, 2.0, "11,843 of 100,000 replications, about 15 s left"},
        ProgressCase{999, 1000, 10.0, "999 of 1,000 replications, about 1 s left"},
        ProgressCase{1000, 100000, 3.0, "1,000 of 100,000 replications, about 5 min left"},
        ProgressCase{100, 100000, 10.0, "100 of 100,000 replications, about 2.8 h left"},
        ProgressCase{1000, 1000, 30.0, "1,000 of 1,000 replications"}));

} // namespace
} // namespace tarvodex::engine
