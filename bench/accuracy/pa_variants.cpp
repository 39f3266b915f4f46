// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/accuracy/pa_variants.h"

#include "data/smoothing.h"
#include "simulation/standardise.h"

#include <Eigen/Dense>
#include <algorithm>
#include <array>
#include <boost/random/mersenne_twister.hpp>
#include <boost/random/normal_distribution.hpp>
#include <cmath>
#include <vector>

namespace tarvodex::study {

namespace {

Eigen::VectorXd Descending(const Eigen::MatrixXd& matrix) {
    Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver(matrix, Eigen::EigenvaluesOnly);
    return solver.eigenvalues().reverse();
}

// Communalities of a one-factor fit by iterated principal axes from squared multiple
// correlations, to convergence (the unweighted least squares, "minres", solution); a Heywood
// communality is held at 1.
Eigen::VectorXd OneFactorCommunalities(const Eigen::MatrixXd& correlation) {
    Eigen::MatrixXd reduced = correlation;
    data::ReduceToCommonParts(reduced);
    Eigen::VectorXd communality = reduced.diagonal();
    for (int iteration = 0; iteration < 500; ++iteration) {
        reduced.diagonal() = communality;
        Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver(reduced);
        const Eigen::Index last = reduced.rows() - 1;
        const double largest = std::max(solver.eigenvalues()(last), 0.0);
        const Eigen::VectorXd next =
            (solver.eigenvectors().col(last).array().square() * largest).min(1.0).matrix();
        const double moved = (next - communality).cwiseAbs().maxCoeff();
        communality = next;
        if (moved < 1e-6)
            break;
    }
    return communality;
}

// The three variants' eigenvalues of one correlation matrix, one after another.
std::array<Eigen::VectorXd, 3> VariantEigenvalues(const Eigen::MatrixXd& correlation) {
    Eigen::MatrixXd smc = correlation;
    data::ReduceToCommonParts(smc);
    Eigen::MatrixXd oneFactor = correlation;
    oneFactor.diagonal() = OneFactorCommunalities(correlation);
    return {Descending(correlation), Descending(smc), Descending(oneFactor)};
}

Eigen::MatrixXd Correlation(Eigen::MatrixXd columns) {
    simulation::Standardise(columns);
    return columns.transpose() * columns;
}

std::size_t Retained(const Eigen::VectorXd& observed, const std::vector<double>& criterion) {
    std::size_t count = 0;
    while (count < criterion.size() &&
           observed(static_cast<Eigen::Index>(count)) > criterion[count])
        ++count;
    return count;
}

} // namespace

PaVariantCounts ParallelAnalysisVariants(const data::DataSet& data, std::size_t replications,
                                         std::uint64_t seed) {
    const auto n = static_cast<Eigen::Index>(data.StoredRows);
    const auto p = static_cast<Eigen::Index>(data.Names.size());
    const Eigen::MatrixXd columns = Eigen::Map<const Eigen::MatrixXd>(data.Values.data(), n, p);
    const auto observed = VariantEigenvalues(Correlation(columns));
    // random[variant][rank]: every replication's eigenvalue of that rank.
    std::array<std::vector<std::vector<double>>, 3> random;
    for (auto& variant : random)
        variant.assign(static_cast<std::size_t>(p), std::vector<double>(replications));
    boost::random::mt19937_64 engine(seed);
    boost::random::normal_distribution<double> normal;
    Eigen::MatrixXd simulated(n, p);
    for (std::size_t r = 0; r < replications; ++r) {
        for (Eigen::Index j = 0; j < p; ++j)
            for (Eigen::Index i = 0; i < n; ++i)
                simulated(i, j) = normal(engine);
        const auto values = VariantEigenvalues(Correlation(simulated));
        for (std::size_t v = 0; v < 3; ++v)
            for (Eigen::Index k = 0; k < p; ++k)
                random[v][static_cast<std::size_t>(k)][r] = values[v](k);
    }
    // The 95th percentile of each rank, as the program's default criterion.
    std::array<std::size_t, 3> counts{};
    for (std::size_t v = 0; v < 3; ++v) {
        std::vector<double> criterion;
        for (auto& rank : random[v]) {
            const auto at = static_cast<std::size_t>(std::ceil(0.95 * replications)) - 1;
            std::nth_element(rank.begin(), rank.begin() + static_cast<std::ptrdiff_t>(at),
                             rank.end());
            criterion.push_back(rank[at]);
        }
        counts[v] = Retained(observed[v], criterion);
    }
    return {counts[0], counts[1], counts[2]};
}

} // namespace tarvodex::study
