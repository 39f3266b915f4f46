// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/correlation.h"
#include "data/data_set.h"
#include "simulation/permutation.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <numeric>
#include <sstream>

namespace tarvodex::data {
namespace {

DataSet Read(const std::string& text, DataOptions options = {}) {
    std::istringstream in(text);
    return ReadDelimitedData(in, options);
}

// Five rows of three variables; the second row has a missing value in every dialect below.
const std::vector<double> kComplete = {1.5, 2.25, 3.0, 4.5,  1.0,  2.0,
                                       2.5, 3.0,  0.5, 0.25, 0.75, 1.0};

struct DialectCase {
    const char* name;
    std::string text;
    char separator;
};

class DialectTest : public testing::TestWithParam<DialectCase> {};

// Every dialect gives the same variables and values; the row with a missing value is left out.
TEST_P(DialectTest, ReadsTheSameData) {
    const DataSet data = Read(GetParam().text, {0, false, "-99", {}});
    ASSERT_EQ(data.FailureMessage, "");
    EXPECT_EQ(data.Names, (std::vector<std::string>{"Item, one", "b", "c"}));
    EXPECT_EQ(data.Rows, 4u);
    EXPECT_EQ(data.RowsDropped, 1u);
    EXPECT_EQ(data.Values, kComplete);
    EXPECT_EQ(data.Separator, GetParam().separator);
}

INSTANTIATE_TEST_SUITE_P(
    Dialects, DialectTest,
    testing::Values(
        DialectCase{"CommaBomCrlf",
                    "\xEF\xBB\xBF\"Item, one\",b,c\r\n1.5,1,0.5\r\n2,NA,1\r\n2.25,2,0.25\r\n"
                    "3,2.5,0.75\r\n4.5,3,1\r\n",
                    ','},
        DialectCase{"SemicolonDecimalComma",
                    "\"Item, one\";b;c\n1,5;1;0,5\n2;;1\n2,25;2;0,25\n3;2,5;0,75\n4,5;3;1\n", ';'},
        DialectCase{"TabMissingCodeQuotedQuote",
                    "\"Item, one\"\tb\tc\n1.5\t1\t0.5\n2\t-99\t1\n2.25\t2\t0.25\n3\t2.5\t0.75\n"
                    "4.5\t3\t1\n",
                    '\t'},
        DialectCase{"DotAsMissingAndLfWithoutLastBreak",
                    "\"Item, one\",b,c\n1.5,1,0.5\n2,.,1\n2.25,2,0.25\n3,2.5,0.75\n4.5,3,1", ','}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DataSetTest, LeavesOutRowNumbersAndTextAndSaysSo) {
    const DataSet data =
        Read("ID,Name,x,y\n1,Ann,1.2,3\n2,Bob,2.5,1\n3,\"Cy \"\"C\"\"\",3.1,2\n4,Di,0.2,5\n");
    ASSERT_EQ(data.FailureMessage, "");
    EXPECT_EQ(data.Names, (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(DescribeDataSet(data), "4 rows of 2 variables (comma-separated); left out: "
                                     "\u201cID\u201d (row numbers), \u201cName\u201d (text).");
    // Chosen by name, the row numbers are used.
    EXPECT_EQ(
        Read("ID,x,y\n1,1.2,3\n2,2.5,1\n3,3.1,2\n4,0.2,5\n", {0, false, "", {"ID", "y"}}).Names,
        (std::vector<std::string>{"ID", "y"}));
}

// R's write.csv writes a data frame's row names in a first column with an empty header; they are
// labels, left out whether they look like numbers (rows left after na.omit) or not.
TEST(DataSetTest, LeavesOutRNamesColumn) {
    for (const std::string text :
         {"\"\",\"x\",\"y\"\n\"3\",1,2\n\"7\",2,4\n\"9\",3,1\n\"12\",1,3\n\"15\",2,0\n",
          "\"\",\"x\",\"y\"\n\"a\",1,2\n\"b\",2,4\n\"c\",3,1\n\"d\",1,3\n\"e\",2,0\n"}) {
        const DataSet data = Read(text);
        ASSERT_EQ(data.FailureMessage, "") << text;
        EXPECT_EQ(data.Names, (std::vector<std::string>{"x", "y"}));
        EXPECT_EQ(DescribeDataSet(data), "5 rows of 2 variables (comma-separated); left out: the "
                                         "first column, whose header is empty (row names).");
    }
}

struct BadCase {
    const char* name;
    std::string text;
    std::vector<std::string> columns;
    std::string message;
};

class BadFileTest : public testing::TestWithParam<BadCase> {};

TEST_P(BadFileTest, SaysWhatIsWrong) {
    const DataSet data = Read(GetParam().text, {0, false, "", GetParam().columns});
    EXPECT_EQ(data.FailureMessage, GetParam().message);
    EXPECT_TRUE(data.Values.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadFileTest,
    testing::Values(
        BadCase{"Empty", "", {}, "The file is empty."},
        BadCase{
            "NoNumbers", "a,b\nx,y\nz,w\n", {}, "The file has no numeric variables to analyse."},
        BadCase{"TooFewRows",
                "a,b\n2,2\n1,1\n3,3\n",
                {},
                "There are 3 complete rows: at least 4 are needed."},
        BadCase{"OneVariable",
                "a,b\n2,x\n1,y\n3,z\n4,w\n",
                {},
                "Choose at least 2 variables: a correlation matrix needs two, and one variable has "
                "the single eigenvalue 1."},
        // The other left out for counting 1, 2, 3 …: a named variable, or an ID, is named.
        BadCase{"OneVariableBesideRowNumbers",
                "x,y\n1,2\n2,1\n3,3\n4,5\n",
                {},
                "Choose at least 2 variables: a correlation matrix needs two, and one variable has "
                "the single eigenvalue 1. \u201cx\u201d, which counts 1, 2, 3 \u2026, was left "
                "out as row numbers: choose the variables by name to analyse it."},
        BadCase{"OneVariableBesideAnId",
                "ID,a\n1,2\n2,1\n3,3\n4,5\n",
                {},
                "Choose at least 2 variables: a correlation matrix needs two, and one variable has "
                "the single eigenvalue 1. \u201cID\u201d, which counts 1, 2, 3 \u2026, was left "
                "out as row numbers: choose the variables by name to analyse it."},
        BadCase{"OneVariableChosen",
                "a,b\n2,2\n1,1\n3,3\n4,5\n",
                {"b"},
                "Choose at least 2 variables: a correlation matrix needs two, and one variable has "
                "the single eigenvalue 1."},
        BadCase{"Constant",
                "a,b\n1,2\n2,2\n3,2\n0,2\n",
                {},
                "The variable \u201cb\u201d has the same value in every row: its correlations are "
                "undefined. Leave it out."},
        BadCase{"FewerRowsThanVariables",
                "a,b,c,d,e\n1,2,3,4,5\n2,1,4,3,5\n3,3,1,2,4\n0,1,2,5,3\n",
                {},
                "There are 4 complete rows and 5 variables: with fewer rows than variables the "
                "correlation matrix is singular, and its last 2 eigenvalues are zero. Choose fewer "
                "variables."},
        BadCase{"UnclosedQuote",
                "a,b\n\"1,2\n",
                {},
                "Line 2: a quotation mark is not closed before the end of the file."},
        BadCase{"TooManyFields",
                "a,b\n1,2,3\n",
                {},
                "Line 2: 3 fields, but the header names 2 columns."},
        BadCase{"UnknownColumn", "a,b\n1,2\n", {"z"}, "There is no variable named \u201cz\u201d."},
        BadCase{"TextColumnChosen",
                "a,b\n1,x\n",
                {"b"},
                "The variable \u201cb\u201d holds text, not numbers: line 2 holds \u201cx\u201d."}),
    [](const auto& info) { return std::string(info.param.name); });

// Jacobi rotations: a slow, plain reference for the eigenvalues of a symmetric matrix.
std::vector<double> JacobiEigenvalues(std::vector<double> a, std::size_t n) {
    const auto at = [&](std::size_t i, std::size_t j) -> double& { return a[j * n + i]; };
    for (int sweep = 0; sweep < 100; ++sweep) {
        double off = 0.0;
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = i + 1; j < n; ++j)
                off += at(i, j) * at(i, j);
        if (off < 1e-30)
            break;
        for (std::size_t p = 0; p < n; ++p) {
            for (std::size_t q = p + 1; q < n; ++q) {
                if (std::fabs(at(p, q)) < 1e-300)
                    continue;
                const double theta = (at(q, q) - at(p, p)) / (2 * at(p, q));
                const double t =
                    (theta >= 0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1));
                const double c = 1 / std::sqrt(t * t + 1);
                const double s = t * c;
                for (std::size_t k = 0; k < n; ++k) {
                    const double kp = at(k, p);
                    const double kq = at(k, q);
                    at(k, p) = c * kp - s * kq;
                    at(k, q) = s * kp + c * kq;
                }
                for (std::size_t k = 0; k < n; ++k) {
                    const double pk = at(p, k);
                    const double qk = at(q, k);
                    at(p, k) = c * pk - s * qk;
                    at(q, k) = s * pk + c * qk;
                }
            }
        }
    }
    std::vector<double> values(n);
    for (std::size_t i = 0; i < n; ++i)
        values[i] = at(i, i);
    std::sort(values.rbegin(), values.rend());
    return values;
}

std::string GeneratedCsv(std::size_t rows, std::size_t columns) {
    std::string text = "v1";
    for (std::size_t j = 2; j <= columns; ++j)
        text += ",v" + std::to_string(j);
    text += '\n';
    for (std::size_t i = 0; i < rows; ++i) {
        for (std::size_t j = 0; j < columns; ++j) {
            // Correlated, skewed columns from a fixed formula.
            const double base = std::sin(static_cast<double>(i * 7 + 3));
            const double value = base * static_cast<double>(j % 3) +
                                 std::cos(static_cast<double>(i * (j + 2))) +
                                 std::pow(static_cast<double>((i * 13 + j) % 11), 1.5) / 10;
            text += (j > 0 ? "," : "") + std::to_string(value);
        }
        text += '\n';
    }
    return text;
}

TEST(CorrelationTest, EigenvaluesAgreeWithJacobiAndAddUpToP) {
    const DataSet data = Read(GeneratedCsv(60, 7));
    ASSERT_EQ(data.FailureMessage, "");
    const std::vector<double> matrix = CorrelationMatrix(data);
    for (std::size_t j = 0; j < 7; ++j)
        EXPECT_NEAR(matrix[j * 7 + j], 1.0, 1e-12);
    const std::vector<double> values = SymmetricMatrixEigenvalues(matrix, 7);
    const std::vector<double> reference = JacobiEigenvalues(matrix, 7);
    for (std::size_t k = 0; k < 7; ++k)
        EXPECT_NEAR(values[k], reference[k], 1e-10);
    EXPECT_NEAR(std::accumulate(values.begin(), values.end(), 0.0), 7.0, 1e-10);
}

// R 4.2.2: cor(c(1, 2, 2, 5, 3), c(10, 30, 20, 20, 40), method = "spearman") is 0.5.
TEST(CorrelationTest, SpearmanRanksWithTies) {
    DataSet data = Read("x,y\n1,10\n2,30\n2,20\n5,20\n3,40\n");
    ASSERT_EQ(data.FailureMessage, "");
    RankTransform(data);
    EXPECT_EQ(data.Values, (std::vector<double>{1, 2.5, 2.5, 5, 4, 1, 4, 2.5, 2.5, 5}));
    EXPECT_NEAR(CorrelationMatrix(data)[1], 0.5, 1e-15);
}

TEST(PermutationTest, ShufflesKeepEachColumnAndSeedsRepeat) {
    const DataSet data = Read(GeneratedCsv(40, 5));
    const std::vector<double> shuffled = simulation::PermutedColumns(data.Values, 40, 5, 9, 3);
    EXPECT_NE(shuffled, data.Values);
    for (std::size_t j = 0; j < 5; ++j) {
        std::vector<double> before(data.Values.begin() + static_cast<std::ptrdiff_t>(j * 40),
                                   data.Values.begin() + static_cast<std::ptrdiff_t>(j * 40 + 40));
        std::vector<double> after(shuffled.begin() + static_cast<std::ptrdiff_t>(j * 40),
                                  shuffled.begin() + static_cast<std::ptrdiff_t>(j * 40 + 40));
        std::sort(before.begin(), before.end());
        std::sort(after.begin(), after.end());
        EXPECT_EQ(before, after) << "column " << j + 1;
    }
    simulation::SimulationSettings settings;
    settings.Subjects = 40;
    settings.Variables = 5;
    settings.Replications = 60;
    const simulation::SimulationResult one =
        simulation::PermutationParallelAnalysis(data.Values, 40, settings, {nullptr, nullptr, 1});
    const simulation::SimulationResult two =
        simulation::PermutationParallelAnalysis(data.Values, 40, settings, {nullptr, nullptr, 2});
    EXPECT_EQ(one.Percentile, two.Percentile);
    EXPECT_NEAR(std::accumulate(one.Mean.begin(), one.Mean.end(), 0.0), 5.0, 1e-10);
    settings.Seed = 2;
    EXPECT_NE(simulation::PermutationParallelAnalysis(data.Values, 40, settings).Mean, one.Mean);
}

} // namespace
} // namespace tarvodex::data
