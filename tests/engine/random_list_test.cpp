// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/random_list.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace tarvodex::engine {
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

const std::vector<double> kMeans = {1.3108, 1.2264, 1.1601};
const std::vector<double> kPercentile = {1.4012, 1.2905, 1.2157};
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
        ShapeCase{"LeadingRowIndexSkipped", "indexed.txt", {}, {1.3108, 1.2264, 1.1601}, 2},
        // Names with blanks in tables separated by tabs, by commas, and aligned with blanks.
        ShapeCase{"TabsSeparateNamesWithBlanks",
                  "tab_multiword_header.tsv",
                  {false, "95th percentile"},
                  kPercentile,
                  4},
        ShapeCase{"TabsByNumber", "tab_multiword_header.tsv", {false, "3"}, kMeans, 3},
        ShapeCase{"CommasSeparateNamesWithBlanks",
                  "csv_multiword_header.csv",
                  {false, "Prcntyle"},
                  kPercentile,
                  4},
        ShapeCase{"TwoColumnsWithTabs", "tab_two_columns.tsv", {}, kPercentile, 2},
        // The SPSS script's output: title lines and settings above an aligned header.
        ShapeCase{
            "SpssMatrixOutput", "spss_matrix_output.txt", {false, "prcntyle"}, kPercentile, 4},
        ShapeCase{"SpssMatrixOutputNamesWithBlanks",
                  "spss_matrix_output.txt",
                  {false, "Raw Data"},
                  {2.945, 1.778, 1.396},
                  2},
        // Excel's "CSV UTF-8" starts with a byte-order mark: the first value must not be lost.
        ShapeCase{"ByteOrderMarkSkipped", "byte_order_mark.txt", {}, kPercentile, 0},
        // "  Raw Data Pctile" over three columns: the names stand over columns 2 and 3.
        ShapeCase{"HeaderMatchedByPosition",
                  "header_words_by_accident.txt",
                  {false, "Pctile"},
                  {1.362, 1.275, 1.198},
                  3},
        ShapeCase{"RDataFrameWithRowNames", "r_data_frame.txt", {false, "Centile"}, kPercentile, 3},
        ShapeCase{"RNamedVector",
                  "r_named_vector.txt",
                  {},
                  {1.4012, 1.2905, 1.2157, 1.1523, 1.0961, 1.05, 1.01},
                  0},
        ShapeCase{"RMatrixPrint", "r_matrix.txt", {false, "2"}, kPercentile, 2},
        ShapeCase{"RMatrixPrintByName", "r_matrix.txt", {false, "[,1]"}, kMeans, 1},
        ShapeCase{"WrappedList",
                  "wrapped_list.txt",
                  {},
                  {1.4012, 1.2905, 1.2157, 1.1523, 1.0961, 1.05, 1.01, 0.93, 0.89},
                  0}),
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
                               "be a decimal comma or a separator.";

INSTANTIATE_TEST_SUITE_P(
    Inputs, RandomListFailureTest,
    testing::Values(
        FailureCase{"Empty", "", {}, "No random eigenvalues were found."},
        FailureCase{"OnlyBlankLines", "\n  \r\n\t\n", {}, "No random eigenvalues were found."},
        FailureCase{"OnlySeparators", ";\n , ;\n", {}, "No random eigenvalues were found."},
        // Text with no number in it is reported at its first line, not taken for a header.
        FailureCase{"HeaderOnly", "Means\n", {}, "Line 1: \"Means\" is not a number."},
        FailureCase{"PastedProse",
                    "Parallel analysis suggests\nthat 2 factors\n",
                    {},
                    "Line 1: \"Parallel\" is not a number."},
        FailureCase{
            "WordBetweenNumbers", "1.2\nabc\n1.1\n", {}, "Line 2: \"abc\" is not a number."},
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
                    "1.3 1.4\n1.5\n",
                    {},
                    "Line 2: 1 number, but line 1 has 2: every row of a table needs as many."},
        FailureCase{"HeaderDoesNotFit",
                    "Raw Data Means\n1.3 1.4\n1.2 1.3\n",
                    {},
                    "Line 1: the header's names cannot be matched to the columns of numbers under "
                    "it, and the table has 2 columns of numbers: column 1 and column 2. Choose the "
                    "column to read by its number."},
        FailureCase{"UnmatchedHeaderByName",
                    "Raw Data Means\n1.3 1.4\n1.2 1.3\n",
                    {false, "Means"},
                    "Line 1: the header's names cannot be matched to the 2 columns of numbers "
                    "under it. Choose the column by number, from 1 to 2."},
        FailureCase{"NoSuchColumnNumber",
                    "A B\n1.4 1.5\n1.3 1.4\n",
                    {false, "3"},
                    "There is no column 3: the table has 2 columns."},
        FailureCase{"NoSuchColumnName",
                    "A B\n1.4 1.5\n1.3 1.4\n",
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
    EXPECT_EQ(ReadRandomList("1.4 1.9\n1.3 1.8\n").FailureMessage,
              "The table has 2 columns of numbers: column 1 and column 2. Choose the column to "
              "read.");
}

TEST(RandomListTest, NamesWithBlanksBelongToTheirColumns) {
    const RandomListReading tabs = ReadRandomList(Fixture("tab_multiword_header.tsv"));
    EXPECT_EQ(tabs.ColumnNames,
              (std::vector<std::string>{"Root", "Raw Data", "Means", "95th percentile"}));
    EXPECT_EQ(tabs.FailureMessage,
              "The table has 3 columns of numbers: 2 \"Raw Data\", 3 \"Means\" "
              "and 4 \"95th percentile\". Choose the column to read.");
    EXPECT_EQ(ReadRandomList(Fixture("spss_matrix_output.txt")).ColumnNames,
              (std::vector<std::string>{"Root", "Raw Data", "Means", "Prcntyle"}));
    EXPECT_EQ(ReadRandomList(Fixture("header_words_by_accident.txt")).ColumnNames,
              (std::vector<std::string>{"", "Raw Data", "Pctile"}));
    EXPECT_EQ(ReadRandomList(Fixture("r_data_frame.txt")).ColumnNames,
              (std::vector<std::string>{"Eigenvalues", "Means", "Centile"}));
}

TEST(RandomListTest, SaysWhenWrappedNumbersAreReadAsOneList) {
    EXPECT_EQ(ReadRandomList(Fixture("wrapped_list.txt")).Note,
              "Read as one list of 9 numbers, row by row: the 3 lines have no header and the "
              "numbers never increase.");
    EXPECT_EQ(ReadRandomList(Fixture("one_per_line.txt")).Note, "");
}

TEST(RandomListTest, CommasSeparateWhereTheTextWritesDecimalPeriods) {
    EXPECT_EQ(ReadRandomList("1.31,1.22,1,0.9\n").Values,
              (std::vector<double>{1.31, 1.22, 1, 0.9}));
    EXPECT_EQ(ReadRandomList("1.31,1.22,1.15\n").Values, (std::vector<double>{1.31, 1.22, 1.15}));
    EXPECT_EQ(ReadRandomList("1,25\n", {true, ""}).Values, (std::vector<double>{1.25}));
}

} // namespace
} // namespace tarvodex::engine
