// SPDX-License-Identifier: GPL-3.0-or-later
// The reliability of the scales a factor solution defines: each item belongs to the factor of its
// largest loading (when that reaches the cut), items loading negatively are reverse-keyed, and
// each scale gets Cronbach's alpha of the correlation matrix analysed (ordinal alpha when it is
// polychoric) and McDonald's omega from the solution. With two or more factors a Schmid–Leiman
// transformation gives the general factor behind the correlated ones and omega hierarchical, the
// share of the total score's variance that the general factor explains (McDonald, 1999; Zinbarg
// et al., 2005). The figures are those of psych's alpha and omega on the same matrix and solution.
#pragma once

#include "factor/solution.h"

#include <Eigen/Dense>
#include <optional>
#include <vector>

namespace tarvodex::factor {

inline constexpr double kDefaultLoadingCut = 0.30;

struct ScaleReliability {
    int Factor = 0;                // 0-based column of the rotated solution
    std::vector<int> Items;        // 0-based, in item order
    std::vector<int> ReverseKeyed; // the items among them that load negatively
    std::optional<double> Alpha;   // standardised alpha; none for a scale of one item
    double Omega = 0.0;            // ((Σ general)² + (Σ group)²) / variance of the keyed sum
    std::optional<double> OmegaGeneral; // (Σ general)² / that variance, for k ≥ 2
};

struct Reliability {
    std::vector<ScaleReliability> Scales;    // one per factor that has items, in factor order
    std::vector<int> Unassigned;             // items whose largest loading is below the cut
    double OmegaTotal = 0.0;                 // of all items: 1 − Σψ / variance of the keyed sum
    std::optional<double> OmegaHierarchical; // for k ≥ 2 with positively correlated factors
    Eigen::VectorXd GeneralLoadings;         // Schmid–Leiman: the items' general factor loadings
    Eigen::MatrixXd GroupLoadings;           // and their loadings on the residualised factors
};

Reliability EstimateReliability(const Eigen::MatrixXd& correlation, const FactorSolution& solution,
                                double cut = kDefaultLoadingCut);

} // namespace tarvodex::factor
