// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/random_list.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace tarvodex {
namespace {

std::string Fixture(const std::string& name) {
    std::ifstream file(std::string(TARVODEX_FIXTURES_DIR) + "/random/" + name, std::ios::binary);
    EXPECT_TRUE(file) << name;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

struct ShapeCase {
    const char* name;
    std::string fixture;
    RandomListOptions options;
    std::vector<double> values;
    std::size_t column;
};

class RandomListShapeTest : public testing::TestWithParam<ShapeCase> {};

TEST_P(RandomListShapeTest, ReadsTheValuesInOrder) {
    const ShapeCase& c = GetParam();
    const RandomListReading reading = ReadRandomList(Fixture(c.fixture), c.options);
    EXPECT_EQ(reading.FailureMessage, "");
    EXPECT_EQ(reading.Values, c.values);
    EXPECT_EQ(reading.Column, c.column);
}

const std::vector<double> kFirstSix = {1.3108, 1.2264, 1.1601, 1.1021, 1.0497, 1.0002};

INSTANTIATE_TEST_SUITE_P(
    Fixtures, RandomListShapeTest,
    testing::Values(
        ShapeCase{"OnePerLine",
                  "one_per_line.txt",
                  {},
                  {1.3108, 1.2264, 1.1601, 1.1021, 1.0497, 1.0002, 0.9531, 0.9071, 0.8612},
                  0},
        ShapeCase{"OneLineWithEverySeparator", "one_line.txt", {}, kFirstSix, 0},
        ShapeCase{"RVectorPrint",
                  "r_vector.txt",
                  {},
                  {1.3108, 1.2264, 1.1601, 1.1021, 1.0497, 1.0002, 0.9531, 0.9071, 0.8612, 0.8170,
                   0.7713, 0.7258, 0.6796, 0.6290, 0.5747},
                  0},
        ShapeCase{"TableByName",
                  "pa_table.txt",
                  {false, "means"},
                  {1.3108, 1.2264, 1.1601, 1.1021, 1.0497},
                  3},
        ShapeCase{"TableByNumber",
                  "pa_table.txt",
                  {false, "4"},
                  {1.4012, 1.2905, 1.2157, 1.1523, 1.0961},
                  4},
        // R's write.csv: quoted row names under an empty header name, then the one value column.
        ShapeCase{"RWriteCsv", "r_write_csv.csv", {}, {1.3108, 1.2264, 1.1601}, 2},
        ShapeCase{
            "SignsAndExponents", "signs_exponents.txt", {}, {1.3108, 1.2264, 0.9531, -0.0025}, 0},
        ShapeCase{"DecimalCommaTable",
                  "decimal_comma.csv",
                  {true, "Perzentil"},
                  {1.4012, 1.2905, 1.2157},
                  3},
        ShapeCase{"LeadingRowIndexSkipped", "indexed.txt", {}, {1.3108, 1.2264, 1.1601}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

struct FailureCase {
    const char* name;
    std::string text;
    RandomListOptions options;
    std::string message;
};

class RandomListFailureTest : public testing::TestWithParam<FailureCase> {};

TEST_P(RandomListFailureTest, NamesTheLineAndWhatWasFound) {
    const FailureCase& c = GetParam();
    const RandomListReading reading = ReadRandomList(c.text, c.options);
    EXPECT_EQ(reading.FailureMessage, c.message);
    EXPECT_TRUE(reading.Values.empty());
}

const std::string kAmbiguous = " is ambiguous: the text has no decimal periods, so the comma may "
                               "be a decimal comma or a separator. Choose decimal commas, or "
                               "separate the numbers with blanks.";

INSTANTIATE_TEST_SUITE_P(
    Inputs, RandomListFailureTest,
    testing::Values(
        FailureCase{"Empty", "", {}, "No random eigenvalues were found."},
        FailureCase{"OnlyBlankLines", "\n  \r\n\t\n", {}, "No random eigenvalues were found."},
        FailureCase{"OnlySeparators", ";\n , ;\n", {}, "No random eigenvalues were found."},
        FailureCase{"HeaderOnly", "Means\n", {}, "No random eigenvalues were found."},
        FailureCase{"CommaBetweenDigits", "2\n1,25\n", {}, "Line 2: \"1,25\"" + kAmbiguous},
        FailureCase{"CommaListOfIntegers", "3,2,1\n", {}, "Line 1: \"3,2,1\"" + kAmbiguous},
        FailureCase{
            "WordAfterTheFirstLine", "1.2\n1.1\nNA\n", {}, "Line 3: \"NA\" is not a number."},
        FailureCase{"WordInAnRVector", "[1] 1.2 NaN\n", {}, "Line 1: \"NaN\" is not a number."},
        FailureCase{"Infinity", "1.2\ninf\n", {}, "Line 2: \"inf\" is not a number."},
        FailureCase{"PeriodWithDecimalCommas",
                    "1,2\n1.1\n",
                    {true, ""},
                    "Line 2: \"1.1\" is not a number."},
        FailureCase{"TooLarge", "1.5\n1e999\n", {}, "Line 2: \"1e999\" is out of range."},
        FailureCase{
            "UnclosedQuote", "\"Means\n1.2\n", {}, "Line 1: a quotation mark is not closed."},
        FailureCase{"RaggedRows",
                    "1.5 1.4\n1.3\n",
                    {},
                    "Line 2: 1 number, but line 1 has 2: every row of a table needs as many."},
        FailureCase{"HeaderDoesNotFit",
                    "Raw Data Means\n2.9 1.3\n",
                    {},
                    "Line 1: the header names 3 columns, but the rows have 2 numbers."},
        FailureCase{"NoSuchColumnNumber",
                    "A B\n1.5 1.4\n",
                    {false, "3"},
                    "There is no column 3: the table has 2 columns."},
        FailureCase{"NoSuchColumnName",
                    "A B\n1.5 1.4\n",
                    {false, "Pctile"},
                    "There is no column named \"Pctile\": the columns are 1 \"A\" and 2 \"B\"."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RandomListTest, ATableWithSeveralColumnsAsksWhichToRead) {
    const RandomListReading reading = ReadRandomList(Fixture("pa_table.txt"));
    EXPECT_TRUE(reading.NeedsColumnChoice);
    EXPECT_EQ(reading.FailureMessage, "The table has 3 columns of numbers: 2 \"Raw\", 3 \"Means\" "
                                      "and 4 \"Pctile\". Choose the column to read.");
    EXPECT_EQ(reading.ColumnNames, (std::vector<std::string>{"Root", "Raw", "Means", "Pctile"}));
    EXPECT_TRUE(reading.Values.empty());

    // Without a header and without a row index every column is a candidate.
    EXPECT_EQ(ReadRandomList("2.1 1.9\n1.4 1.3\n").FailureMessage,
              "The table has 2 columns of numbers: column 1 and column 2. Choose the column to "
              "read.");
}

TEST(RandomListTest, CommasSeparateWhereTheTextWritesDecimalPeriods) {
    EXPECT_EQ(ReadRandomList("1.31,1.22,1,0.9\n").Values,
              (std::vector<double>{1.31, 1.22, 1, 0.9}));
    EXPECT_EQ(ReadRandomList("1.31,1.22,1.15\n").Values, (std::vector<double>{1.31, 1.22, 1.15}));
    EXPECT_EQ(ReadRandomList("1,25\n", {true, ""}).Values, (std::vector<double>{1.25}));
}

} // namespace
} // namespace tarvodex
