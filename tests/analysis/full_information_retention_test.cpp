// SPDX-License-Identifier: GPL-3.0-or-later
// The retention analysis of data read for full-information ML: its matrix is the EM estimate's
// correlations (lavaan's lavCor(missing = "ml") on the same fixture), N the rows with any value,
// ranks and ordinal items refused with what to choose instead, and what needs whole rows
// (comparison data, the bootstrap, factor scores) saying why it did not run.
#include "analysis/factor_scores_export.h"
#include "analysis/full_information_report.h"
#include "analysis/model_criteria.h"
#include "analysis/solution_intervals.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace tarvodex::analysis {
namespace {

PreparedData PreparedFullInformation(const std::string& file, Correlation kind) {
    data::DataOptions options;
    options.Missing = data::MissingData::FullInformation;
    return PrepareData(
        data::ReadDataFile(std::string(TARVODEX_FIXTURES_DIR) + "/data/" + file, options), kind);
}

TEST(FullInformationRetention, TheMatrixIsTheEmEstimatesWithEveryRowWithAValue) {
    const PreparedData data =
        PreparedFullInformation("missing_at_random.csv", Correlation::Pearson);
    ASSERT_EQ(data.FailureMessage, "");
    EXPECT_TRUE(data.FullInformation());
    EXPECT_FALSE(data.Resamplable());
    EXPECT_EQ(data.Data.Rows, 300u);
    EXPECT_EQ(data.Em.Iterations, 28);
    EXPECT_EQ(data.Matrix, data.Em.Correlation);
    EXPECT_EQ(data.Notes,
              (std::vector<std::string>{
                  "Data: 300 rows of 9 variables (comma-separated); full-information maximum "
                  "likelihood: N is the rows with any value; 178 rows with missing values kept.",
                  "Correlations: Pearson, from the maximum likelihood estimate of the means and "
                  "covariances by EM from every row with a value (converged in 28 iterations)."}));
    // lavaan 0.6-14: eigen(cov2cor(lavInspect(lavCor(d, missing = "ml", output = "fit"),
    // "sampstat.h1")$cov))$values; lavaan stops its own EM sooner, hence 1e-5.
    const std::vector<double> lavaan{2.6899277999, 1.4919644796, 1.1905047590,
                                     0.8072595994, 0.7485134166, 0.6716826812,
                                     0.5848188335, 0.4583801655, 0.3569482653};
    ASSERT_EQ(data.Full.Values.size(), lavaan.size());
    for (std::size_t i = 0; i < lavaan.size(); ++i)
        EXPECT_NEAR(data.Full.Values[i], lavaan[i], 1e-5) << "eigenvalue " << i + 1;
    // The window's full-information fit reuses this estimate: the command line's numbers.
    data::DataOptions options;
    options.Missing = data::MissingData::FullInformation;
    const FullInformationData again = EstimateFullInformation(data::ReadDataFile(
        std::string(TARVODEX_FIXTURES_DIR) + "/data/missing_at_random.csv", options));
    const FullInformationData reused = FullInformationOf(data);
    EXPECT_EQ(reused.Em.Covariance, again.Em.Covariance);
    EXPECT_EQ(reused.Note, again.Note);
    EXPECT_EQ(reused.Patterns.size(), again.Patterns.size());
}

// Two variables that no row has both of: EM gives their correlation from the others, which the
// data do not determine, and the warning says so; a complete row covers every pair.
TEST(FullInformationRetention, WarnsOfPairsNoRowHasBothOf) {
    const struct {
        const char* Csv;
        const char* Warning;
    } cases[] = {
        {"a,b,c\n1,,3\n2,,1\n3,,2\n,4,5\n,6,1\n,5,2\n,7,9\n",
         "\u201ca\u201d and \u201cb\u201d have no row with both values: the EM estimate of their "
         "correlation rests on the other variables alone, which do not determine it, so read it "
         "and what depends on it with caution."},
        {"a,b,c,d\n1,,3,\n2,,1,\n3,,2,\n,4,5,1\n,6,1,3\n,5,2,2\n,7,9,4\n",
         "2 pairs of variables, the first \u201ca\u201d and \u201cb\u201d, have no row with both "
         "values: the EM estimate of their correlation rests on the other variables alone, which "
         "do not determine it, so read it and what depends on it with caution."},
        {"a,b,c\n1,,3\n2,,1\n3,5,2\n,4,5\n,6,1\n", ""},
    };
    data::DataOptions options;
    options.Missing = data::MissingData::FullInformation;
    for (const auto& c : cases) {
        std::istringstream in(c.Csv);
        const data::DataSet data = data::ReadDelimitedData(in, options);
        ASSERT_EQ(data.FailureMessage, "") << c.Csv;
        EXPECT_EQ(UncoveredPairsWarning(data), c.Warning) << c.Csv;
    }
}

TEST(FullInformationRetention, RefusesRanksAndOrdinalItemsSayingWhatToChoose) {
    const struct {
        const char* File;
        Correlation Kind;
        const char* Message;
    } cases[] = {
        {"ordinal.csv", Correlation::Polychoric, kFullInformationOrdinal},
        {"missing_at_random.csv", Correlation::Spearman, kFullInformationRanks},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PreparedFullInformation(c.File, c.Kind).FailureMessage, c.Message) << c.File;
}

TEST(FullInformationRetention, WhatNeedsWholeRowsSaysWhy) {
    const PreparedData data =
        PreparedFullInformation("missing_at_random.csv", Correlation::Pearson);
    ASSERT_EQ(data.FailureMessage, "");
    ModelCriteriaChoice choice;
    choice.ComparisonData = true;
    const ModelCriteriaResult criteria = RunModelCriteria(&data, choice, {}, 3);
    EXPECT_EQ(criteria.ComparisonData.Unavailable,
              "needs whole rows (not full-information maximum likelihood)");
    EXPECT_FALSE(criteria.ComparisonData.Count.has_value());
    EXPECT_EQ(SolutionBootstrapRefusal(data),
              "The bootstrap resamples whole rows: with full-information maximum likelihood "
              "there are none to resample (each resample would need its own EM estimate and "
              "fit). Choose listwise deletion for bootstrap intervals.");
    EXPECT_EQ(ItemCovariances(data), std::nullopt);
    factor::RotationSettings rotation;
    const SolutionReport report = SolveFullInformationReport(
        data.Data.Names, FullInformationOf(data), 2, rotation, factor::kDefaultLoadingCut);
    EXPECT_EQ(ExportFactorScores(data, report, factor::ScoreMethod::Regression).FailureMessage,
              "Factor scores are not computed from a full-information fit: its rows with missing "
              "values would need scores of their own from the items they have. Choose listwise "
              "deletion to save scores of the complete rows.");
}

} // namespace
} // namespace tarvodex::analysis
