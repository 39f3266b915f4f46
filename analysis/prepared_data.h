// SPDX-License-Identifier: GPL-3.0-or-later
// A data set made ready for the retention analysis: its correlation matrix of the kind chosen
// (Pearson, Spearman's ranks, or polychoric for ordinal items, smoothed where it is not positive
// definite), the eigenvalues of the full and of the reduced matrix, Velicer's MAP counts, and
// every note and warning about it. Both front ends read a file, choose its variables and then
// prepare it here, once.
#pragma once

#include "data/data_set.h"
#include "data/em_covariance.h"
#include "data/polychoric.h"
#include "data/smoothing.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tarvodex::analysis {

enum class Correlation { Pearson, Spearman, Polychoric };

// "pearson", "spearman", "polychoric" or, with every item binary, "tetrachoric".
std::string_view CorrelationName(Correlation kind, bool tetrachoric = false);

// Eigenvalues as the interval rules take them: those below the smallest they accept are left out
// and counted.
struct AcceptedEigenvalues {
    std::vector<double> Values; // non-increasing
    std::size_t LeftOut = 0;
};

struct PreparedData {
    data::DataSet Data; // ranked for Spearman's correlations
    Correlation Kind = Correlation::Pearson;
    bool Tetrachoric = false;   // polychoric, and every item has two categories
    data::OrdinalItems Items;   // the polychoric correlations' items
    std::vector<double> Matrix; // p × p, column after column; smoothed where that was needed
    // For polychoric correlations, the items' Pearson correlations as well: the criteria on fitted
    // factor models run on them (see ModelMatrix).
    std::vector<double> PearsonMatrix;
    data::Smoothing Smoothed;
    std::size_t AtBound = 0;  // polychoric pairs whose estimate reached the bound
    AcceptedEigenvalues Full; // the correlation matrix's: principal components
    // With squared multiple correlations on the diagonal: all p, those at or below zero included
    // (they get no interval), so LeftOut is 0.
    AcceptedEigenvalues Reduced;
    std::size_t MapSquared = 0;
    std::size_t MapFourth = 0;
    // With full-information ML: the EM estimate of the means and covariances, whose correlations
    // are Matrix.
    data::EmEstimate Em;
    std::vector<std::string> Notes;    // what was read and how, for the user
    std::vector<std::string> Warnings; // what may make the numbers doubtful
    std::string FailureMessage;        // then nothing above but Data is to be used

    std::size_t Variables() const { return Data.Names.size(); }
    // The matrix NEST, Hull and the sequential χ² test fit their models to. Their references are
    // normal theory (Wishart draws, the ML χ²), and a polychoric matrix varies far more from sample
    // to sample than that: in the accuracy study (bench/accuracy) they over-extracted on
    // polychoric and tetrachoric matrices and were as right as on continuous data with the same
    // items' Pearson correlations. So for ordinal items they take the Pearson matrix.
    const std::vector<double>& ModelMatrix() const {
        return PearsonMatrix.empty() ? Matrix : PearsonMatrix;
    }
    // Given as a correlation matrix with its N: no rows behind it.
    bool FromMatrix = false;
    // Whether whole rows are there to shuffle or resample (not with pairwise deletion or
    // full-information ML, not from a correlation matrix).
    bool Resamplable() const { return !Data.KeepsIncompleteRows() && !FromMatrix; }
    bool FullInformation() const { return Data.FullInformation; }
};

// With full-information ML (Data.FullInformation) the matrix is the EM estimate's correlations,
// of Pearson's kind only: ranks and ordinal items are refused with what to choose instead.
PreparedData PrepareData(data::DataSet data, Correlation kind);

// The pairs of variables that no row has both values of, as a warning, or an empty text: EM
// estimates their covariance from the other variables alone, which the data do not determine.
std::string UncoveredPairsWarning(const data::DataSet& data);

inline constexpr const char* kFullInformationOrdinal =
    "Full-information maximum likelihood is for continuous variables: it models the values "
    "themselves as normal. For ordinal items with missing values choose polychoric correlations "
    "with pairwise deletion (each correlation from the rows its two items share), or listwise "
    "deletion.";
inline constexpr const char* kFullInformationRanks =
    "Full-information maximum likelihood models the values themselves, not their ranks: choose "
    "Pearson correlations with it, or Spearman's with pairwise or listwise deletion.";

// What is known of a given correlation matrix besides its values, and what it is for.
struct MatrixGiven {
    bool LowerTriangle = false; // written as a lower triangle: the note says so
    // The retention analysis's eigenvalues, reduced eigenvalues and MAP counts; a factor fit
    // needs none of them, and MAP alone takes seconds for a few hundred variables.
    bool ForRetention = true;
};

// A correlation matrix (p × p, column after column) of `subjects` subjects, given as it is:
// smoothed (and said so) when it is not positive definite; eigenvalues, reduced eigenvalues and
// the MAP test as for data. Only what needs no rows can run on it.
PreparedData PrepareMatrix(std::vector<std::string> names, std::vector<double> matrix,
                           std::size_t subjects, MatrixGiven facts = {});

// At most this many whole-number values, and the variable looks like a rating-scale item.
inline constexpr std::size_t kMostOrdinalValues = 7;

// Each variable's number of distinct values when it holds whole numbers with at most 7 of them
// (a rating-scale item), else 0.
std::vector<int> CategoriesOfEach(const data::DataSet& data);
// Each variable's number of distinct values when every variable is such an item, else none.
std::vector<int> ItemCategories(const data::DataSet& data);

// "the smallest eigenvalue was −0.0123; 2 eigenvalues were raised to 0.0001 and the matrix
// rescaled to unit diagonal", or an empty text when no smoothing was needed.
std::string DescribeSmoothing(const data::Smoothing& smoothing);

} // namespace tarvodex::analysis
