// SPDX-License-Identifier: GPL-3.0-or-later
#include "factor/robust_fit.h"

#include "factor/ml_fit.h"
#include "factor/noncentral_chi_square.h"
#include "factor/polychoric_covariance.h"

#include <algorithm>
#include <cmath>

namespace tarvodex::factor {

namespace {

struct Interval {
    double Lower = 0.0;
    double Upper = 0.0;
};

// √(c λ / (N df)) at the noncentralities that put `statistic` at the 95th and 5th percentiles.
Interval RmseaInterval(double statistic, double df, double n, double c) {
    Interval interval;
    if (df < 1.0 || !std::isfinite(statistic))
        return interval;
    interval.Lower = std::sqrt(c * Noncentrality(statistic, df, 0.95) / (n * df));
    interval.Upper = std::sqrt(c * Noncentrality(statistic, df, 0.05) / (n * df));
    return interval;
}

double Rmsea(double statistic, double df, double n, double c) {
    return df > 0.0 ? std::sqrt(std::max(statistic / n / df - c / n, 0.0)) : 0.0;
}

// lavaan's CFI and TLI, with the expected values c·df of the two statistics.
double Cfi(double x, double df, double x0, double df0, double c = 1.0, double c0 = 1.0) {
    const double t1 = std::max(x - c * df, 0.0);
    const double t2 = std::max({x - c * df, x0 - c0 * df0, 0.0});
    return t2 > 0.0 ? 1.0 - t1 / t2 : 1.0;
}

double Tli(double x, double df, double x0, double df0, double c = 1.0, double c0 = 1.0) {
    const double t1 = (x - c * df) * df0;
    const double t2 = (x0 - c0 * df0) * df;
    return df > 0.0 && std::abs(t2) > 0.0 ? 1.0 - t1 / t2 : 1.0;
}

// tr(A) and tr(A²) of A = UΓ, which is similar to M G̃ with G̃ = W^½ΓW^½ and M = I − QQᵀ, Q an
// orthonormal basis of W^½Δ: with C = G̃Q, tr(MG̃) = tr G̃ − tr(QᵀC) and
// tr((MG̃)²) = ‖G̃‖² − 2‖C‖² + ‖QᵀC‖², so that no second matrix of Γ's size is held.
struct Traces {
    double First = 0.0;
    double Second = 0.0;
};

Traces ProjectedTraces(const Eigen::MatrixXd& gamma, const Eigen::VectorXd& weights,
                       const Eigen::MatrixXd& basis, const Eigen::MatrixXd& product) {
    Traces traces;
    traces.First = weights.dot(gamma.diagonal());
    for (Eigen::Index s = 0; s < gamma.cols(); ++s)
        traces.Second +=
            weights(s) * (gamma.col(s).array().square() * weights.array()).sum(); // ‖G̃‖²
    if (basis.cols() > 0) {
        const Eigen::MatrixXd inner = basis.transpose() * product;
        traces.First -= inner.trace();
        traces.Second += -2.0 * product.squaredNorm() + inner.squaredNorm();
    }
    return traces;
}

} // namespace

RobustFit RobustFitStatistics(const Eigen::MatrixXd& correlation, const Eigen::MatrixXd& gamma,
                              const Eigen::VectorXd& weights, const Eigen::MatrixXd& loadings,
                              std::size_t observations) {
    RobustFit fit;
    const Eigen::Index p = correlation.rows();
    const Eigen::Index k = loadings.cols();
    const Eigen::Index pairs = p * (p - 1) / 2;
    const double n = static_cast<double>(observations);
    const Eigen::MatrixXd implied = loadings * loadings.transpose();
    Eigen::VectorXd residual(pairs), observed(pairs);
    // Δ: the derivatives of the pairs' implied correlations with respect to the loadings.
    Eigen::MatrixXd delta = Eigen::MatrixXd::Zero(pairs, p * k);
    for (Eigen::Index j = 0; j < p; ++j)
        for (Eigen::Index i = j + 1; i < p; ++i) {
            const Eigen::Index r = PairIndex(i, j, p);
            observed(r) = correlation(i, j);
            residual(r) = correlation(i, j) - implied(i, j);
            for (Eigen::Index f = 0; f < k; ++f) {
                delta(r, i * k + f) = loadings(j, f);
                delta(r, j * k + f) = loadings(i, f);
            }
        }
    const Eigen::VectorXd root = weights.cwiseSqrt();
    // lavaan's statistics of polychoric fits have N − 1 where the least squares discrepancy is
    // concerned, and so do all its RMSEAs; the ML discrepancy of the robust indices has N.
    const double n1 = n - 1.0;
    fit.ChiSquare = n1 * weights.dot(residual.cwiseProduct(residual));
    fit.DegreesOfFreedom = static_cast<double>(pairs - p * k + k * (k - 1) / 2);
    fit.BaselineChiSquare = n1 * weights.dot(observed.cwiseProduct(observed));
    fit.BaselineDegreesOfFreedom = static_cast<double>(pairs);
    const double df = fit.DegreesOfFreedom;
    const double df0 = fit.BaselineDegreesOfFreedom;

    // W^½ Δ spans the model's tangent space; its rank drops the k(k − 1)/2 rotations.
    const Eigen::MatrixXd scaledDelta = root.asDiagonal() * delta;
    const Eigen::BDCSVD<Eigen::MatrixXd> svd(scaledDelta, Eigen::ComputeThinU);
    const Eigen::Index rank = std::min<Eigen::Index>(p * k - k * (k - 1) / 2, svd.rank());
    const Eigen::MatrixXd basis = svd.matrixU().leftCols(rank);
    // C = G̃Q = W^½ Γ (W^½ Q).
    const Eigen::MatrixXd product =
        root.asDiagonal() * (gamma * (root.asDiagonal() * basis).eval());

    const auto scaleAndShift = [](double statistic, double dof, const Traces& traces,
                                  double& scaled, double& factor, double* shift) {
        // Without degrees of freedom there is nothing to adjust: the statistic stays as it is.
        if (!(dof > 0.0 && traces.Second > 0.0)) {
            scaled = statistic;
            return;
        }
        const double a = std::sqrt(dof / traces.Second);
        const double b = dof - a * traces.First;
        scaled = a * statistic + b;
        factor = 1.0 / a;
        if (shift != nullptr)
            *shift = b;
    };
    scaleAndShift(fit.ChiSquare, df, ProjectedTraces(gamma, weights, basis, product),
                  fit.ChiSquareScaled, fit.ScalingFactor, &fit.ShiftParameter);
    scaleAndShift(fit.BaselineChiSquare, df0,
                  ProjectedTraces(gamma, weights, Eigen::MatrixXd(), product),
                  fit.BaselineChiSquareScaled, fit.BaselineScalingFactor, nullptr);
    if (df > 0.0) {
        fit.PValue = ChiSquareUpperTail(fit.ChiSquare, df);
        fit.PValueScaled = ChiSquareUpperTail(fit.ChiSquareScaled, df);
    }
    fit.Cfi = Cfi(fit.ChiSquare, df, fit.BaselineChiSquare, df0);
    fit.Tli = Tli(fit.ChiSquare, df, fit.BaselineChiSquare, df0);
    fit.CfiScaled = Cfi(fit.ChiSquareScaled, df, fit.BaselineChiSquareScaled, df0);
    fit.TliScaled = Tli(fit.ChiSquareScaled, df, fit.BaselineChiSquareScaled, df0);
    fit.Rmsea = Rmsea(fit.ChiSquare, df, n1, 1.0);
    const Interval standard = RmseaInterval(fit.ChiSquare, df, n1, 1.0);
    fit.RmseaLower = standard.Lower;
    fit.RmseaUpper = standard.Upper;
    fit.RmseaScaled = Rmsea(fit.ChiSquareScaled, df, n1, 1.0);
    const Interval scaled = RmseaInterval(fit.ChiSquareScaled, df, n1, 1.0);
    fit.RmseaLowerScaled = scaled.Lower;
    fit.RmseaUpperScaled = scaled.Upper;

    // The robust indices judge the normal-theory ML discrepancy of the implied correlations.
    Eigen::MatrixXd sigma = implied;
    sigma.diagonal().setOnes();
    const Eigen::LLT<Eigen::MatrixXd> sigmaCholesky(sigma);
    const Eigen::LLT<Eigen::MatrixXd> sampleCholesky(correlation);
    const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> spectrum(correlation,
                                                                  Eigen::EigenvaluesOnly);
    fit.RobustAvailable = sigmaCholesky.info() == Eigen::Success &&
                          sampleCholesky.info() == Eigen::Success &&
                          spectrum.eigenvalues().minCoeff() >= std::sqrt(2.220446049250313e-16);
    if (fit.RobustAvailable && df > 0.0) {
        const auto logDeterminant = [](const Eigen::LLT<Eigen::MatrixXd>& factor) {
            return 2.0 * factor.matrixLLT().diagonal().array().log().sum();
        };
        const double logR = logDeterminant(sampleCholesky);
        const double ml = logDeterminant(sigmaCholesky) - logR +
                          sigmaCholesky.solve(correlation).trace() - static_cast<double>(p);
        const double robustStatistic = n * ml;
        const double robustBaseline = -n * logR;
        // The normal-theory weight V of the correlations at Σ: (Σ⁻¹)_ik (Σ⁻¹)_jl +
        // (Σ⁻¹)_il (Σ⁻¹)_jk. c·df = tr(M Ṽ M G̃) with Ṽ = W^-½ V W^-½, which with E = ṼQ is
        // Σ V∘Γ − 2 Σ E∘C + tr((QᵀE)(QᵀC)).
        const Eigen::MatrixXd inverse = sigmaCholesky.solve(Eigen::MatrixXd::Identity(p, p));
        Eigen::MatrixXd normal(pairs, pairs);
        for (Eigen::Index j = 0; j < p; ++j)
            for (Eigen::Index i = j + 1; i < p; ++i) {
                const Eigen::Index r = PairIndex(i, j, p);
                for (Eigen::Index l = 0; l < p; ++l)
                    for (Eigen::Index m = l + 1; m < p; ++m)
                        normal(r, PairIndex(m, l, p)) =
                            inverse(i, m) * inverse(j, l) + inverse(i, l) * inverse(j, m);
            }
        const Eigen::VectorXd inverseRoot = root.cwiseInverse();
        const Eigen::MatrixXd e =
            inverseRoot.asDiagonal() * (normal * (inverseRoot.asDiagonal() * basis).eval());
        const double c = (normal.cwiseProduct(gamma).sum() - 2.0 * e.cwiseProduct(product).sum() +
                          ((basis.transpose() * e) * (basis.transpose() * product)).trace()) /
                         df;
        const double c0 = gamma.trace() / df0;
        fit.RmseaRobust = Rmsea(robustStatistic, df, n1, c);
        const Interval robust = RmseaInterval(robustStatistic / c, df, n1, c);
        fit.RmseaLowerRobust = robust.Lower;
        fit.RmseaUpperRobust = robust.Upper;
        fit.CfiRobust = Cfi(robustStatistic, df, robustBaseline, df0, c, c0);
        fit.TliRobust = Tli(robustStatistic, df, robustBaseline, df0, c, c0);
    }
    fit.Srmr = std::sqrt(residual.squaredNorm() / static_cast<double>(p * (p + 1) / 2));
    return fit;
}

} // namespace tarvodex::factor
