// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/lavaan_model.h"

#include <gtest/gtest.h>

namespace tarvodex::analysis {
namespace {

struct LavaanCase {
    const char* Name;
    std::vector<std::string> Variables;
    Eigen::MatrixXd Pattern;
    double Cut;
    std::string Text;
};

Eigen::MatrixXd Pattern(int rows, int cols, std::initializer_list<double> values) {
    Eigen::MatrixXd pattern(rows, cols);
    auto value = values.begin();
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j)
            pattern(i, j) = *value++;
    return pattern;
}

TEST(LavaanModel, WritesEachItemOnItsLargestLoading) {
    const std::vector<LavaanCase> cases = {
        {"strongest item first, a negative loading kept, a loading at the cut kept",
         {"a", "b", "c", "d", "e"},
         Pattern(5, 2, {0.5, 0.1, 0.8, 0.0, -0.6, 0.2, 0.1, 0.3, 0.0, 0.7}),
         0.30,
         "# 2 factors: each item on the factor of its largest absolute loading, if .30 or more\n"
         "F1 =~ b + c + a\n"
         "F2 =~ e + d\n"},
        {"below the cut, a factor of one item, a cross-loading",
         {"x.1", "x_2", "x3", "x4", "x5"},
         Pattern(5, 2, {0.7, 0.4, 0.6, 0.0, 0.2, 0.25, 0.0, 0.5, 0.45, 0.1}),
         0.30,
         "# 2 factors: each item on the factor of its largest absolute loading, if .30 or more\n"
         "F1 =~ x.1 + x_2 + x5\n"
         "# Left out, no loading of .30 or more: x3\n"
         "# Left out, a factor of one item is not identified: F2 (x4)\n"
         "# Cross-loadings of .30 or more, not in the model: x.1 on F2 (.40)\n"},
        {"a higher cut",
         {"a", "b", "c"},
         Pattern(3, 1, {0.9, 0.45, 0.5}),
         0.50,
         "# 1 factor: each item on the factor of its largest absolute loading, if .50 or more\n"
         "F1 =~ a + c\n"
         "# Left out, no loading of .50 or more: b\n"},
    };
    for (const LavaanCase& c : cases) {
        const LavaanModel model = WriteLavaanModel(c.Variables, c.Pattern, c.Cut);
        EXPECT_EQ(model.FailureMessage, "") << c.Name;
        EXPECT_EQ(model.Text, c.Text) << c.Name;
    }
}

TEST(LavaanModel, RefusesNamesItsSyntaxCannotHold) {
    const Eigen::MatrixXd pattern = Pattern(3, 1, {0.8, 0.7, 0.6});
    for (const char* name : {"Item 1", "1st", ".5x", "", "a-b"}) {
        const LavaanModel model = WriteLavaanModel({"a", name, "c"}, pattern, 0.3);
        EXPECT_EQ(model.Text, "") << name;
        EXPECT_EQ(model.FailureMessage,
                  std::string("lavaan's model syntax cannot name the variable \"") + name +
                      "\": give the variables names of letters, digits, dots and underscores "
                      "that start with a letter.");
    }
    const LavaanModel clash = WriteLavaanModel({"a", "F1", "c"}, pattern, 0.3);
    EXPECT_EQ(clash.FailureMessage,
              "A variable is named \"F1\", as the model names a factor: rename it.");
}

} // namespace
} // namespace tarvodex::analysis
