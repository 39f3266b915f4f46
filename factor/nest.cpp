// SPDX-License-Identifier: GPL-3.0-or-later
#include "factor/nest.h"

#include "factor/ml_fit.h"
#include "simulation/replication_stream.h"
#include "simulation/replications.h"
#include "simulation/symmetric_eigenvalues.h"

#include <algorithm>
#include <boost/random/chi_squared_distribution.hpp>
#include <boost/random/normal_distribution.hpp>
#include <cmath>

namespace tarvodex::factor {

namespace {

constexpr std::uint32_t kNestDomain = 0x4E357;

// The population's Σ = ΛΛᵀ + Ψ of the k-factor fit, scaled to unit diagonal, as its Cholesky
// factor (the identity for k = 0).
std::optional<Eigen::MatrixXd> PopulationRoot(const Eigen::MatrixXd& correlation, int factors,
                                              std::size_t observations) {
    const Eigen::Index p = correlation.rows();
    if (factors == 0)
        return Eigen::MatrixXd::Identity(p, p);
    const FactorFit fit = FitMaximumLikelihood(correlation, factors, observations);
    if (!fit.FailureMessage.empty())
        return std::nullopt;
    Eigen::MatrixXd sigma = fit.Loadings * fit.Loadings.transpose();
    sigma.diagonal() += fit.Uniquenesses;
    const Eigen::VectorXd scale = sigma.diagonal().cwiseSqrt().cwiseInverse();
    sigma = scale.asDiagonal() * sigma * scale.asDiagonal();
    const Eigen::LLT<Eigen::MatrixXd> cholesky(sigma);
    if (cholesky.info() != Eigen::Success)
        return std::nullopt;
    return Eigen::MatrixXd(cholesky.matrixL());
}

struct Workspace {
    explicit Workspace(Eigen::Index p) : Bartlett(p, p), Lower(p, p), Product(p, p), Values(p) {}
    Eigen::MatrixXd Bartlett, Lower, Product;
    Eigen::VectorXd Scale;
    simulation::SymmetricEigenvalues Values;
};

// The k-th largest eigenvalue of the correlation matrix of one Wishart(N − 1, Σ) draw, Σ = root ·
// rootᵀ: W = (root·A)(root·A)ᵀ with Bartlett's lower-triangular A.
double DrawEigenvalue(const Eigen::MatrixXd& root, std::int64_t freedom, int k,
                      boost::random::mt19937_64& engine, Workspace& work) {
    const Eigen::Index p = root.rows();
    boost::random::normal_distribution<double> normal;
    work.Bartlett.setZero();
    for (Eigen::Index i = 0; i < p; ++i) {
        boost::random::chi_squared_distribution<double> chi(static_cast<double>(freedom - i));
        work.Bartlett(i, i) = std::sqrt(chi(engine));
        for (Eigen::Index j = 0; j < i; ++j)
            work.Bartlett(i, j) = normal(engine);
    }
    work.Lower.noalias() = root.triangularView<Eigen::Lower>() * work.Bartlett;
    simulation::LowerTriangularGram(work.Lower, work.Product);
    work.Scale = work.Product.diagonal().cwiseSqrt().cwiseInverse();
    for (Eigen::Index j = 0; j < p; ++j)
        for (Eigen::Index i = j; i < p; ++i)
            work.Product(i, j) *= work.Scale(i) * work.Scale(j);
    const Eigen::VectorXd& values = work.Values.Compute(work.Product); // ascending
    return values(p - k);
}

} // namespace

int NestMostTested(std::size_t variables) {
    return static_cast<int>(std::floor(0.8 * static_cast<double>(variables)));
}

NestResult NextEigenvalueSufficiencyTest(const Eigen::MatrixXd& correlation,
                                         const std::vector<double>& eigenvalues,
                                         std::size_t observations, const NestSettings& settings,
                                         const simulation::SimulationControl& control) {
    NestResult result;
    result.Settings = settings;
    const Eigen::Index p = correlation.rows();
    result.MostTested = NestMostTested(static_cast<std::size_t>(p));
    const auto freedom = static_cast<std::int64_t>(observations) - 1;
    if (freedom < p) {
        result.FailureMessage = "needs more subjects than variables";
        return result;
    }
    int count = 0;
    for (int k = 1; k <= result.MostTested && k <= static_cast<int>(eigenvalues.size()); ++k) {
        // Each step's fit takes seconds on a few hundred variables: none starts once cancelled.
        if (control.Cancel != nullptr && control.Cancel->load()) {
            result.Cancelled = true;
            return result;
        }
        const std::optional<Eigen::MatrixXd> root =
            PopulationRoot(correlation, k - 1, observations);
        if (!root)
            break; // no (k − 1)-factor population to test against: the count stands
        const auto draws = simulation::RunEachReplication(
            settings.Replications, 1, control, [p] { return Workspace(p); },
            [&](Workspace& work, std::size_t r, double* out) {
                auto engine = simulation::MethodStream(settings.Seed, kNestDomain,
                                                       static_cast<std::size_t>(k), r);
                *out = DrawEigenvalue(*root, freedom, k, engine, work);
            });
        if (!draws) {
            result.Cancelled = true;
            return result;
        }
        std::vector<double> sorted = *draws;
        std::sort(sorted.begin(), sorted.end());
        NestStep step;
        step.Factors = k;
        step.Observed = eigenvalues[static_cast<std::size_t>(k - 1)];
        step.Reference = simulation::QuantileType7(sorted, 1.0 - settings.Alpha);
        step.Passed = step.Observed > step.Reference;
        result.Steps.push_back(step);
        if (!step.Passed)
            break;
        count = k;
    }
    result.Count = count;
    return result;
}

} // namespace tarvodex::factor
