// SPDX-License-Identifier: GPL-3.0-or-later
#include "simulation/bootstrap.h"

#include "data/smoothing.h"
#include "engine/number_format.h"
#include "engine/ranks.h"
#include "simulation/ordinal_analysis.h"
#include "simulation/replication_stream.h"
#include "simulation/replications.h"
#include "simulation/resample_rows.h"
#include "simulation/standardise.h"
#include "simulation/symmetric_eigenvalues.h"

#include <Eigen/Dense>
#include <boost/random/uniform_int_distribution.hpp>

namespace tarvodex::simulation {

namespace {

using Matrix = Eigen::MatrixXd;

struct Workspace {
    Matrix Resample;
    Matrix Product;
    SymmetricEigenvalues Eigenvalues;
    std::vector<std::size_t> Order;
    std::vector<double> Ranks;
    std::size_t Redrawn = 0;
    bool Failed = false;
};

bool HasConstantColumn(const Matrix& columns) {
    for (Eigen::Index j = 0; j < columns.cols(); ++j)
        if (columns.col(j).minCoeff() == columns.col(j).maxCoeff())
            return true;
    return false;
}

} // namespace

bool DrawResampleRows(const Eigen::Map<const Matrix>& data, std::uint64_t seed,
                      std::size_t resample, Matrix& rows, std::size_t& redrawn) {
    // A resample whose variable has one value has no correlation matrix; it is drawn again from
    // the same stream, so the results stay reproducible. Past this many tries the data are too few.
    constexpr int kMostDraws = 100;
    auto engine = ResampleStream(seed, resample);
    const Eigen::Index n = data.rows();
    boost::random::uniform_int_distribution<Eigen::Index> pick(0, n - 1);
    for (int attempt = 0; attempt < kMostDraws; ++attempt) {
        for (Eigen::Index i = 0; i < n; ++i)
            rows.row(i) = data.row(pick(engine));
        if (!HasConstantColumn(rows))
            return true;
        ++redrawn;
    }
    return false;
}

BootstrapResult BootstrapEigenvalues(const std::vector<double>& values, std::size_t rows,
                                     std::size_t p, const BootstrapSettings& settings,
                                     const SimulationControl& control) {
    BootstrapResult result;
    result.Settings = settings;
    const Eigen::Map<const Matrix> data(values.data(), static_cast<Eigen::Index>(rows),
                                        static_cast<Eigen::Index>(p));
    std::atomic<std::size_t> redrawn{0};
    std::atomic<bool> failed{false};
    const auto size = static_cast<Eigen::Index>(p);
    auto all = RunEachReplication(
        settings.Resamples, p, control,
        [&] {
            return Workspace{
                Matrix(data.rows(), size), Matrix(), SymmetricEigenvalues(p), {}, {}, 0, false};
        },
        [&](Workspace& work, std::size_t r, double* eigenvalues) {
            if (!DrawResampleRows(data, settings.Seed, r, work.Resample, work.Redrawn)) {
                failed = true;
                std::fill(eigenvalues, eigenvalues + p, 0.0);
                return;
            }
            redrawn += std::exchange(work.Redrawn, 0);
            if (settings.Polychoric) {
                const std::vector<double> resample(work.Resample.data(),
                                                   work.Resample.data() + work.Resample.size());
                const data::OrdinalItems items = data::CodeOrdinalItems(resample, rows, {});
                if (!PolychoricEigenvalues(items, settings.Reduced, eigenvalues))
                    failed = true;
                return;
            }
            if (settings.Ranks)
                for (Eigen::Index j = 0; j < size; ++j)
                    engine::RankInPlace(work.Resample.col(j).data(), rows, work.Order, work.Ranks);
            Standardise(work.Resample);
            work.Product.setZero(size, size);
            work.Product.selfadjointView<Eigen::Lower>().rankUpdate(work.Resample.transpose());
            if (settings.Reduced)
                data::ReduceToCommonParts(work.Product);
            const Eigen::VectorXd& ascending = work.Eigenvalues.Compute(work.Product);
            for (Eigen::Index i = 0; i < size; ++i)
                eigenvalues[i] = ascending(size - 1 - i);
        });
    if (!all) {
        result.Cancelled = true;
        return result;
    }
    if (failed) {
        result.FailureMessage = "Nearly every bootstrap resample has a variable with a single "
                                "value: there are too few distinct rows to resample.";
        return result;
    }
    result.Redrawn = redrawn;
    const double tail = (100.0 - settings.Level) / 200.0;
    ForEachComponent(*all, p, [&](const ComponentValues& values) {
        result.Lower.push_back(QuantileType7(values.Sorted, tail));
        result.Upper.push_back(QuantileType7(values.Sorted, 1.0 - tail));
        result.StdDev.push_back(values.StdDev);
    });
    for (std::size_t k = 0; k < p; ++k) {
        const bool apartFromBefore = k == 0 || result.Upper[k] < result.Lower[k - 1];
        const bool apartFromAfter = k + 1 == p || result.Lower[k] > result.Upper[k + 1];
        result.Separated.push_back(apartFromBefore && apartFromAfter);
    }
    return result;
}

std::string DescribeBootstrap(const BootstrapSettings& settings) {
    return engine::FormatShortest(settings.Level) + "% percentile interval of " +
           engine::WithThousands(settings.Resamples) + " bootstrap resamples, seed " +
           std::to_string(settings.Seed);
}

} // namespace tarvodex::simulation
