// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/prepared_data.h"

#include "analysis/variable_advice.h"
#include "data/correlation.h"
#include "data/raw_columns.h"
#include "engine/entries.h"
#include "engine/number_format.h"
#include "factor/velicer_map.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <set>

namespace tarvodex::analysis {

namespace {

AcceptedEigenvalues Accept(const std::vector<double>& all) {
    AcceptedEigenvalues accepted;
    for (const double value : all) {
        if (value >= engine::kSmallestEigenvalue)
            accepted.Values.push_back(value);
        else
            ++accepted.LeftOut;
    }
    return accepted;
}

std::vector<double> ReducedEigenvalues(const std::vector<double>& matrix, std::size_t p,
                                       const data::Smoothing& smoothing) {
    const auto size = static_cast<Eigen::Index>(p);
    Eigen::MatrixXd reduced = Eigen::Map<const Eigen::MatrixXd>(matrix.data(), size, size);
    data::ReduceToCommonParts(reduced, smoothing.Raised);
    return data::SymmetricMatrixEigenvalues(
        std::vector<double>(reduced.data(), reduced.data() + reduced.size()), p);
}

bool PreparePolychoric(PreparedData& prepared) {
    const data::DataSet& data = prepared.Data;
    prepared.Items = data::CodeOrdinalItems(data.Values, data.StoredRows, data.Names);
    if (!prepared.Items.FailureMessage.empty()) {
        prepared.FailureMessage = prepared.Items.FailureMessage;
        return false;
    }
    data::PolychoricMatrix polychoric = data::PolychoricCorrelations(prepared.Items, data.Names);
    if (!polychoric.FailureMessage.empty()) {
        prepared.FailureMessage = polychoric.FailureMessage;
        return false;
    }
    const std::vector<int>& categories = prepared.Items.Categories;
    prepared.Tetrachoric =
        std::all_of(categories.begin(), categories.end(), [](int k) { return k == 2; });
    prepared.AtBound = polychoric.AtBound;
    const auto p = static_cast<Eigen::Index>(data.Names.size());
    Eigen::MatrixXd matrix = Eigen::Map<const Eigen::MatrixXd>(polychoric.Matrix.data(), p, p);
    prepared.Smoothed = data::SmoothCorrelation(matrix);
    prepared.Matrix.assign(matrix.data(), matrix.data() + matrix.size());
    const std::string name = prepared.Tetrachoric ? "tetrachoric" : "polychoric";
    prepared.Notes.push_back(
        "Correlations: " + name + ", " + std::to_string(data.Names.size()) + " items with " +
        CategoryRange(categories) +
        ", by the two-step estimator (thresholds from each item's proportions, then maximum "
        "likelihood).");
    if (prepared.AtBound > 0)
        prepared.Warnings.push_back(
            std::to_string(prepared.AtBound) +
            (prepared.AtBound == 1 ? " pair of items has" : " pairs of items have") + " a " + name +
            " correlation at the bound \u00b10.9999 (their table's cells lie on a line).");
    if (prepared.Smoothed.Applied)
        prepared.Warnings.push_back("The " + name +
                                    " matrix is not positive definite and was "
                                    "smoothed: " +
                                    DescribeSmoothing(prepared.Smoothed) + ".");
    return true;
}

// The EM estimate's Pearson correlations of every row with a value, in place of the complete
// rows' or the pairwise ones.
bool PrepareFullInformation(PreparedData& prepared) {
    if (prepared.Kind != Correlation::Pearson) {
        prepared.FailureMessage = prepared.Kind == Correlation::Polychoric ? kFullInformationOrdinal
                                                                           : kFullInformationRanks;
        return false;
    }
    const data::DataSet& data = prepared.Data;
    const std::size_t p = data.Names.size();
    prepared.Em = data::EstimateByEm(data.Values, data.StoredRows, p);
    if (!prepared.Em.FailureMessage.empty()) {
        prepared.FailureMessage = prepared.Em.FailureMessage;
        return false;
    }
    if (!prepared.Em.Converged) {
        prepared.FailureMessage = "The EM estimate of the means and covariances did not "
                                  "converge in " +
                                  std::to_string(prepared.Em.Iterations) + " iterations.";
        return false;
    }
    if (const std::string advice = AdviseOnVariables(data).Text; !advice.empty())
        prepared.Notes.push_back(advice + ".");
    prepared.Notes.push_back("Correlations: Pearson, from the maximum likelihood estimate of the "
                             "means and covariances by EM from every row with a value "
                             "(converged in " +
                             std::to_string(prepared.Em.Iterations) + " iterations).");
    if (std::string warning = UncoveredPairsWarning(data); !warning.empty())
        prepared.Warnings.push_back(std::move(warning));
    prepared.Matrix = prepared.Em.Correlation;
    prepared.Full = Accept(data::SymmetricMatrixEigenvalues(prepared.Matrix, p));
    return true;
}

} // namespace

std::string_view CorrelationName(Correlation kind, bool tetrachoric) {
    switch (kind) {
    case Correlation::Spearman:
        return "spearman";
    case Correlation::Polychoric:
        return tetrachoric ? "tetrachoric" : "polychoric";
    case Correlation::Pearson:
        break;
    }
    return "pearson";
}

std::string DescribeSmoothing(const data::Smoothing& smoothing) {
    if (!smoothing.Applied)
        return {};
    const double smallest = smoothing.SmallestBefore;
    return "the smallest eigenvalue was " +
           (std::abs(smallest) < 0.00005 ? engine::FormatShortest(smallest)
                                         : engine::FormatPlain(smallest)) +
           "; " + std::to_string(smoothing.Raised) +
           (smoothing.Raised == 1 ? " eigenvalue was" : " eigenvalues were") + " raised to " +
           engine::FormatPlain(data::kSmoothingFloor) +
           " and the matrix rescaled to unit diagonal (the eigenvalue method)";
}

PreparedData PrepareData(data::DataSet data, Correlation kind) {
    PreparedData prepared;
    prepared.Data = std::move(data);
    prepared.Kind = kind;
    if (!prepared.Data.FailureMessage.empty()) {
        prepared.FailureMessage = prepared.Data.FailureMessage;
        return prepared;
    }
    const std::size_t p = prepared.Data.Names.size();
    prepared.Notes.push_back("Data: " + data::DescribeDataSet(prepared.Data));
    if (prepared.FullInformation()) {
        if (!PrepareFullInformation(prepared))
            return prepared;
    } else if (kind == Correlation::Polychoric) {
        if (!PreparePolychoric(prepared))
            return prepared;
        prepared.Full = Accept(data::SymmetricMatrixEigenvalues(prepared.Matrix, p));
        // With pairwise deletion it may be indefinite, as the polychoric one may: smoothed alike,
        // so that the model criteria's fits can run on it.
        prepared.PearsonMatrix = data::CorrelationMatrix(prepared.Data);
        Eigen::Map<Eigen::MatrixXd> pearson(prepared.PearsonMatrix.data(),
                                            static_cast<Eigen::Index>(p),
                                            static_cast<Eigen::Index>(p));
        Eigen::MatrixXd smoothed = pearson;
        data::SmoothCorrelation(smoothed);
        pearson = smoothed;
    } else {
        if (kind == Correlation::Spearman) {
            data::RankTransform(prepared.Data);
            prepared.Notes.push_back("Spearman's rank correlations.");
        } else if (const std::string advice = AdviseOnVariables(prepared.Data).Text;
                   !advice.empty()) {
            prepared.Notes.push_back(advice + ".");
        }
        data::DataEigenvalues eigenvalues = data::EigenvaluesOf(prepared.Data);
        prepared.Matrix = std::move(eigenvalues.Correlation);
        prepared.Full = {std::move(eigenvalues.Accepted), eigenvalues.LeftOut};
        prepared.Warnings = std::move(eigenvalues.Warnings);
    }
    // Every one: the last are at or below zero as a rule, and count among the variables.
    prepared.Reduced.Values = ReducedEigenvalues(prepared.Matrix, p, prepared.Smoothed);
    const factor::MapResult map = factor::VelicerMap(prepared.Matrix, p);
    prepared.MapSquared = map.SquaredCount;
    prepared.MapFourth = map.FourthCount;
    return prepared;
}

PreparedData PrepareMatrix(std::vector<std::string> names, std::vector<double> matrix,
                           std::size_t subjects, MatrixGiven facts) {
    PreparedData prepared;
    prepared.FromMatrix = true;
    const std::size_t p = names.size();
    prepared.Data.Names = std::move(names);
    prepared.Data.Rows = subjects;
    prepared.Data.Format = "correlation matrix";
    Eigen::Map<Eigen::MatrixXd> given(matrix.data(), static_cast<Eigen::Index>(p),
                                      static_cast<Eigen::Index>(p));
    Eigen::MatrixXd smoothed = given;
    prepared.Smoothed = data::SmoothCorrelation(smoothed);
    prepared.Matrix.assign(smoothed.data(), smoothed.data() + smoothed.size());
    prepared.Notes.push_back("Correlation matrix: " + std::to_string(p) + " variables" +
                             (facts.LowerTriangle ? " (lower triangle)" : "") +
                             ", N = " + std::to_string(subjects) + " (given).");
    if (prepared.Smoothed.Applied)
        prepared.Warnings.push_back("The correlation matrix is not positive definite and was "
                                    "smoothed: " +
                                    DescribeSmoothing(prepared.Smoothed) + ".");
    if (!facts.ForRetention)
        return prepared;
    prepared.Full = Accept(data::SymmetricMatrixEigenvalues(prepared.Matrix, p));
    prepared.Reduced.Values = ReducedEigenvalues(prepared.Matrix, p, prepared.Smoothed);
    const factor::MapResult map = factor::VelicerMap(prepared.Matrix, p);
    prepared.MapSquared = map.SquaredCount;
    prepared.MapFourth = map.FourthCount;
    return prepared;
}

namespace {

// Column `j`'s distinct values (not missing), counted no further than `most` + 1, and whether
// those seen are whole numbers.
struct ColumnValues {
    std::size_t Distinct = 0;
    bool Whole = true;
};

ColumnValues ScanColumn(const data::DataSet& data, std::size_t j, std::size_t most) {
    ColumnValues values;
    std::set<double> distinct;
    const double* column = data.Values.data() + j * data.StoredRows;
    for (std::size_t i = 0; i < data.StoredRows && distinct.size() <= most; ++i) {
        if (std::isnan(column[i]))
            continue;
        distinct.insert(column[i]);
        values.Whole = values.Whole && column[i] == std::floor(column[i]);
    }
    values.Distinct = distinct.size();
    return values;
}

} // namespace

std::vector<int> CategoriesOfEach(const data::DataSet& data) {
    std::vector<int> categories(data.Names.size(), 0);
    if (data.StoredRows == 0) // a correlation matrix: its values are not known
        return categories;
    for (std::size_t j = 0; j < categories.size(); ++j) {
        const ColumnValues values = ScanColumn(data, j, kMostOrdinalValues);
        if (values.Whole && values.Distinct <= kMostOrdinalValues)
            categories[j] = static_cast<int>(values.Distinct);
    }
    return categories;
}

std::vector<int> ItemCategories(const data::DataSet& data) {
    std::vector<int> categories = CategoriesOfEach(data);
    if (categories.empty() ||
        std::find(categories.begin(), categories.end(), 0) != categories.end())
        return {};
    return categories;
}

// Rows are looked at until every pair is seen: a complete row ends it at once.
std::string UncoveredPairsWarning(const data::DataSet& data) {
    const std::size_t p = data.Names.size();
    std::vector<unsigned char> covered(p * p, 0);
    std::size_t pairs = p * (p - 1) / 2;
    std::vector<std::size_t> observed;
    for (std::size_t i = 0; i < data.StoredRows && pairs > 0; ++i) {
        observed.clear();
        for (std::size_t j = 0; j < p; ++j)
            if (!std::isnan(data.Values[j * data.StoredRows + i]))
                observed.push_back(j);
        for (std::size_t a = 0; a < observed.size(); ++a)
            for (std::size_t b = a + 1; b < observed.size(); ++b) {
                unsigned char& seen = covered[observed[a] * p + observed[b]];
                pairs -= seen == 0 ? 1 : 0;
                seen = 1;
            }
    }
    if (pairs == 0)
        return {};
    for (std::size_t a = 0; a < p; ++a)
        for (std::size_t b = a + 1; b < p; ++b)
            if (covered[a * p + b] == 0)
                return (pairs == 1
                            ? std::string()
                            : engine::WithThousands(pairs) + " pairs of variables, the first ") +
                       data::Quoted(data.Names[a]) + " and " + data::Quoted(data.Names[b]) +
                       (pairs == 1 ? " have" : ", have") +
                       " no row with both values: the EM estimate of their correlation rests "
                       "on the other variables alone, which do not determine it, so read it and "
                       "what depends on it with caution.";
    return {};
}

} // namespace tarvodex::analysis
