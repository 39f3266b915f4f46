// SPDX-License-Identifier: GPL-3.0-or-later
#include "simulation/permutation.h"

#include "simulation/replication_stream.h"
#include "simulation/replications.h"
#include "simulation/standardise.h"
#include "simulation/symmetric_eigenvalues.h"

#include <Eigen/Dense>
#include <boost/random/uniform_int_distribution.hpp>

namespace tarvodex {

namespace {

using Matrix = Eigen::MatrixXd;

// Fisher and Yates's shuffle of each column, with Boost's uniform integers from the replication's
// own stream (std::shuffle's order differs between standard libraries).
void Shuffle(Matrix& columns, std::uint64_t seed, std::size_t replication) {
    auto engine = ReplicationStream(seed, replication);
    const Eigen::Index rows = columns.rows();
    for (Eigen::Index j = 0; j < columns.cols(); ++j) {
        for (Eigen::Index i = rows - 1; i > 0; --i) {
            boost::random::uniform_int_distribution<Eigen::Index> pick(0, i);
            std::swap(columns(i, j), columns(pick(engine), j));
        }
    }
}

struct Workspace {
    Matrix Shuffled;
    Matrix Product;
    SymmetricEigenvalues Eigenvalues;
};

} // namespace

std::vector<double> PermutedColumns(const std::vector<double>& values, std::size_t rows,
                                    std::size_t columns, std::uint64_t seed,
                                    std::size_t replication) {
    Matrix matrix = Eigen::Map<const Matrix>(values.data(), static_cast<Eigen::Index>(rows),
                                             static_cast<Eigen::Index>(columns));
    Shuffle(matrix, seed, replication);
    return {matrix.data(), matrix.data() + matrix.size()};
}

SimulationResult PermutationParallelAnalysis(const std::vector<double>& values, std::size_t rows,
                                             const SimulationSettings& settings,
                                             const SimulationControl& control) {
    const std::size_t p = settings.Variables;
    const auto n = static_cast<Eigen::Index>(rows);
    // Centred and scaled once: a shuffle keeps each column's mean and length, so the shuffled
    // columns' cross products are their correlations.
    Matrix standard = Eigen::Map<const Matrix>(values.data(), n, static_cast<Eigen::Index>(p));
    Standardise(standard);
    return RunReplications(
        settings, control,
        [&] {
            return Workspace{standard, Matrix(), SymmetricEigenvalues(p)};
        },
        [&](Workspace& work, std::size_t r, double* eigenvalues) {
            work.Shuffled = standard;
            Shuffle(work.Shuffled, settings.Seed, r);
            const auto size = static_cast<Eigen::Index>(p);
            work.Product.setZero(size, size);
            work.Product.selfadjointView<Eigen::Lower>().rankUpdate(work.Shuffled.transpose());
            if (settings.Analysis == PaAnalysis::Factor) {
                const Matrix inverse = work.Product.selfadjointView<Eigen::Lower>().ldlt().solve(
                    Matrix::Identity(size, size));
                for (Eigen::Index i = 0; i < size; ++i)
                    work.Product(i, i) = 1.0 - 1.0 / inverse(i, i);
            }
            const Eigen::VectorXd& ascending = work.Eigenvalues.Compute(work.Product);
            for (Eigen::Index i = 0; i < size; ++i)
                eigenvalues[i] = ascending(size - 1 - i);
        });
}

} // namespace tarvodex
