// SPDX-License-Identifier: GPL-3.0-or-later
// Rotation of a factor solution's loadings by the gradient projection algorithm (Jennrich, 2001,
// 2002; Bernaards & Jennrich, 2005): orthogonal (varimax, quartimax, geomin) and oblique
// (oblimin, geomin) criteria, and promax (Hendrickson & White, 1964) from varimax, in the two forms
// R users meet: psych's fa(rotate = "promax"), whose target comes from the row-normalised varimax
// loadings, and stats::promax (psych's Promax), whose target comes from the varimax loadings. A
// rotation criterion can have several minima, so the algorithm starts from the unrotated solution
// and from random orthogonal matrices, keeps the best minimum and says how many it found.
#pragma once

#include <Eigen/Dense>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvodex::factor {

enum class RotationMethod {
    None,
    Varimax,
    Quartimax,
    Oblimin,
    GeominOrthogonal,
    GeominOblique,
    Promax,      // psych's fa(rotate = "promax")
    PromaxStats, // stats::promax
};

// The names the command line and the JSON use: none, varimax, quartimax, oblimin, geomin-t,
// geomin-q, promax, promax-stats.
std::string_view RotationMethodName(RotationMethod method);
std::optional<RotationMethod> RotationMethodFromName(std::string_view name);
// Whether the factors may correlate after the rotation.
bool IsOblique(RotationMethod method);
// Whether a rotation normalises rows unless told otherwise.
bool NormalisesByDefault(RotationMethod method);

struct RotationSettings {
    RotationMethod Method = RotationMethod::Oblimin;
    double ObliminGamma = 0.0;   // 0: quartimin
    double GeominEpsilon = 0.01; // keeps the criterion's logarithms finite for zero loadings
    double PromaxPower = 4.0;    // the power that sharpens varimax's loadings into the target
    // Rows scaled to unit communality while rotating; unset: as psych does it, on for varimax and
    // promax (stats::varimax normalises), off for the gradient projection criteria.
    std::optional<bool> KaiserNormalisation;
    int RandomStarts = 50; // starts in all, the unrotated solution being the first
    std::uint64_t Seed = 1;
    // A k × k orthogonal start in place of the unrotated solution and the random starts: the
    // bootstrap starts each resample near the full sample's solution.
    std::optional<Eigen::MatrixXd> Start;
    // Order the factors by explained variance and sign them (off: as the rotation left them, so
    // that a bootstrap resample keeps its start's order unless the rotation moved away from it).
    bool SortFactors = true;
};

// What the starts found: the criterion at each start's minimum tells the minima apart.
struct RotationStarts {
    int Starts = 0;         // starts that converged
    int NotConverged = 0;   // starts that stopped at the iteration limit
    int DistinctMinima = 0; // distinct criterion values among the converged starts
    int StartsAtBest = 0;   // converged starts that reached the best of them
    // Fewer than half the converged starts reached the best minimum: another set of starts might
    // find a better one.
    bool BestIsRare() const { return 2 * StartsAtBest < Starts; }
};

struct Rotation {
    RotationMethod Method = RotationMethod::None;
    Eigen::MatrixXd Pattern;            // p × k rotated loadings (the pattern matrix if oblique)
    Eigen::MatrixXd FactorCorrelations; // k × k; the identity for orthogonal rotations
    double Criterion = 0.0;             // the criterion's value at the best minimum
    RotationStarts Starts;
    bool Converged = true;
};

// Rotates the p × k unrotated `loadings`. The factors are then ordered by the variance they
// explain, largest first, and each is signed by SignFactor; a single factor, or
// RotationMethod::None, is only ordered and signed.
// +1 or −1: the sign that makes the sum of the factor's cubed loadings positive, so that its
// salient loadings decide and the many small cross-loadings barely count. psych signs by the plain
// column sum, which cross-loadings can tip: a balanced scale such as bfi's extraversion
// (E1, E2 against E3–E5) then turns round between oblimin and promax. The same rule after every
// rotation, whatever the criterion.
double SignFactor(const Eigen::VectorXd& loadings);
Rotation Rotate(const Eigen::MatrixXd& loadings, const RotationSettings& settings);

// The gradient ∂Q/∂Λ of the rotation criterion at `loadings` (zero for none and the promaxes,
// which minimise none): the standard errors of rotated loadings need the criterion's stationarity.
Eigen::MatrixXd RotationCriterionGradient(const Eigen::MatrixXd& loadings,
                                          const RotationSettings& settings);

// The variance each factor explains: the diagonal of Φ ΛᵀΛ (the column sums of squared loadings
// for uncorrelated factors).
Eigen::VectorXd ExplainedVariance(const Eigen::MatrixXd& pattern,
                                  const Eigen::MatrixXd& factorCorrelations);

} // namespace tarvodex::factor
