// SPDX-License-Identifier: GPL-3.0-or-later
#include "factor/rotation.h"

#include "simulation/replication_stream.h"

#include <algorithm>
#include <array>
#include <boost/random/normal_distribution.hpp>
#include <cmath>
#include <numeric>
#include <utility>

namespace tarvodex::factor {

namespace {

constexpr std::uint32_t kRotationDomain = 0x5207A7E;
// The gradient's norm at which a start has converged, and the steps it may take to get there:
// geomin can need thousands.
constexpr double kGradientTolerance = 1e-7;
constexpr int kIterationLimit = 20000;
constexpr double kRoundingFloor = 1e-5;
// Two starts found the same minimum when their criteria differ by less than this (relative).
constexpr double kSameMinimum = 1e-6;

struct CriterionValue {
    double Value = 0.0;
    Eigen::MatrixXd Gradient; // ∂f/∂Λ
};

struct NamedMethod {
    RotationMethod Method;
    std::string_view Name;
};

constexpr std::array<NamedMethod, 8> kNames{{{RotationMethod::None, "none"},
                                             {RotationMethod::Varimax, "varimax"},
                                             {RotationMethod::Quartimax, "quartimax"},
                                             {RotationMethod::Oblimin, "oblimin"},
                                             {RotationMethod::GeominOrthogonal, "geomin-t"},
                                             {RotationMethod::GeominOblique, "geomin-q"},
                                             {RotationMethod::Promax, "promax"},
                                             {RotationMethod::PromaxStats, "promax-stats"}}};

// The criteria to minimise and their gradients, each as Bernaards & Jennrich define it.
CriterionValue Evaluate(const Eigen::MatrixXd& l, const RotationSettings& settings,
                        RotationMethod method) {
    const Eigen::Index p = l.rows();
    const Eigen::Index k = l.cols();
    const Eigen::ArrayXXd squares = l.array().square();
    CriterionValue result;
    switch (method) {
    case RotationMethod::Varimax: {
        // −¼ Σ_j Σ_i (λ²ᵢⱼ − mean_i λ²ᵢⱼ)²
        const Eigen::ArrayXXd centred = squares.rowwise() - squares.colwise().mean();
        result.Value = -0.25 * centred.square().sum();
        result.Gradient = -(l.array() * centred).matrix();
        break;
    }
    case RotationMethod::Quartimax:
        result.Value = -0.25 * squares.square().sum();
        result.Gradient = -(l.array().cube()).matrix();
        break;
    case RotationMethod::Oblimin: {
        // ¼ Σ λ²ᵢⱼ (C L² N)ᵢⱼ with N the off-diagonal ones and C = I − γ/p.
        Eigen::MatrixXd x =
            squares.matrix() * (Eigen::MatrixXd::Ones(k, k) - Eigen::MatrixXd::Identity(k, k));
        if (settings.ObliminGamma != 0.0)
            x = (Eigen::MatrixXd::Identity(p, p) -
                 Eigen::MatrixXd::Constant(p, p, settings.ObliminGamma / static_cast<double>(p))) *
                x;
        result.Value = 0.25 * (squares * x.array()).sum();
        result.Gradient = (l.array() * x.array()).matrix();
        break;
    }
    case RotationMethod::GeominOrthogonal:
    case RotationMethod::GeominOblique: {
        // Σ_i (Π_j (λ²ᵢⱼ + ε))^(1/k)
        const Eigen::ArrayXXd shifted = squares + settings.GeominEpsilon;
        const Eigen::ArrayXd products =
            (shifted.log().rowwise().sum() / static_cast<double>(k)).exp();
        result.Value = products.sum();
        result.Gradient = ((2.0 / static_cast<double>(k)) * (l.array() / shifted)).matrix();
        result.Gradient = products.matrix().asDiagonal() * result.Gradient;
        break;
    }
    case RotationMethod::None:
    case RotationMethod::Promax:
    case RotationMethod::PromaxStats:
        result.Gradient = Eigen::MatrixXd::Zero(p, k);
        break;
    }
    return result;
}

// No step along the projected gradient lowers the criterion although the gradient is already
// small: rounding, not the minimum, stops the descent, so the start has converged.
bool AtRoundingFloor(bool decreased, double gradientSize) {
    return !decreased && gradientSize < kRoundingFloor;
}

struct StartResult {
    Eigen::MatrixXd Transformation; // T
    Eigen::MatrixXd Pattern;
    double Value = 0.0;
    bool Converged = false;
};

// Orthogonal rotation: Λ = A T with T orthogonal, kept orthogonal by the polar factor of each step.
struct OrthogonalGeometry {
    const Eigen::MatrixXd& A;

    Eigen::MatrixXd Pattern(const Eigen::MatrixXd& t) const { return A * t; }
    // ∂f/∂T from ∂f/∂Λ.
    Eigen::MatrixXd Gradient(const Eigen::MatrixXd&, const Eigen::MatrixXd&,
                             const Eigen::MatrixXd& criterionGradient) const {
        return A.transpose() * criterionGradient;
    }
    // The gradient's part along the orthogonal matrices at T: G − T sym(TᵀG).
    Eigen::MatrixXd Project(const Eigen::MatrixXd& t, const Eigen::MatrixXd& gradient) const {
        const Eigen::MatrixXd m = t.transpose() * gradient;
        return gradient - t * (0.5 * (m + m.transpose()));
    }
    Eigen::MatrixXd Retract(const Eigen::MatrixXd& x) const {
        const Eigen::JacobiSVD<Eigen::MatrixXd> svd(x, Eigen::ComputeFullU | Eigen::ComputeFullV);
        return svd.matrixU() * svd.matrixV().transpose();
    }
};

// Oblique rotation: Λ = A (Tᵀ)⁻¹ with T's columns of unit length, Φ = TᵀT.
struct ObliqueGeometry {
    const Eigen::MatrixXd& A;

    Eigen::MatrixXd Pattern(const Eigen::MatrixXd& t) const { return A * t.inverse().transpose(); }
    Eigen::MatrixXd Gradient(const Eigen::MatrixXd& t, const Eigen::MatrixXd& l,
                             const Eigen::MatrixXd& criterionGradient) const {
        return -(l.transpose() * criterionGradient * t.inverse()).transpose();
    }
    // The gradient's part that keeps T's columns of unit length: G − T diag(TᵀG).
    Eigen::MatrixXd Project(const Eigen::MatrixXd& t, const Eigen::MatrixXd& gradient) const {
        const Eigen::RowVectorXd along = t.cwiseProduct(gradient).colwise().sum();
        return gradient - t * along.asDiagonal();
    }
    Eigen::MatrixXd Retract(const Eigen::MatrixXd& x) const {
        // The lengths first: assigning the scaled columns to a matrix that the lazy expression
        // still reads would rescale by lengths already changed.
        const Eigen::VectorXd lengths = x.colwise().norm().transpose();
        return x * lengths.cwiseInverse().asDiagonal();
    }
};

// The gradient projection algorithm from T: a step along the projected gradient, doubled at each
// iteration and halved (up to ten times) until the criterion falls by at least ½ s² α (Bernaards
// & Jennrich, 2005), until the projected gradient is small.
template <typename Geometry>
StartResult GradientProjection(const Geometry& geometry, Eigen::MatrixXd t,
                               const RotationSettings& settings, RotationMethod method) {
    double step = 1.0;
    Eigen::MatrixXd l = geometry.Pattern(t);
    CriterionValue current = Evaluate(l, settings, method);
    Eigen::MatrixXd gradient = geometry.Gradient(t, l, current.Gradient);
    StartResult result;
    for (int iteration = 0; iteration < kIterationLimit; ++iteration) {
        const Eigen::MatrixXd projected = geometry.Project(t, gradient);
        const double size = projected.norm();
        if (size < kGradientTolerance) {
            result.Converged = true;
            break;
        }
        step *= 2.0;
        Eigen::MatrixXd candidate;
        CriterionValue next;
        bool decreased = false;
        for (int halving = 0; halving <= 10 && !decreased; ++halving) {
            candidate = geometry.Retract(t - step * projected);
            l = geometry.Pattern(candidate);
            next = Evaluate(l, settings, method);
            decreased = next.Value < current.Value - 0.5 * size * size * step;
            if (!decreased)
                step /= 2.0;
        }
        if (AtRoundingFloor(decreased, size)) {
            result.Converged = true;
            break;
        }
        t = candidate;
        current = std::move(next);
        gradient = geometry.Gradient(t, l, current.Gradient);
    }
    result.Pattern = geometry.Pattern(t);
    result.Transformation = std::move(t);
    result.Value = current.Value;
    return result;
}

// A random orthogonal k × k matrix: the Q of a QR decomposition of normal deviates, its columns
// signed by R's diagonal so that it is uniform over the orthogonal group.
Eigen::MatrixXd RandomOrthogonal(Eigen::Index k, std::uint64_t seed, std::size_t start) {
    auto stream = simulation::MethodStream(seed, kRotationDomain, 0, start);
    boost::random::normal_distribution<double> normal;
    Eigen::MatrixXd deviates(k, k);
    for (Eigen::Index j = 0; j < k; ++j)
        for (Eigen::Index i = 0; i < k; ++i)
            deviates(i, j) = normal(stream);
    const Eigen::HouseholderQR<Eigen::MatrixXd> qr(deviates);
    Eigen::MatrixXd q = qr.householderQ() * Eigen::MatrixXd::Identity(k, k);
    const Eigen::MatrixXd r = qr.matrixQR().triangularView<Eigen::Upper>();
    for (Eigen::Index j = 0; j < k; ++j)
        if (r(j, j) < 0.0)
            q.col(j) = -q.col(j);
    return q;
}

// All starts of one criterion; the best start's pattern and correlations.
Rotation RotateFromStarts(const Eigen::MatrixXd& a, const RotationSettings& settings,
                          RotationMethod method) {
    const bool oblique = IsOblique(method);
    const Eigen::Index k = a.cols();
    const int starts = settings.Start ? 1 : std::max(settings.RandomStarts, 1);
    std::vector<double> minima;
    std::optional<StartResult> best;
    Rotation rotation;
    rotation.Method = method;
    for (int start = 0; start < starts; ++start) {
        Eigen::MatrixXd initial =
            settings.Start ? *settings.Start
            : start == 0   ? Eigen::MatrixXd::Identity(k, k)
                           : RandomOrthogonal(k, settings.Seed, static_cast<std::size_t>(start));
        StartResult found =
            oblique
                ? GradientProjection(ObliqueGeometry{a}, std::move(initial), settings, method)
                : GradientProjection(OrthogonalGeometry{a}, std::move(initial), settings, method);
        if (!found.Converged) {
            ++rotation.Starts.NotConverged;
            if (!best.has_value())
                best = std::move(found);
            continue;
        }
        minima.push_back(found.Value);
        if (!best.has_value() || !best->Converged || found.Value < best->Value)
            best = std::move(found);
    }
    rotation.Converged = best->Converged;
    rotation.Criterion = best->Value;
    rotation.Pattern = best->Pattern;
    rotation.FactorCorrelations =
        oblique ? Eigen::MatrixXd(best->Transformation.transpose() * best->Transformation)
                : Eigen::MatrixXd::Identity(k, k);
    rotation.Starts.Starts = static_cast<int>(minima.size());
    const auto same = [](double x, double y) {
        return std::abs(x - y) <= kSameMinimum * std::max(1.0, std::abs(y));
    };
    std::sort(minima.begin(), minima.end());
    for (std::size_t i = 0; i < minima.size(); ++i) {
        if (i == 0 || !same(minima[i], minima[i - 1]))
            ++rotation.Starts.DistinctMinima;
        if (same(minima[i], best->Value))
            ++rotation.Starts.StartsAtBest;
    }
    return rotation;
}

// Promax: varimax's loadings raised to a power (keeping their signs) are the target of a least
// squares fit, whose transformation is rescaled so that the factors have unit variance. psych's
// form takes the target and the fit from the rows normalised to unit length when Kaiser's
// normalisation is on (its kaiser(rotate = "Promax")); stats::promax from the loadings as they are.
Rotation Promax(const Eigen::MatrixXd& unrotated, const RotationSettings& settings) {
    Rotation rotation = Rotate(unrotated, [&settings] {
        RotationSettings varimax = settings;
        varimax.Method = RotationMethod::Varimax;
        varimax.KaiserNormalisation =
            settings.KaiserNormalisation.value_or(NormalisesByDefault(settings.Method));
        return varimax;
    }());
    const bool rowsNormalised =
        settings.Method == RotationMethod::Promax && settings.KaiserNormalisation.value_or(true);
    Eigen::VectorXd rowLengths = Eigen::VectorXd::Ones(rotation.Pattern.rows());
    if (rowsNormalised)
        rowLengths = rotation.Pattern.rowwise().norm().cwiseMax(1e-12);
    const Eigen::MatrixXd x = rowLengths.cwiseInverse().asDiagonal() * rotation.Pattern;
    const Eigen::MatrixXd target =
        (x.array() * x.array().abs().pow(settings.PromaxPower - 1.0)).matrix();
    Eigen::MatrixXd u = (x.transpose() * x).ldlt().solve(x.transpose() * target);
    const Eigen::VectorXd scale = (u.transpose() * u).inverse().diagonal().cwiseSqrt();
    u = u * scale.asDiagonal();
    const Eigen::MatrixXd inverse = u.inverse();
    rotation.Method = settings.Method;
    rotation.Pattern = rowLengths.asDiagonal() * (x * u);
    rotation.FactorCorrelations = inverse * inverse.transpose();
    rotation.Criterion = 0.0;
    return rotation;
}

// Factors by explained variance, largest first; each signed by SignFactor.
void OrderAndSign(Rotation& rotation) {
    const Eigen::Index k = rotation.Pattern.cols();
    const Eigen::VectorXd variance =
        ExplainedVariance(rotation.Pattern, rotation.FactorCorrelations);
    std::vector<Eigen::Index> order(static_cast<std::size_t>(k));
    std::iota(order.begin(), order.end(), Eigen::Index{0});
    std::stable_sort(order.begin(), order.end(), [&variance](Eigen::Index x, Eigen::Index y) {
        return variance(x) > variance(y);
    });
    Eigen::MatrixXd pattern(rotation.Pattern.rows(), k);
    Eigen::MatrixXd correlations(k, k);
    Eigen::VectorXd signs(k);
    for (Eigen::Index j = 0; j < k; ++j) {
        const Eigen::Index from = order[static_cast<std::size_t>(j)];
        signs(j) = SignFactor(rotation.Pattern.col(from));
        pattern.col(j) = signs(j) * rotation.Pattern.col(from);
    }
    for (Eigen::Index i = 0; i < k; ++i)
        for (Eigen::Index j = 0; j < k; ++j)
            correlations(i, j) = signs(i) * signs(j) *
                                 rotation.FactorCorrelations(order[static_cast<std::size_t>(i)],
                                                             order[static_cast<std::size_t>(j)]);
    rotation.Pattern = std::move(pattern);
    rotation.FactorCorrelations = std::move(correlations);
}

} // namespace

std::string_view RotationMethodName(RotationMethod method) {
    for (const NamedMethod& named : kNames)
        if (named.Method == method)
            return named.Name;
    return "none";
}

std::optional<RotationMethod> RotationMethodFromName(std::string_view name) {
    for (const NamedMethod& named : kNames)
        if (named.Name == name)
            return named.Method;
    return std::nullopt;
}

double SignFactor(const Eigen::VectorXd& loadings) {
    return loadings.array().cube().sum() < 0.0 ? -1.0 : 1.0;
}

bool IsOblique(RotationMethod method) {
    return method == RotationMethod::Oblimin || method == RotationMethod::GeominOblique ||
           method == RotationMethod::Promax || method == RotationMethod::PromaxStats;
}

bool NormalisesByDefault(RotationMethod method) {
    return method == RotationMethod::Varimax || method == RotationMethod::Promax ||
           method == RotationMethod::PromaxStats;
}

Eigen::MatrixXd RotationCriterionGradient(const Eigen::MatrixXd& loadings,
                                          const RotationSettings& settings) {
    return Evaluate(loadings, settings, settings.Method).Gradient;
}

Eigen::VectorXd ExplainedVariance(const Eigen::MatrixXd& pattern,
                                  const Eigen::MatrixXd& factorCorrelations) {
    return (factorCorrelations * pattern.transpose() * pattern).diagonal();
}

Rotation Rotate(const Eigen::MatrixXd& loadings, const RotationSettings& settings) {
    const Eigen::Index k = loadings.cols();
    Rotation rotation;
    if ((settings.Method == RotationMethod::Promax ||
         settings.Method == RotationMethod::PromaxStats) &&
        k > 1) {
        rotation = Promax(loadings, settings);
    } else if (settings.Method == RotationMethod::None || k < 2) {
        rotation.Method = settings.Method;
        rotation.Pattern = loadings;
        rotation.FactorCorrelations = Eigen::MatrixXd::Identity(k, k);
    } else {
        // Kaiser's normalisation: every row to unit length while rotating, so that items with
        // small communalities weigh as much as the others.
        Eigen::VectorXd rowLengths = Eigen::VectorXd::Ones(loadings.rows());
        if (settings.KaiserNormalisation.value_or(NormalisesByDefault(settings.Method)))
            rowLengths = loadings.rowwise().norm().cwiseMax(1e-12);
        const Eigen::MatrixXd normalised = rowLengths.cwiseInverse().asDiagonal() * loadings;
        rotation = RotateFromStarts(normalised, settings, settings.Method);
        rotation.Pattern = rowLengths.asDiagonal() * rotation.Pattern;
    }
    if (settings.SortFactors)
        OrderAndSign(rotation);
    return rotation;
}

} // namespace tarvodex::factor
