// SPDX-License-Identifier: GPL-3.0-or-later
#include "factor/solution.h"

#include "factor/least_squares_fit.h"
#include "factor/ml_fit.h"
#include "factor/noncentral_chi_square.h"

#include <algorithm>
#include <cmath>

namespace tarvodex::factor {

namespace {

// Converts the count to double before subtracting, so an unsigned zero cannot wrap. With N = 100,
// p = 10 and k = 2 the multiplier is 99 − 25/6 − 4/3 = 93.5; k = 0 drops the last term, which the
// independence model relies on.
double BartlettMultiplier(std::size_t observations, Eigen::Index p, Eigen::Index factors) {
    return static_cast<double>(observations) - 1.0 - (2.0 * static_cast<double>(p) + 5.0) / 6.0 -
           2.0 * static_cast<double>(factors) / 3.0;
}

// Items whose uniqueness reached the lower bound.
std::vector<int> AtLowerBound(const Eigen::VectorXd& uniquenesses) {
    // The relative margin of 1e-9 also counts a uniqueness that stopped a rounding error above the
    // bound. The indices are zero-based rows of the loadings.
    std::vector<int> items;
    for (Eigen::Index i = 0; i < uniquenesses.size(); ++i)
        if (uniquenesses(i) <= kLowestUniqueness * (1.0 + 1e-9))
            items.push_back(static_cast<int>(i));
    return items;
}

} // namespace

std::string_view FitMethodName(FitMethod method) {
    switch (method) {
    case FitMethod::MaximumLikelihood:
        return "ml";
    case FitMethod::MinimumResidual:
        return "minres";
    case FitMethod::Wlsmv:
        return "wlsmv";
    case FitMethod::Ulsmv:
        return "ulsmv";
    }
    // Reached only by a value outside the four enumerators; a new enumerator without its own case
    // would be reported as ml.
    return "ml";
}

std::optional<FitMethod> OrdinalEstimatorFromName(std::string_view name) {
    if (name == "wlsmv")
        return FitMethod::Wlsmv;
    if (name == "ulsmv")
        return FitMethod::Ulsmv;
    return std::nullopt;
}

bool IsOrdinalEstimator(FitMethod method) {
    return method == FitMethod::Wlsmv || method == FitMethod::Ulsmv;
}

// Exact, case-sensitive match. An ordinal estimator's name gives nullopt here, so a caller that
// accepts both kinds must also ask OrdinalEstimatorFromName.
std::optional<FitMethod> FitMethodFromName(std::string_view name) {
    if (name == "ml")
        return FitMethod::MaximumLikelihood;
    if (name == "minres")
        return FitMethod::MinimumResidual;
    return std::nullopt;
}

// Expects unrotated loadings, since Φ does not enter the implied matrix, and positive definite
// matrices, since both log determinants come from Cholesky factors.
ModelFit FitOfImpliedMatrix(const Eigen::MatrixXd& correlation, std::size_t observations,
                            const Eigen::MatrixXd& loadings, const Eigen::VectorXd& uniquenesses) {
    const Eigen::Index p = correlation.rows();
    const Eigen::Index k = loadings.cols();
    ModelFit fit;
    Eigen::MatrixXd implied = loadings * loadings.transpose();
    implied.diagonal() += uniquenesses;
    const Eigen::LLT<Eigen::MatrixXd> impliedCholesky(implied);
    const Eigen::LLT<Eigen::MatrixXd> cholesky(correlation);
    // The determinant is the squared product of the Cholesky factor's diagonal; summing logarithms
    // keeps it from under- or overflowing when p is large.
    const auto logDeterminant = [](const Eigen::LLT<Eigen::MatrixXd>& factor) {
        return 2.0 * factor.matrixLLT().diagonal().array().log().sum();
    };
    const double logR = logDeterminant(cholesky);
    // Zero when the implied matrix equals R, as the trace is then p and the log determinants
    // cancel. For k = 0 the implied matrix is the identity and F reduces to −log|R|.
    fit.Objective = impliedCholesky.solve(correlation).trace() - logR +
                    logDeterminant(impliedCholesky) - static_cast<double>(p);
    // Ten items and two factors give (64 − 12)/2 = 26; three items and one factor give 0, and four
    // items with two factors give −1.
    fit.DegreesOfFreedom =
        0.5 * (static_cast<double>((p - k) * (p - k)) - static_cast<double>(p + k));
    const double multiplier = BartlettMultiplier(observations, p, k);
    fit.ChiSquare = multiplier * fit.Objective;
    fit.PValue = ChiSquareUpperTail(fit.ChiSquare, fit.DegreesOfFreedom);
    fit.NullDegreesOfFreedom = 0.5 * static_cast<double>(p * (p - 1));
    fit.NullChiSquare = BartlettMultiplier(observations, p, 0) * -logR;

    const double n1 = static_cast<double>(observations) - 1.0;
    const double df = fit.DegreesOfFreedom;
    // A model without positive degrees of freedom keeps the defaults, RMSEA 0 and TLI 1, because
    // the ratios below divide by df.
    if (df > 0.0) {
        fit.Rmsea = std::sqrt(std::max(fit.ChiSquare - df, 0.0) / (df * n1));
        fit.RmseaLower = std::sqrt(Noncentrality(fit.ChiSquare, df, 0.95) / (df * n1));
        fit.RmseaUpper = std::sqrt(Noncentrality(fit.ChiSquare, df, 0.05) / (df * n1));
        // Tucker & Lewis compare χ²/df of both models, each with the k-factor model's correction.
        const double nullRatio = multiplier * -logR / fit.NullDegreesOfFreedom;
        // Not clamped: χ²/df = 2 against a null ratio of 11 gives 9/10 = 0.9, and a χ² below its
        // df gives more than 1.
        fit.Tli = (nullRatio - fit.ChiSquare / df) / (nullRatio - 1.0);
    }
    const double misfit = std::max(fit.ChiSquare - df, 0.0);
    // Taking the model's own misfit into the maximum keeps CFI between 0 and 1 even where the
    // model fits worse than independence.
    const double nullMisfit = std::max({fit.NullChiSquare - fit.NullDegreesOfFreedom, misfit, 0.0});
    fit.Cfi = nullMisfit > 0.0 ? 1.0 - misfit / nullMisfit : 1.0;
    Eigen::MatrixXd residual = correlation - loadings * loadings.transpose();
    // The uniquenesses absorb the diagonal, so only the p(p − 1) off-diagonal cells count, each
    // pair twice in both the sum and the divisor.
    residual.diagonal().setZero();
    fit.Srmr = p > 1 ? std::sqrt(residual.squaredNorm() / static_cast<double>(p * (p - 1))) : 0.0;
    fit.Bic = fit.ChiSquare - df * std::log(static_cast<double>(observations));
    return fit;
}

void RotateSolution(FactorSolution& solution, const Eigen::MatrixXd& loadings,
                    const RotationSettings& rotation) {
    solution.HeywoodItems = AtLowerBound(solution.Uniquenesses);
    solution.Rotated = Rotate(loadings, rotation);
    const Eigen::MatrixXd& pattern = solution.Rotated.Pattern;
    const Eigen::MatrixXd& phi = solution.Rotated.FactorCorrelations;
    solution.Structure = pattern * phi;
    // Row sums of ΛΦ times Λ, cell by cell, give the diagonal of ΛΦΛᵀ without forming the p × p
    // product.
    solution.Communalities = (pattern * phi).cwiseProduct(pattern).rowwise().sum();
    const Eigen::ArrayXXd squares = pattern.array().square();
    // An item with loadings 0.5 and 0.5 gets 0.5²/0.125 = 2, one with a single nonzero loading
    // gets 1. The floor turns 0/0 into 0 for an item that loads on nothing.
    solution.Complexity =
        squares.rowwise().sum().square() / squares.square().rowwise().sum().max(1e-300);
    solution.ExplainedVariance = ExplainedVariance(pattern, phi);
}

FactorSolution SolveFactors(const Eigen::MatrixXd& correlation, std::size_t observations,
                            int factors, FitMethod method, const RotationSettings& rotation) {
    FactorSolution solution;
    solution.Factors = factors;
    solution.Method = method;
    const Eigen::Index p = correlation.rows();
    if (factors < 0 || factors >= p) {
        solution.FailureMessage =
            "The number of factors must be less than the number of variables.";
        return solution;
    }
    if (IsOrdinalEstimator(method)) {
        solution.FailureMessage = "WLSMV and ULSMV fit ordinal items: they need the items' rows, "
                                  "not only their correlations.";
        return solution;
    }
    Eigen::MatrixXd loadings;
    if (factors == 0) {
        // The independence model: every variable its own.
        if (Eigen::LLT<Eigen::MatrixXd>(correlation).info() != Eigen::Success)
            solution.FailureMessage = "The correlation matrix is not positive definite.";
        // With loadings of zero columns, unit uniquenesses make the implied matrix the identity.
        solution.Uniquenesses = Eigen::VectorXd::Ones(p);
        loadings.resize(p, 0);
    } else if (method == FitMethod::MaximumLikelihood) {
        const FactorFit fit = FitMaximumLikelihood(correlation, factors, observations);
        solution.FailureMessage = fit.FailureMessage;
        // Non-convergence is only passed on: the solution is still judged and rotated, as only a
        // failure message stops it below.
        solution.Converged = fit.Converged;
        solution.Uniquenesses = fit.Uniquenesses;
        loadings = fit.Loadings;
    } else {
        const LeastSquaresFit fit = FitLeastSquares(correlation, factors);
        solution.FailureMessage = fit.FailureMessage;
        solution.Uniquenesses = fit.Uniquenesses;
        loadings = fit.Loadings;
    }
    if (!solution.FailureMessage.empty())
        return solution;
    // Judged before rotating, on loadings whose factors are uncorrelated: ΛΛᵀ of an oblique
    // pattern would leave out Φ and give another implied matrix.
    solution.Fit = FitOfImpliedMatrix(correlation, observations, loadings, solution.Uniquenesses);
    RotateSolution(solution, loadings, rotation);
    return solution;
}

} // namespace tarvodex::factor
