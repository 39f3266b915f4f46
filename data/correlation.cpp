// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/correlation.h"

#include "engine/entries.h"
#include "engine/number_format.h"
#include "engine/ranks.h"

#include <Eigen/Dense>
#include <Eigen/Eigenvalues>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace tarvodex::data {

namespace {

// Of two equally long lists, each scaled by its largest magnitude first so that no sum overflows.
double PearsonOf(std::vector<double>& x, std::vector<double>& y) {
    for (std::vector<double>* values : {&x, &y}) {
        double largest = 0.0;
        for (const double value : *values)
            largest = std::max(largest, std::abs(value));
        if (largest > 0.0)
            for (double& value : *values)
                value /= largest;
    }
    const auto n = static_cast<double>(x.size());
    const double meanX = std::accumulate(x.begin(), x.end(), 0.0) / n;
    const double meanY = std::accumulate(y.begin(), y.end(), 0.0) / n;
    double xy = 0.0;
    double xx = 0.0;
    double yy = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        xy += (x[i] - meanX) * (y[i] - meanY);
        xx += (x[i] - meanX) * (x[i] - meanX);
        yy += (y[i] - meanY) * (y[i] - meanY);
    }
    return xy / std::sqrt(xx * yy);
}

// Each pair of variables over the rows they share (ranked within those rows for Spearman's).
std::vector<double> PairwiseCorrelationMatrix(const DataSet& data) {
    const std::size_t n = data.StoredRows;
    const std::size_t p = data.Names.size();
    std::vector<double> matrix(p * p, 1.0);
    std::vector<double> x;
    std::vector<double> y;
    std::vector<std::size_t> order;
    std::vector<double> ranks;
    for (std::size_t a = 0; a < p; ++a) {
        for (std::size_t b = a + 1; b < p; ++b) {
            const double* columnA = data.Values.data() + a * n;
            const double* columnB = data.Values.data() + b * n;
            x.clear();
            y.clear();
            for (std::size_t i = 0; i < n; ++i) {
                if (!std::isnan(columnA[i]) && !std::isnan(columnB[i])) {
                    x.push_back(columnA[i]);
                    y.push_back(columnB[i]);
                }
            }
            if (data.Spearman) {
                engine::RankInPlace(x.data(), x.size(), order, ranks);
                engine::RankInPlace(y.data(), y.size(), order, ranks);
            }
            // A variable constant over the shared rows alone leaves that correlation undefined;
            // zero keeps the matrix finite, and the warning below names the fault.
            const double r = PearsonOf(x, y);
            matrix[a * p + b] = matrix[b * p + a] = std::isfinite(r) ? r : 0.0;
        }
    }
    return matrix;
}

} // namespace

std::vector<double> CorrelationMatrix(const DataSet& data) {
    if (data.Pairwise)
        return PairwiseCorrelationMatrix(data);
    const auto n = static_cast<Eigen::Index>(data.StoredRows);
    const auto p = static_cast<Eigen::Index>(data.Names.size());
    const Eigen::Map<const Eigen::MatrixXd> values(data.Values.data(), n, p);
    // Each column scaled by its largest magnitude (so that no sum overflows), centred and brought
    // to unit length, as the simulations standardise theirs, but a block of rows at a time: the
    // cross products add up to the correlations without a second copy of a large data set.
    Eigen::RowVectorXd largest(p);
    Eigen::RowVectorXd centre(p);
    Eigen::RowVectorXd length(p);
    for (Eigen::Index j = 0; j < p; ++j) {
        const double magnitude = values.col(j).cwiseAbs().maxCoeff();
        largest(j) = magnitude > 0.0 ? magnitude : 1.0;
        const auto scaled = values.col(j) / largest(j);
        centre(j) = scaled.mean();
        length(j) = (scaled.array() - centre(j)).matrix().norm();
    }
    constexpr Eigen::Index kRowsPerBlock = 4096;
    Eigen::MatrixXd correlation = Eigen::MatrixXd::Zero(p, p);
    Eigen::MatrixXd block;
    for (Eigen::Index start = 0; start < n; start += kRowsPerBlock) {
        const Eigen::Index rows = std::min(kRowsPerBlock, n - start);
        block = ((values.middleRows(start, rows).array().rowwise() / largest.array()).rowwise() -
                 centre.array())
                    .rowwise() /
                length.array();
        correlation.selfadjointView<Eigen::Lower>().rankUpdate(block.transpose());
    }
    const Eigen::MatrixXd full = correlation.selfadjointView<Eigen::Lower>();
    return {full.data(), full.data() + full.size()};
}

void RankTransform(DataSet& data) {
    data.Spearman = true;
    if (data.Pairwise)
        return;
    std::vector<std::size_t> order;
    std::vector<double> ranks;
    for (std::size_t j = 0; j < data.Names.size(); ++j)
        engine::RankInPlace(data.Values.data() + j * data.StoredRows, data.StoredRows, order,
                            ranks);
}

std::vector<double> SymmetricMatrixEigenvalues(const std::vector<double>& matrix, std::size_t p) {
    const auto size = static_cast<Eigen::Index>(p);
    const Eigen::Map<const Eigen::MatrixXd> map(matrix.data(), size, size);
    const Eigen::VectorXd values =
        Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd>(map, Eigen::EigenvaluesOnly)
            .eigenvalues()
            .reverse();
    return {values.data(), values.data() + values.size()};
}

DataEigenvalues EigenvaluesOf(const DataSet& data) {
    DataEigenvalues result;
    result.Correlation = CorrelationMatrix(data);
    const std::vector<double> all =
        SymmetricMatrixEigenvalues(result.Correlation, data.Names.size());
    for (const double value : all) {
        if (value >= engine::kSmallestEigenvalue)
            result.Accepted.push_back(value);
        else
            ++result.LeftOut;
    }
    // Rounding leaves a listwise matrix's smallest eigenvalues a little either side of zero; a
    // pairwise matrix can be truly indefinite, since its correlations come from different rows.
    if (data.Pairwise && !all.empty() && all.back() < -1e-10 * static_cast<double>(all.size()))
        result.Warnings.push_back(
            "The pairwise correlation matrix is not positive semi-definite: its smallest "
            "eigenvalue is " +
            (all.back() > -0.00005 ? engine::FormatShortest(all.back())
                                   : engine::FormatPlain(all.back())) +
            ", because its correlations come from different rows. Its eigenvalues are not those "
            "of any data set; listwise deletion avoids this.");
    return result;
}

} // namespace tarvodex::data
