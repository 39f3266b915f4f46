// SPDX-License-Identifier: GPL-3.0-or-later
#include "factor/loading_standard_errors.h"

#include "factor/polychoric_covariance.h"

#include <cmath>

namespace tarvodex::factor {

namespace {

// The parameters: Λ item by item (element (i, f) at i·k + f), then for an oblique rotation the
// factor correlations below the diagonal, column after column.
struct Parameters {
    Eigen::Index P = 0;
    Eigen::Index K = 0;
    bool Oblique = false;
    Eigen::Index Count() const { return P * K + (Oblique ? K * (K - 1) / 2 : 0); }
};

void Unpack(const Parameters& shape, const Eigen::VectorXd& theta, Eigen::MatrixXd& lambda,
            Eigen::MatrixXd& phi) {
    lambda.resize(shape.P, shape.K);
    for (Eigen::Index i = 0; i < shape.P; ++i)
        lambda.row(i) = theta.segment(i * shape.K, shape.K).transpose();
    phi = Eigen::MatrixXd::Identity(shape.K, shape.K);
    if (!shape.Oblique)
        return;
    Eigen::Index at = shape.P * shape.K;
    for (Eigen::Index g = 0; g < shape.K; ++g)
        for (Eigen::Index f = g + 1; f < shape.K; ++f)
            phi(f, g) = phi(g, f) = theta(at++);
}

// The rotation's stationarity conditions at θ, written as lavaan writes them: Z = ΛᵀG with
// offdiag(Z − diag(Z) Φ) = 0 for an oblique rotation, the rows of Λ first divided by
// √(diag(ΛΛᵀ) + θ), θ = 1 − diag(ΛΦΛᵀ) the items' residual variances. (That divisor is 1 for
// uncorrelated factors only; its derivatives shape the constraints' tangent space and so the
// standard errors, and lavaan's are matched by keeping it.)
Eigen::VectorXd Constraints(const Parameters& shape, const Eigen::VectorXd& theta,
                            const RotationSettings& rotation) {
    Eigen::MatrixXd lambda, phi;
    Unpack(shape, theta, lambda, phi);
    const Eigen::Index k = shape.K;
    Eigen::VectorXd h(shape.Oblique ? k * (k - 1) : k * (k - 1) / 2);
    Eigen::Index at = 0;
    if (shape.Oblique) {
        const Eigen::VectorXd variance = lambda.rowwise().squaredNorm() +
                                         Eigen::VectorXd::Ones(shape.P) -
                                         (lambda * phi).cwiseProduct(lambda).rowwise().sum();
        const Eigen::MatrixXd scaled = variance.cwiseSqrt().cwiseInverse().asDiagonal() * lambda;
        const Eigen::MatrixXd z = scaled.transpose() * RotationCriterionGradient(scaled, rotation);
        const Eigen::MatrixXd m = z - z.diagonal().asDiagonal() * phi;
        for (Eigen::Index f = 0; f < k; ++f)
            for (Eigen::Index e = 0; e < k; ++e)
                if (e != f)
                    h(at++) = m(f, e);
    } else {
        const Eigen::MatrixXd g = RotationCriterionGradient(lambda, rotation);
        const Eigen::MatrixXd m = lambda.transpose() * g;
        for (Eigen::Index f = 0; f < k; ++f)
            for (Eigen::Index e = f + 1; e < k; ++e)
                h(at++) = m(f, e) - m(e, f);
    }
    return h;
}

} // namespace

Eigen::MatrixXd RobustLoadingStandardErrors(const Eigen::MatrixXd& pattern,
                                            const Eigen::MatrixXd& factorCorrelations,
                                            const RotationSettings& rotation,
                                            const Eigen::MatrixXd& gamma,
                                            const Eigen::VectorXd& weights,
                                            std::size_t observations) {
    const RotationMethod method = rotation.Method;
    const bool criterion = method != RotationMethod::None && method != RotationMethod::Promax &&
                           method != RotationMethod::PromaxStats;
    if (!criterion || rotation.KaiserNormalisation.value_or(NormalisesByDefault(method)))
        return {};
    const Parameters shape{pattern.rows(), pattern.cols(), IsOblique(method) && pattern.cols() > 1};
    const Eigen::Index p = shape.P;
    const Eigen::Index k = shape.K;
    const Eigen::Index count = shape.Count();
    Eigen::VectorXd theta(count);
    for (Eigen::Index i = 0; i < p; ++i)
        theta.segment(i * k, k) = pattern.row(i).transpose();
    if (shape.Oblique) {
        Eigen::Index at = p * k;
        for (Eigen::Index g = 0; g < k; ++g)
            for (Eigen::Index f = g + 1; f < k; ++f)
                theta(at++) = factorCorrelations(f, g);
    }
    // Δ: the pairs' implied correlations λᵢᵀΦλⱼ differentiated.
    const Eigen::Index pairs = p * (p - 1) / 2;
    const Eigen::MatrixXd phiLambda = pattern * factorCorrelations; // row i: (Φλᵢ)ᵀ
    Eigen::MatrixXd delta = Eigen::MatrixXd::Zero(pairs, count);
    for (Eigen::Index j = 0; j < p; ++j)
        for (Eigen::Index i = j + 1; i < p; ++i) {
            const Eigen::Index r = PairIndex(i, j, p);
            delta.block(r, i * k, 1, k) = phiLambda.row(j);
            delta.block(r, j * k, 1, k) = phiLambda.row(i);
            if (shape.Oblique) {
                Eigen::Index at = p * k;
                for (Eigen::Index g = 0; g < k; ++g)
                    for (Eigen::Index f = g + 1; f < k; ++f)
                        delta(r, at++) =
                            pattern(i, f) * pattern(j, g) + pattern(i, g) * pattern(j, f);
            }
        }
    const Eigen::MatrixXd weighted = weights.asDiagonal() * delta;
    const Eigen::MatrixXd information = delta.transpose() * weighted;
    const Eigen::MatrixXd meat = weighted.transpose() * gamma * weighted;
    // The constraints' Jacobian by central differences.
    const Eigen::Index constraints = Constraints(shape, theta, rotation).size();
    Eigen::MatrixXd jacobian(constraints, count);
    for (Eigen::Index c = 0; c < count; ++c) {
        const double step = 1e-6 * std::max(1.0, std::abs(theta(c)));
        Eigen::VectorXd up = theta, down = theta;
        up(c) += step;
        down(c) -= step;
        jacobian.col(c) =
            (Constraints(shape, up, rotation) - Constraints(shape, down, rotation)) / (2.0 * step);
    }
    Eigen::MatrixXd bordered = Eigen::MatrixXd::Zero(count + constraints, count + constraints);
    bordered.topLeftCorner(count, count) = information;
    bordered.topRightCorner(count, constraints) = jacobian.transpose();
    bordered.bottomLeftCorner(constraints, count) = jacobian;
    const Eigen::FullPivLU<Eigen::MatrixXd> lu(bordered);
    if (!lu.isInvertible())
        return {};
    const Eigen::MatrixXd inverse = lu.inverse().topLeftCorner(count, count);
    const Eigen::MatrixXd covariance =
        inverse * meat * inverse / (static_cast<double>(observations) - 1.0);
    Eigen::MatrixXd errors(p, k);
    for (Eigen::Index i = 0; i < p; ++i)
        for (Eigen::Index f = 0; f < k; ++f)
            errors(i, f) = std::sqrt(std::max(covariance(i * k + f, i * k + f), 0.0));
    return errors;
}

} // namespace tarvodex::factor
