// SPDX-License-Identifier: GPL-3.0-or-later
// The Pearson correlation matrix of a data set's variables and its eigenvalues.
#pragma once

#include "data/data_set.h"

#include <string>
#include <vector>

namespace tarvodex::data {

// p × p, column after column. With pairwise deletion each correlation comes from the rows its two
// variables share, with their own means and deviations (R's use = "pairwise.complete.obs").
std::vector<double> CorrelationMatrix(const DataSet& data);

// Each variable replaced by its ranks (ties get the mean of their ranks), so that the Pearson
// correlation of the result is Spearman's. With pairwise deletion the ranks are taken per pair,
// over the rows the two variables share, when the matrix is computed.
void RankTransform(DataSet& data);

// The eigenvalues of a data set's correlation matrix as the Calculate rules take them: those below
// the smallest they accept are left out and counted.
struct DataEigenvalues {
    std::vector<double> Correlation; // p × p, column after column
    std::vector<double> Accepted;    // non-increasing
    std::size_t LeftOut = 0;
    std::vector<std::string> Warnings; // a pairwise matrix that is not positive semi-definite
};
DataEigenvalues EigenvaluesOf(const DataSet& data);

// The eigenvalues of a symmetric p × p matrix (column after column), non-increasing.
std::vector<double> SymmetricMatrixEigenvalues(const std::vector<double>& matrix, std::size_t p);

} // namespace tarvodex::data
