// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/calculate.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

namespace tarvodex::engine {
namespace {

// Runs Calculate on typed subjects and eigenvalue text, and checks the one Text field that holds
// either the report or an error message, with Succeeded telling which. Two parameterised suites
// cover the inputs: one expects an exact message, the other a number of report rows. The remaining
// tests compare whole reports. Most calls go through this helper, whose fixed date, time and "\n"
// ending keep the expected text the same on every platform; the last test leaves the ending out to
// check the default.
CalculateOutcome CalculateWith(const std::string& subjects, const std::string& eigenvalues,
                               const std::string& label = "") {
    return Calculate({subjects, eigenvalues, label, "1/2/26", "9:30"}, "\n");
}

const std::string kEmpty1 =
    "Please check the accuracy of Eigenvalue # 1. Remove nonprinting characters.";
const std::string kEmpty2 =
    "Please check the accuracy of Eigenvalue # 2. Remove nonprinting characters.";
const std::string kNotPositive1 = "Please check the accuracy of Eigenvalue # 1. It cannot be ≤ 0.";
const std::string kNotPositive3 = "Please check the accuracy of Eigenvalue # 3. It cannot be ≤ 0.";
const std::string kTooLarge2 = "Please check the accuracy of Eigenvalue # 2. It is too large.";

// The name becomes part of the test's name, so it must be unique within the suite and hold only
// letters, digits and underscores. The message is the complete expected text.
struct FailureCase {
    const char* name;
    std::string subjects;
    std::string eigenvalues;
    std::string message;
};

class CalculateFailureTest : public testing::TestWithParam<FailureCase> {};

TEST_P(CalculateFailureTest, ShowsTheFirstProblemOnly) {
    const CalculateOutcome outcome = CalculateWith(GetParam().subjects, GetParam().eigenvalues);
    EXPECT_FALSE(outcome.Succeeded);
    // Whole-text equality is what proves that only one problem is shown: a second message, or part
    // of a report, would fail here.
    EXPECT_EQ(outcome.Text, GetParam().message);
}

// Entries are numbered from 1, and an empty one counts. In "1\t\r\n" the tab ends entry 1 and the
// CR LF pair ends an empty entry 2. Subjects are cut, not rounded, so 3.99 fails as 3. The 200
// nines make about 1e200, which a double can hold, so the size limit lies below the type's own.
INSTANTIATE_TEST_SUITE_P(
    Inputs, CalculateFailureTest,
    testing::Values(FailureCase{"ThreeSubjects", "3", "1\n", "Subjects must > 3"},
                    FailureCase{"EmptySubjects", "", "1\n", "Subjects must > 3"},
                    FailureCase{"TruncatedBelowFour", "3.99", "1\n", "Subjects must > 3"},
                    FailureCase{"HugeSubjects", "99999999999999999999", "1\n", "Subjects must > 3"},
                    FailureCase{"SubjectsWinOverEmptyList", "2", "", "Subjects must > 3"},
                    FailureCase{"NoEigenvalues", "301", "", "No Eigenvalues"},
                    FailureCase{"OnlyOneReturn", "301", "\r", kEmpty1},
                    FailureCase{"BlankLineBetweenValues", "301", "1\n\n2\n", kEmpty2},
                    FailureCase{"TabBeforeLineEnding", "301", "1\t\r\n", kEmpty2},
                    FailureCase{"LeadingSeparator", "301", "\t1\n", kEmpty1},
                    FailureCase{"Letters", "301", "abc\n", kNotPositive1},
                    FailureCase{"Negative", "301", "-1\n", kNotPositive1},
                    FailureCase{"Zero", "301", "0\n", kNotPositive1},
                    FailureCase{"JustBelowThreshold", "301", "0.00009999\n", kNotPositive1},
                    FailureCase{"LeadingSpace", "301", " 1\n", kNotPositive1},
                    FailureCase{"FailureInTheMiddleHidesLaterOnes", "301", "1\n2\n0\n\n-1\n",
                                kNotPositive3},
                    FailureCase{"OverflowingEigenvalue", "301",
                                "1\n" + std::string(200, '9') + "\n0\n", kTooLarge2},
                    FailureCase{"ReportFedBack", "301",
                                Calculate({"301", "2.945\n", "", "d", "t"}).Text, kNotPositive1}),
    [](const auto& info) { return std::string(info.param.name); });

struct RowCountCase {
    const char* name;
    std::string subjects;
    std::string eigenvalues;
    // Counts the entries closed by a separator, so 0 can go with a successful outcome.
    std::size_t rows;
};

class CalculateSuccessTest : public testing::TestWithParam<RowCountCase> {};

// Success replaces the text with a report of 8 lines plus one line per entry.
TEST_P(CalculateSuccessTest, ReportsOneRowPerEntry) {
    const CalculateOutcome outcome = CalculateWith(GetParam().subjects, GetParam().eigenvalues);
    ASSERT_TRUE(outcome.Succeeded) << outcome.Text;
    EXPECT_EQ(std::count(outcome.Text.begin(), outcome.Text.end(), '\n'), 8 + GetParam().rows);
}

// An unterminated last entry is dropped: "2.945\n1.778" gives one row, and "2.945" alone succeeds
// with none, whereas empty text is an error. A trailing space is accepted though a leading one is
// not, and 0.0001 itself passes.
INSTANTIATE_TEST_SUITE_P(
    Inputs, CalculateSuccessTest,
    testing::Values(RowCountCase{"FourSubjects", "4", "1\n", 1},
                    RowCountCase{"SubjectsWithDecimals", "300.7", "1\n", 1},
                    RowCountCase{"NoFinalReturnGivesNoRows", "301", "2.945", 0},
                    RowCountCase{"TextAfterLastReturnIgnored", "301", "2.945\n1.778", 1},
                    RowCountCase{"TrailingSpace", "301", "2.945 \n", 1},
                    RowCountCase{"Threshold", "301", "0.0001\n", 1},
                    RowCountCase{"TabSeparates", "301", "1\t2\n", 2},
                    RowCountCase{"MixedLineEndings", "301", "1\r\n2\n3\r", 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CalculateTest, LineEndingConventionsGiveTheSameReport) {
    const std::string crlf = CalculateWith("301", "2.945\r\n1.778\r\n", "Label").Text;
    EXPECT_EQ(CalculateWith("301", "2.945\n1.778\n", "Label").Text, crlf);
    EXPECT_EQ(CalculateWith("301", "2.945\r1.778\r", "Label").Text, crlf);
    EXPECT_EQ(CalculateWith("301", "2.945\r1.778\n", "Label").Text, crlf);
}

TEST(CalculateTest, SuccessCarriesTheReportWithLabelDateAndTime) {
    const CalculateOutcome outcome = CalculateWith("301", "2.945\n", "My label");
    ASSERT_TRUE(outcome.Succeeded);
    // The row's figures agree with a standard error of 2.945 × √(2/301) = 0.2401 and limits 1.96
    // of those either side: 2.945 ∓ 0.4705 gives 2.4745 and 3.4155.
    EXPECT_EQ(outcome.Text, "Tarvodex © 2025–2026 Tarvodex authors\n\nMy label\n" +
                                std::string(49, '=') + "\n" + std::string(kReportHeader) + "\n" +
                                std::string(49, '=') +
                                "\n+2.9450      +0.2401      2.4745 – 3.4155\n" +
                                std::string(49, '=') + "\nDate: 1/2/26  9:30\n");
}

// The report's lines end as the system's do: CR LF on Windows (this test runs there under Wine),
// LF elsewhere, every line alike.
TEST(CalculateTest, ReportLinesEndAsTheSystemsDo) {
    const CalculateOutcome outcome =
        Calculate({"301", "2.945\n1.778\n", "Label", "1/2/26", "9:30"});
    ASSERT_TRUE(outcome.Succeeded);
#ifdef _WIN32
    const std::string ending = "\r\n";
#else
    const std::string ending = "\n";
#endif
    std::string expected = CalculateWith("301", "2.945\n1.778\n", "Label").Text;
    // The search must resume after the whole inserted ending. With CR LF, a "\n" found at 10 moves
    // to 11; starting again there would find it forever, so the next search starts at 12.
    for (std::string::size_type at = 0; (at = expected.find('\n', at)) != std::string::npos;
         at += ending.size())
        expected.replace(at, 1, ending);
    EXPECT_EQ(outcome.Text, expected);
}

} // namespace
} // namespace tarvodex::engine
