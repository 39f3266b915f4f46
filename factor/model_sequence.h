// SPDX-License-Identifier: GPL-3.0-or-later
// The retention criteria that compare fitted factor models: the sequential χ² model test and the
// Hull method, both on the maximum likelihood fits of 0, 1, 2, … factors to one correlation
// matrix.
// - Sequential model test (Lawley, 1940; as compared by Auerswald & Moshagen, 2019): from k = 0
//   up, the first k whose χ² test of exact fit is not significant at α. None when every model
//   with degrees of freedom left is rejected.
// - Hull (Lorenzo-Seva, Timmerman & Kiers, 2011, after Ceulemans & Kiers, 2006): the fits of
//   0 … J factors, with the CFI as goodness of fit and the number of free parameters
//   pk − k(k − 1)/2 as complexity (the paper's "degrees of freedom" of a solution); solutions that
//   a simpler one fits better are left out, then every one on or below the line through its
//   neighbours, until the upper convex hull remains; of its inner solutions the one with the
//   largest scree-test value st = [(fᵢ − fᵢ₋₁)/(cᵢ − cᵢ₋₁)] / [(fᵢ₊₁ − fᵢ)/(cᵢ₊₁ − cᵢ)] is chosen.
//   Where the fit stops rising (the CFI reaches its ceiling of 1, so that further factors fit
//   equally or, with no degrees of freedom left, a hair worse), the solution before the plateau
//   gets an infinite st, also when it ends the hull: without that a clean structure would leave
//   its true solution at the end of the hull, where it cannot be chosen. The last solution fitted
//   (J) is never chosen, as in the paper.
//   J is the parallel analysis's count plus one, as the paper advises, and no more than the
//   largest k with degrees of freedom left.
#pragma once

#include "factor/ml_fit.h"

#include <Eigen/Dense>
#include <cstddef>
#include <optional>
#include <vector>

namespace tarvodex::factor {

// The largest k whose model has degrees of freedom left ((p − k)² ≥ p + k), at most p − 1.
int LargestIdentifiedFactors(std::size_t variables);

// The fits of 0 … `most` factors (fewer where a fit fails: the sequence stops before it).
std::vector<FactorFit> FitSequence(const Eigen::MatrixXd& correlation, int most,
                                   std::size_t observations);

struct SequentialTest {
    std::optional<int> Count; // none: every model tested was rejected
    int LargestTested = 0;
    double Alpha = 0.05;
};

SequentialTest SequentialModelTest(const Eigen::MatrixXd& correlation, std::size_t observations,
                                   double alpha = 0.05);

// One solution on Hull's plane.
struct HullPoint {
    int Factors = 0;
    double Complexity = 0.0; // free parameters
    double Fit = 0.0;        // CFI
    bool OnHull = false;
    std::optional<double> ScreeTest; // inner hull solutions only
};

struct HullResult {
    std::vector<HullPoint> Points;
    std::optional<int> Count; // none where the hull has no inner solution
    int LargestFitted = 0;
};

// The hull and its choice from solutions already fitted, in order of complexity.
HullResult HullOfSolutions(std::vector<HullPoint> points);

// Fits 0 … `most` factors by maximum likelihood and chooses by their CFI.
HullResult HullMethod(const Eigen::MatrixXd& correlation, std::size_t observations, int most);

} // namespace tarvodex::factor
