// SPDX-License-Identifier: GPL-3.0-or-later
#include "simulation/permutation.h"

#include "data/smoothing.h"
#include "simulation/replication_stream.h"
#include "simulation/replications.h"
#include "simulation/shuffle.h"
#include "simulation/standardise.h"
#include "simulation/symmetric_eigenvalues.h"

#include <Eigen/Dense>

namespace tarvodex::simulation {

namespace {

using Matrix = Eigen::MatrixXd;

// Each column shuffled on its own, from the replication's stream.
void Shuffle(Matrix& columns, std::uint64_t seed, std::size_t replication) {
    auto engine = ReplicationStream(seed, replication);
    for (Eigen::Index j = 0; j < columns.cols(); ++j)
        ShuffleColumn(columns.col(j).data(), columns.rows(), engine);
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
            if (settings.Analysis == PaAnalysis::Factor)
                data::ReduceToCommonParts(work.Product);
            const Eigen::VectorXd& ascending = work.Eigenvalues.Compute(work.Product);
            for (Eigen::Index i = 0; i < size; ++i)
                eigenvalues[i] = ascending(size - 1 - i);
        });
}

} // namespace tarvodex::simulation
