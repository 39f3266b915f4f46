// SPDX-License-Identifier: GPL-3.0-or-later
// Pairwise deletion: each correlation from the rows its two variables share, N the fewest such
// rows, and a warning when the matrix so assembled is not positive semi-definite.
#include "data/correlation.h"
#include "data/data_set.h"

#include <gtest/gtest.h>
#include <sstream>

namespace tarvodex::data {
namespace {

DataSet ReadPairwise(const std::string& text) {
    std::istringstream in(text);
    DataOptions options;
    options.Missing = MissingData::Pairwise;
    return ReadDelimitedData(in, options);
}

// x and y agree perfectly in rows 1–4, y and z in rows 5–8, and x and z disagree perfectly in
// rows 9–12: correlations 1, 1 and −1, which no data set can have together. The matrix's
// eigenvalues are 2, 2 and −1.
const char* const kContradiction = "x,y,z\n1,1,\n2,2,\n3,3,\n4,4,\n"
                                   ",1,1\n,2,2\n,3,3\n,4,4\n"
                                   "1,,4\n2,,3\n3,,2\n4,,1\n";

TEST(MissingDataTest, PairwiseCorrelationsFromSharedRowsWarnWhenIndefinite) {
    const DataSet data = ReadPairwise(kContradiction);
    ASSERT_EQ(data.FailureMessage, "");
    EXPECT_EQ(data.Rows, 4u);
    EXPECT_EQ(data.RowsDropped, 12u);
    EXPECT_EQ(DescribeDataSet(data),
              "4 rows of 3 variables (comma-separated); pairwise deletion: N is the fewest rows "
              "two variables share; 12 rows with missing values kept.");
    const DataEigenvalues eigenvalues = EigenvaluesOf(data);
    ASSERT_EQ(eigenvalues.Accepted.size(), 2u);
    EXPECT_NEAR(eigenvalues.Accepted[0], 2.0, 1e-12);
    EXPECT_NEAR(eigenvalues.Accepted[1], 2.0, 1e-12);
    EXPECT_EQ(eigenvalues.LeftOut, 1u);
    EXPECT_EQ(eigenvalues.Warnings,
              (std::vector<std::string>{
                  "The pairwise correlation matrix is not positive semi-definite: its smallest "
                  "eigenvalue is -1.0000, because its correlations come from different rows. Its "
                  "eigenvalues are not those of any data set; listwise deletion avoids this."}));

    // Listwise deletion finds no complete row at all.
    std::istringstream in(kContradiction);
    EXPECT_EQ(ReadDelimitedData(in, {}).FailureMessage,
              "There are 0 complete rows: at least 4 are needed.");
}

// A missing value in one variable costs only the pairs with that variable; with none missing,
// pairwise and listwise agree to the last bit.
TEST(MissingDataTest, PairwiseUsesEveryRowAPairHas) {
    const std::string complete = "a,b,c\n6,2,3\n2,1,5\n3,4,4\n4,3,1\n5,6,2\n1,5,6\n";
    std::istringstream in(complete);
    const std::vector<double> listwise = CorrelationMatrix(ReadDelimitedData(in, {}));
    const std::vector<double> pairwise = CorrelationMatrix(ReadPairwise(complete));
    for (std::size_t i = 0; i < 9; ++i)
        EXPECT_NEAR(pairwise[i], listwise[i], 1e-15);

    const DataSet gap = ReadPairwise("a,b,c\n6,2,3\n2,1,5\n3,4,\n4,3,1\n5,6,2\n1,5,6\n");
    ASSERT_EQ(gap.FailureMessage, "");
    EXPECT_EQ(gap.Rows, 5u);
    const std::vector<double> matrix = CorrelationMatrix(gap);
    EXPECT_NEAR(matrix[1], listwise[1], 1e-15); // a with b: all six rows
    EXPECT_NE(matrix[2], listwise[2]);          // a with c: five
    EXPECT_TRUE(EigenvaluesOf(gap).Warnings.empty());
}

// Full-information ML keeps every row, as pairwise deletion does, but N is the rows with any
// value: a row without one is no part of it, and four such rows at least are needed.
TEST(MissingDataTest, FullInformationCountsTheRowsWithAnyValue) {
    DataOptions options;
    options.Missing = MissingData::FullInformation;
    std::istringstream in("x,y\n1,2\n,3\n4,\n,\n5,6\n7,9\n");
    const DataSet data = ReadDelimitedData(in, options);
    ASSERT_EQ(data.FailureMessage, "");
    EXPECT_TRUE(data.FullInformation);
    EXPECT_FALSE(data.Pairwise);
    EXPECT_EQ(data.Rows, 5u);
    EXPECT_EQ(data.StoredRows, 6u);
    EXPECT_EQ(data.RowsDropped, 3u);
    EXPECT_TRUE(data.DroppedRows.empty());
    EXPECT_EQ(DescribeDataSet(data),
              "5 rows of 2 variables (comma-separated); full-information maximum likelihood: N "
              "is the rows with any value; 2 rows with missing values kept; 1 row without any "
              "value left out.");
    std::istringstream few("x,y\n1,\n,2\n3,\n,\n");
    EXPECT_EQ(ReadDelimitedData(few, options).FailureMessage,
              "There are 3 rows with any value: at least 4 are needed.");
}

// A reading cancelled from another thread stops and returns nothing but the message.
TEST(MissingDataTest, ACancelledReadingStops) {
    const std::atomic<bool> cancel{true};
    DataOptions options;
    options.Cancel = &cancel;
    std::istringstream in("a,b\n1,2\n3,4\n5,6\n7,9\n");
    const DataSet data = ReadDelimitedData(in, options);
    EXPECT_EQ(data.FailureMessage, kReadingCancelled);
    EXPECT_TRUE(data.Values.empty());
}

// Values near the largest double would overflow the sums; correlations do not depend on scale.
TEST(MissingDataTest, HugeValuesGiveTheCorrelationsOfSmallOnes) {
    const std::string huge = "a,b\n1e308,1\n-1e308,2\n5e307,4\n-5e307,3\n";
    const std::string small = "a,b\n1,1\n-1,2\n0.5,4\n-0.5,3\n";
    std::istringstream hugeIn(huge);
    std::istringstream smallIn(small);
    const double expected = CorrelationMatrix(ReadDelimitedData(smallIn, {}))[1];
    EXPECT_NEAR(CorrelationMatrix(ReadDelimitedData(hugeIn, {}))[1], expected, 1e-15);
    EXPECT_NEAR(CorrelationMatrix(ReadPairwise(huge))[1], expected, 1e-15);
}

} // namespace
} // namespace tarvodex::data
