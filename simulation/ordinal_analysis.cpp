// SPDX-License-Identifier: GPL-3.0-or-later
#include "simulation/ordinal_analysis.h"

#include "data/smoothing.h"
#include "simulation/replication_stream.h"
#include "simulation/replications.h"
#include "simulation/shuffle.h"
#include "simulation/symmetric_eigenvalues.h"

#include <Eigen/Dense>
#include <algorithm>
#include <boost/random/normal_distribution.hpp>

namespace tarvodex::simulation {

namespace {

// A simulated item that falls into one category has no correlation: the replication is drawn
// again from its own stream. Past this many tries the items are too lopsided for N.
constexpr int kMostDraws = 100;

void ShuffleCodes(data::OrdinalItems& items, const data::OrdinalItems& observed, std::uint64_t seed,
                  std::size_t replication) {
    items.Codes = observed.Codes;
    auto engine = ReplicationStream(seed, replication);
    const auto rows = static_cast<std::int64_t>(items.Rows);
    for (std::size_t j = 0; j < items.Categories.size(); ++j)
        ShuffleColumn(items.Codes.data() + j * items.Rows, rows, engine);
}

// Normal data cut at the observed thresholds; categories that no row reached are dropped and the
// thresholds estimated anew, as they would be from real data.
bool DrawCodes(data::OrdinalItems& items, const data::OrdinalItems& observed, std::size_t n,
               std::uint64_t seed, std::size_t replication) {
    auto engine = ReplicationStream(seed, replication);
    boost::random::normal_distribution<double> normal;
    const std::size_t p = observed.Categories.size();
    items.Rows = n;
    items.Complete = true;
    items.Codes.resize(n * p);
    items.Categories.assign(p, 0);
    std::vector<int> counts;
    std::vector<std::int8_t> renumber;
    for (int attempt = 0; attempt < kMostDraws; ++attempt) {
        bool usable = true;
        for (std::size_t j = 0; j < p && usable; ++j) {
            const std::vector<double>& cut = observed.Cut[j];
            std::int8_t* codes = items.Codes.data() + j * n;
            counts.assign(cut.size() + 1, 0);
            for (std::size_t i = 0; i < n; ++i) {
                const double z = normal(engine);
                const auto code = std::upper_bound(cut.begin(), cut.end(), z) - cut.begin();
                codes[i] = static_cast<std::int8_t>(code);
                ++counts[static_cast<std::size_t>(code)];
            }
            renumber.assign(counts.size(), 0);
            int present = 0;
            for (std::size_t k = 0; k < counts.size(); ++k) {
                renumber[k] = static_cast<std::int8_t>(present);
                present += counts[k] > 0 ? 1 : 0;
            }
            for (std::size_t i = 0; i < n; ++i)
                codes[i] = renumber[static_cast<std::size_t>(codes[i])];
            items.Categories[j] = present;
            usable = present >= 2;
        }
        if (usable) {
            data::SetThresholds(items);
            return true;
        }
    }
    return false;
}

std::vector<double> CodesAsValues(const data::OrdinalItems& items) {
    return {items.Codes.begin(), items.Codes.end()};
}

struct Workspace {
    data::OrdinalItems Items;
};

} // namespace

bool PolychoricEigenvalues(const data::OrdinalItems& items, bool reduced, double* eigenvalues) {
    const data::PolychoricMatrix polychoric = data::PolychoricCorrelations(items);
    if (!polychoric.FailureMessage.empty())
        return false;
    const auto p = static_cast<Eigen::Index>(items.Categories.size());
    Eigen::MatrixXd matrix = Eigen::Map<const Eigen::MatrixXd>(polychoric.Matrix.data(), p, p);
    const data::Smoothing smoothing = data::SmoothCorrelation(matrix);
    if (reduced)
        data::ReduceToCommonParts(matrix, smoothing.Raised);
    SymmetricEigenvalues solver(static_cast<std::size_t>(p));
    const Eigen::VectorXd& ascending = solver.Compute(matrix);
    for (Eigen::Index i = 0; i < p; ++i)
        eigenvalues[i] = ascending(p - 1 - i);
    return true;
}

SimulationResult OrdinalPermutationAnalysis(const data::OrdinalItems& items,
                                            const SimulationSettings& settings,
                                            const SimulationControl& control) {
    const bool reduced = settings.Analysis == PaAnalysis::Factor;
    return RunReplications(
        settings, control, [&] { return Workspace{items}; },
        [&](Workspace& work, std::size_t r, double* eigenvalues) {
            ShuffleCodes(work.Items, items, settings.Seed, r);
            PolychoricEigenvalues(work.Items, reduced, eigenvalues);
        });
}

SimulationResult OrdinalSimulationAnalysis(const data::OrdinalItems& items,
                                           const SimulationSettings& settings,
                                           const SimulationControl& control) {
    const bool reduced = settings.Analysis == PaAnalysis::Factor;
    std::atomic<bool> failed{false};
    SimulationResult result = RunReplications(
        settings, control, [] { return Workspace{}; },
        [&](Workspace& work, std::size_t r, double* eigenvalues) {
            const auto rows = static_cast<std::size_t>(settings.Subjects);
            if (!DrawCodes(work.Items, items, rows, settings.Seed, r) ||
                !PolychoricEigenvalues(work.Items, reduced, eigenvalues)) {
                failed = true;
                std::fill(eigenvalues, eigenvalues + settings.Variables, 0.0);
            }
        });
    if (failed && !result.Cancelled)
        result.Warnings.push_back("Some simulated data sets had an item in a single category "
                                  "however often they were drawn: an item's categories are too "
                                  "lopsided for N.");
    return result;
}

std::vector<double> PermutedOrdinalCodes(const data::OrdinalItems& items, std::uint64_t seed,
                                         std::size_t replication) {
    data::OrdinalItems shuffled = items;
    ShuffleCodes(shuffled, items, seed, replication);
    return CodesAsValues(shuffled);
}

std::vector<double> SimulatedOrdinalCodes(const data::OrdinalItems& items, std::uint64_t seed,
                                          std::size_t replication) {
    data::OrdinalItems drawn;
    DrawCodes(drawn, items, items.Rows, seed, replication);
    return CodesAsValues(drawn);
}

} // namespace tarvodex::simulation
