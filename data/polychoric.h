// SPDX-License-Identifier: GPL-3.0-or-later
// Polychoric correlations of ordinal items (tetrachoric where both items have two categories), by
// Olsson's two-step estimator (Psychometrika, 1979): each item's thresholds from its marginal
// proportions, τᵢ = Φ⁻¹(share of rows in categories up to i), then ρ by maximum likelihood of the
// bivariate normal cell probabilities with the thresholds held fixed. The likelihood is maximised
// by Newton steps where it curves downward (else Fisher scoring), halved where they overshoot,
// from the correlation of the category numbers.
// Rules where the literature leaves a choice:
// - Empty cells add nothing to the likelihood (no continuity correction), as R's polycor.
// - ρ is bounded to ±0.9999; a pair whose estimate reaches the bound (a table whose cells lie on a
//   line, such as a 2 × 2 table with an empty cell) is counted, and the matrix is smoothed if it is
//   then not positive definite.
// - With every row complete, the thresholds are the items' own; with pairwise deletion, each pair's
//   thresholds come from the rows the two items share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tarvodex::data {

// More categories than this and an item is not treated as ordinal.
inline constexpr int kMostCategories = 10;
inline constexpr double kLargestPolychoric = 0.9999;

// Items coded by category, 0 … K − 1 in the order of their values; −1 where a value is missing.
struct OrdinalItems {
    std::size_t Rows = 0;
    std::vector<std::int8_t> Codes;       // column after column, Rows each
    std::vector<int> Categories;          // K of each item (the distinct values it takes)
    std::vector<std::vector<double>> Cut; // each item's thresholds τ₁ … τ_{K−1}, all rows
    bool Complete = true;                 // no missing value anywhere
    std::string FailureMessage;           // an item with more than kMostCategories values
};

// Codes `columns` (column after column, `rows` values each, NaN missing); `names` name the item in
// the message for one with too many categories.
OrdinalItems CodeOrdinalItems(const std::vector<double>& columns, std::size_t rows,
                              const std::vector<std::string>& names);

// Each item's thresholds from its own marginal counts (the two-step estimator's first step).
void SetThresholds(OrdinalItems& items);

// The thresholds τ₁ … τ_{K−1} of the counts of K categories: Φ⁻¹ of the cumulative shares.
std::vector<double> ThresholdsFromCounts(const std::vector<double>& counts);

// The maximum-likelihood ρ of a K₁ × K₂ table of counts (row after row) with the given thresholds.
double PolychoricFromTable(const std::vector<double>& table, const std::vector<double>& rowCut,
                           const std::vector<double>& columnCut);

struct PolychoricMatrix {
    std::vector<double> Matrix; // p × p, column after column, 1 on the diagonal
    std::size_t AtBound = 0;    // pairs whose estimate reached ±kLargestPolychoric
    std::string FailureMessage; // a pair with no rows in common, or an item constant in them
};

// The polychoric matrix of `items`. Reuses the items' thresholds where every row is complete, so
// that permuted codes (which keep each item's counts) need no new first step.
PolychoricMatrix PolychoricCorrelations(const OrdinalItems& items,
                                        const std::vector<std::string>& names = {});

} // namespace tarvodex::data
