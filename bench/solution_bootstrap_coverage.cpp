// SPDX-License-Identifier: GPL-3.0-or-later
// How often the solution bootstrap's 95% intervals hold the population's rotated loadings and
// factor correlations, on data of known structure: 12 continuous normal variables, 3 correlated
// factors (r = .3) of 4 items with loadings .7, .6, .5 and .4, N = 300 unless asked; maximum
// likelihood and oblimin as the program runs them by default. The population's solution is the same
// method applied to the population correlation matrix. A good interval method holds them 93 to 97%
// of the time. Usage: solution_bootstrap_coverage [DATA_SETS [RESAMPLES [N]]]   (200, 500, 300)
#include "factor/solution_bootstrap.h"
#include "simulation/replication_stream.h"

#include <boost/random/normal_distribution.hpp>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace tarvodex;
using namespace tarvodex::factor;

namespace {

constexpr Eigen::Index kItems = 12;
constexpr Eigen::Index kFactors = 3;
std::size_t kSubjects = 300; // N, the third argument
constexpr std::uint32_t kCoverageDomain = 0xC0E7A6E;

struct Population {
    Eigen::MatrixXd Loadings = Eigen::MatrixXd::Zero(kItems, kFactors);
    Eigen::MatrixXd Phi = Eigen::MatrixXd::Constant(kFactors, kFactors, 0.3);
    Eigen::MatrixXd Correlation;
};

Population MakePopulation() {
    Population population;
    const double loadings[] = {0.7, 0.6, 0.5, 0.4};
    for (Eigen::Index i = 0; i < kItems; ++i)
        population.Loadings(i, i / 4) = loadings[i % 4];
    population.Phi.diagonal().setOnes();
    population.Correlation = population.Loadings * population.Phi * population.Loadings.transpose();
    population.Correlation.diagonal().setOnes();
    return population;
}

// N rows of the population: common factors with correlations Φ, unique parts for the rest.
std::vector<double> Draw(const Population& population, std::size_t set) {
    auto stream = MethodStream(1, kCoverageDomain, 0, set);
    boost::random::normal_distribution<double> normal;
    const Eigen::MatrixXd root = population.Phi.llt().matrixL();
    const Eigen::VectorXd unique =
        (Eigen::VectorXd::Ones(kItems) -
         (population.Loadings * population.Phi).cwiseProduct(population.Loadings).rowwise().sum())
            .cwiseSqrt();
    Eigen::MatrixXd data(static_cast<Eigen::Index>(kSubjects), kItems);
    for (Eigen::Index r = 0; r < data.rows(); ++r) {
        Eigen::VectorXd z(kFactors);
        for (Eigen::Index f = 0; f < kFactors; ++f)
            z(f) = normal(stream);
        const Eigen::VectorXd factors = root * z;
        for (Eigen::Index i = 0; i < kItems; ++i)
            data(r, i) = population.Loadings.row(i).dot(factors) + unique(i) * normal(stream);
    }
    return {data.data(), data.data() + data.size()};
}

Eigen::MatrixXd Correlations(const std::vector<double>& values) {
    Eigen::MatrixXd data = Eigen::Map<const Eigen::MatrixXd>(
        values.data(), static_cast<Eigen::Index>(kSubjects), kItems);
    data.rowwise() -= data.colwise().mean();
    const Eigen::VectorXd scale = data.colwise().norm().cwiseInverse();
    data = data * scale.asDiagonal();
    return data.transpose() * data;
}

} // namespace

int main(int argc, char** argv) {
    const std::size_t sets = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 200;
    const std::size_t resamples = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 500;
    if (argc > 3)
        kSubjects = std::strtoul(argv[3], nullptr, 10);
    const Population population = MakePopulation();
    const RotationSettings rotation;
    const FactorSolution truth = SolveFactors(population.Correlation, kSubjects, kFactors,
                                              FitMethod::MaximumLikelihood, rotation);
    std::size_t salientHeld = 0, salientAll = 0, otherHeld = 0, otherAll = 0;
    std::size_t phiHeld = 0, phiAll = 0, reordered = 0;
    double phiSum = 0.0, phiSquares = 0.0, widthSum = 0.0;
    for (std::size_t set = 0; set < sets; ++set) {
        const std::vector<double> values = Draw(population, set);
        const FactorSolution full = SolveFactors(Correlations(values), kSubjects, kFactors,
                                                 FitMethod::MaximumLikelihood, rotation);
        SolutionBootstrapSettings settings;
        settings.Resamples = resamples;
        settings.Seed = set + 1;
        const SolutionBootstrap boot = BootstrapSolution(
            values, kSubjects, static_cast<std::size_t>(kItems), full, rotation, settings);
        reordered += boot.Reordered;
        // The sample's factors in the population's order and signs.
        const FactorMatch match = MatchFactors(full.Rotated.Pattern, truth.Rotated.Pattern);
        for (Eigen::Index t = 0; t < kFactors; ++t) {
            const Eigen::Index c = match.Order[static_cast<std::size_t>(t)];
            const double sign = match.Signs(t);
            for (Eigen::Index i = 0; i < kItems; ++i) {
                const double lower =
                    sign > 0 ? boot.LoadingsLower(i, c) : -boot.LoadingsUpper(i, c);
                const double upper =
                    sign > 0 ? boot.LoadingsUpper(i, c) : -boot.LoadingsLower(i, c);
                const double value = truth.Rotated.Pattern(i, t);
                const bool held = lower <= value && value <= upper;
                const bool salient = population.Loadings(i, t) != 0.0;
                (salient ? salientHeld : otherHeld) += held;
                (salient ? salientAll : otherAll) += 1;
            }
            for (Eigen::Index u = 0; u < t; ++u) {
                const Eigen::Index d = match.Order[static_cast<std::size_t>(u)];
                const double s = sign * match.Signs(u);
                const double lower =
                    s > 0 ? boot.CorrelationsLower(c, d) : -boot.CorrelationsUpper(c, d);
                const double upper =
                    s > 0 ? boot.CorrelationsUpper(c, d) : -boot.CorrelationsLower(c, d);
                const double value = truth.Rotated.FactorCorrelations(t, u);
                phiSum += s * full.Rotated.FactorCorrelations(c, d);
                phiSquares += std::pow(full.Rotated.FactorCorrelations(c, d), 2);
                widthSum += upper - lower;
                phiHeld += lower <= value && value <= upper;
                ++phiAll;
            }
        }
    }
    const auto percent = [](std::size_t held, std::size_t all) {
        return 100.0 * static_cast<double>(held) / static_cast<double>(all);
    };
    std::printf("%zu data sets, %zu resamples each (N = %zu, 12 items, 3 factors, ML, oblimin)\n",
                sets, resamples, kSubjects);
    std::printf("coverage of the 95%% intervals: salient loadings %.1f%%, other loadings %.1f%%, "
                "all loadings %.1f%%, factor correlations %.1f%%\n",
                percent(salientHeld, salientAll), percent(otherHeld, otherAll),
                percent(salientHeld + otherHeld, salientAll + otherAll), percent(phiHeld, phiAll));
    std::printf("factor correlations: population %.3f, mean of the samples' %.3f\n",
                truth.Rotated.FactorCorrelations(1, 0), phiSum / static_cast<double>(phiAll));
    const double all = static_cast<double>(phiAll);
    std::printf("factor correlations' standard deviation over the data sets %.4f, their "
                "intervals' mean width / 3.92 %.4f\n",
                std::sqrt(phiSquares / all - std::pow(phiSum / all, 2)), widthSum / all / 3.92);
    std::printf("resamples whose rotation left the start's order: %zu of %zu\n", reordered,
                sets * resamples);
    return 0;
}
