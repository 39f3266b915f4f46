// SPDX-License-Identifier: GPL-3.0-or-later
#include "simulation/parallel_analysis.h"

#include "engine/number_format.h"
#include "simulation/replication_stream.h"
#include "simulation/replications.h"
#include "simulation/symmetric_eigenvalues.h"

#include <Eigen/Dense>
#include <algorithm>
#include <boost/random/chi_squared_distribution.hpp>
#include <boost/random/mersenne_twister.hpp>
#include <boost/random/normal_distribution.hpp>
#include <boost/random/seed_seq.hpp>
#include <cmath>
#include <thread>

namespace tarvodex::simulation {

namespace {

using Matrix = Eigen::MatrixXd;

// One thread's matrices and solver, kept from one replication to the next: allocating them anew
// for each would cost more than the arithmetic for small p.
struct Workspace {
    explicit Workspace(std::size_t p)
        : Lower(static_cast<Eigen::Index>(p), static_cast<Eigen::Index>(p)),
          Product(static_cast<Eigen::Index>(p), static_cast<Eigen::Index>(p)), Eigenvalues(p) {}
    Matrix Lower;   // Bartlett's triangle, or the p × (N − 1) normal data when N − 1 < p
    Matrix Product; // the Wishart matrix, then the correlation matrix
    Matrix Inverse;
    Eigen::VectorXd Scale;
    Eigen::LDLT<Matrix> Factor;
    SymmetricEigenvalues Eigenvalues;
};

// The correlation matrix of replication r, in the lower triangle of work.Product.
void DrawCorrelation(const SimulationSettings& settings, std::size_t replication, Workspace& work) {
    auto engine = ReplicationStream(settings.Seed, replication);
    boost::random::normal_distribution<double> normal;
    const auto p = static_cast<Eigen::Index>(settings.Variables);
    const std::int64_t freedom = settings.Subjects - 1;
    work.Product.setZero(p, p);
    if (freedom >= p) {
        // Bartlett: W = A·Aᵀ with A lower triangular, A(i,i)² ~ χ²(N − 1 − i), A(i,j) ~ N(0, 1).
        work.Lower.setZero(p, p);
        for (Eigen::Index i = 0; i < p; ++i) {
            boost::random::chi_squared_distribution<double> chi(static_cast<double>(freedom - i));
            work.Lower(i, i) = std::sqrt(chi(engine));
            for (Eigen::Index j = 0; j < i; ++j)
                work.Lower(i, j) = normal(engine);
        }
    } else {
        // Fewer degrees of freedom than variables: W = Z·Zᵀ from p × (N − 1) normals, singular.
        work.Lower.resize(p, static_cast<Eigen::Index>(freedom));
        for (Eigen::Index i = 0; i < p; ++i)
            for (Eigen::Index j = 0; j < freedom; ++j)
                work.Lower(i, j) = normal(engine);
    }
    if (freedom >= p)
        LowerTriangularGram(work.Lower, work.Product);
    else
        work.Product.selfadjointView<Eigen::Lower>().rankUpdate(work.Lower);
    // Scaled to unit diagonal in place; only the lower triangle is ever read.
    work.Scale = work.Product.diagonal().cwiseSqrt().cwiseInverse();
    for (Eigen::Index j = 0; j < p; ++j)
        for (Eigen::Index i = j; i < p; ++i)
            work.Product(i, j) *= work.Scale(i) * work.Scale(j);
}

void Replicate(const SimulationSettings& settings, std::size_t replication, Workspace& work,
               double* eigenvalues) {
    DrawCorrelation(settings, replication, work);
    const auto p = static_cast<Eigen::Index>(settings.Variables);
    if (settings.Analysis == PaAnalysis::Factor) {
        // The reduced correlation matrix: squared multiple correlations 1 − 1/(R⁻¹)ᵢᵢ.
        work.Factor.compute(work.Product);
        work.Inverse = work.Factor.solve(Matrix::Identity(p, p));
        for (Eigen::Index i = 0; i < p; ++i)
            work.Product(i, i) = 1.0 - 1.0 / work.Inverse(i, i);
    }
    const Eigen::VectorXd& values = work.Eigenvalues.Compute(work.Product); // ascending
    for (Eigen::Index i = 0; i < p; ++i)
        eigenvalues[i] = values(p - 1 - i);
}

std::string Ordinal(double percentile) {
    const std::string number = engine::FormatShortest(percentile);
    if (number.find('.') != std::string::npos)
        return number + "th";
    const auto whole = static_cast<long long>(percentile);
    const long long lastTwo = whole % 100;
    const char* suffix = "th";
    if (lastTwo < 11 || lastTwo > 13) {
        if (whole % 10 == 1)
            suffix = "st";
        else if (whole % 10 == 2)
            suffix = "nd";
        else if (whole % 10 == 3)
            suffix = "rd";
    }
    return number + suffix;
}

} // namespace

void Summarise(const SimulationSettings& settings, const std::vector<double>& all,
               SimulationResult& result) {
    const double fraction =
        (settings.Criterion == PaCriterion::Percentile ? settings.Percentile : 95.0) / 100.0;
    ForEachComponent(all, settings.Variables, [&](const ComponentValues& values) {
        result.Mean.push_back(values.Mean);
        result.StdDev.push_back(values.StdDev);
        result.Percentile.push_back(QuantileType7(values.Sorted, fraction));
    });
    switch (settings.Criterion) {
    case PaCriterion::Mean:
        result.Criterion = result.Mean;
        break;
    case PaCriterion::Percentile:
        result.Criterion = result.Percentile;
        break;
    case PaCriterion::Crawford:
        // The 95th percentile for the first component, the mean after it.
        result.Criterion = result.Mean;
        if (!result.Criterion.empty())
            result.Criterion[0] = result.Percentile[0];
        break;
    }
}

std::string SimulationProblem(const SimulationSettings& settings) {
    if (settings.Subjects < 4)
        return "A parallel analysis needs at least 4 subjects.";
    if (settings.Variables < 1)
        return "A parallel analysis needs at least 1 variable.";
    if (settings.Variables > 5000)
        return "A parallel analysis of more than 5,000 variables is beyond this program.";
    if (settings.Replications < kFewestReplications || settings.Replications > kMostReplications)
        return "The number of replications must be from 10 to 100,000.";
    if (settings.Criterion == PaCriterion::Percentile &&
        !(settings.Percentile >= 50.0 && settings.Percentile <= 99.9))
        return "The percentile must be from 50 to 99.9.";
    if (settings.Analysis == PaAnalysis::Factor &&
        settings.Subjects - 1 <= static_cast<std::int64_t>(settings.Variables))
        return "A common factor parallel analysis needs more subjects than variables plus one: "
               "with fewer, the correlation matrix has no inverse and no squared multiple "
               "correlations.";
    return "";
}

std::string TooFewVariables(std::size_t eigenvalues) {
    return "There are " + std::to_string(eigenvalues) +
           " eigenvalues, so there are at least as many variables";
}

double QuantileType7(const std::vector<double>& sorted, double fraction) {
    if (sorted.empty())
        return 0.0;
    const double position = fraction * static_cast<double>(sorted.size() - 1);
    const auto below = static_cast<std::size_t>(std::floor(position));
    if (below + 1 >= sorted.size())
        return sorted.back();
    return sorted[below] +
           (position - static_cast<double>(below)) * (sorted[below + 1] - sorted[below]);
}

std::vector<double> ReplicationCorrelation(const SimulationSettings& settings,
                                           std::size_t replication) {
    Workspace work(settings.Variables);
    DrawCorrelation(settings, replication, work);
    const Matrix full = work.Product.selfadjointView<Eigen::Lower>();
    return std::vector<double>(full.data(), full.data() + full.size());
}

std::vector<double> ReplicationEigenvalues(const SimulationSettings& settings,
                                           std::size_t replication) {
    Workspace work(settings.Variables);
    std::vector<double> values(settings.Variables);
    Replicate(settings, replication, work, values.data());
    return values;
}

SimulationResult SimulateParallelAnalysis(const SimulationSettings& settings,
                                          const SimulationControl& control) {
    const std::size_t p = settings.Variables;
    SimulationResult result = RunReplications(
        settings, control, [p] { return Workspace(p); },
        [&settings](Workspace& workspace, std::size_t r, double* eigenvalues) {
            Replicate(settings, r, workspace, eigenvalues);
        });
    const auto freedom = static_cast<std::size_t>(settings.Subjects - 1);
    if (!result.Cancelled && freedom < p)
        result.Warnings.push_back(
            "With " + std::to_string(settings.Subjects) + " subjects and " + std::to_string(p) +
            " variables the random correlation matrices have rank " + std::to_string(freedom) +
            ": their last " + std::to_string(p - freedom) + " eigenvalue" +
            (p - freedom == 1 ? " is" : "s are") + " zero.");
    return result;
}

std::string DescribeSimulation(const SimulationSettings& settings, std::string_view runs) {
    return DescribeCriterion(settings) + " of " + engine::WithThousands(settings.Replications) +
           " " + std::string(runs) + ", seed " + std::to_string(settings.Seed);
}

std::string DescribeCriterion(const SimulationSettings& settings) {
    std::string criterion;
    switch (settings.Criterion) {
    case PaCriterion::Mean:
        criterion = "mean";
        break;
    case PaCriterion::Percentile:
        criterion = Ordinal(settings.Percentile) + " percentile";
        break;
    case PaCriterion::Crawford:
        criterion = "95th percentile (first component) and mean";
        break;
    }
    return criterion;
}

} // namespace tarvodex::simulation
