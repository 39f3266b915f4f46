// SPDX-License-Identifier: GPL-3.0-or-later
// `tarvodex-cli fit`: a data file's factor solution for K factors, rotated, with its fit and the
// reliability of its scales, as one JSON document for scripts or as a table for reading.
#pragma once

#include "factor/reliability.h"
#include "factor/solution.h"

#include <ostream>
#include <string>
#include <vector>

namespace tarvodex::cli {

// What the output describes: the solution and where its correlation matrix came from.
struct SolutionReport {
    std::vector<std::string> Names; // the variables, in the matrix's order
    std::size_t Rows = 0;           // N
    std::string Correlation;        // "Pearson", "polychoric", …
    bool Ordinal = false;           // polychoric or tetrachoric: alpha is ordinal alpha
    factor::RotationSettings Rotation;
    double LoadingCut = factor::kDefaultLoadingCut;
    factor::FactorSolution Solution;
    factor::Reliability Reliability;
};

// The warnings the solution calls for (Heywood cases, a best minimum found by few starts, a
// rotation or fit that stopped short, no degrees of freedom), one sentence each.
std::vector<std::string> SolutionWarnings(const SolutionReport& report);

// The document, laid out as the other documents (indent of two).
void WriteSolutionJson(const SolutionReport& report, std::ostream& out);

// The table: items sorted by scale and loading, loadings below the cut left blank, then the
// explained variance, factor correlations, fit, reliability and what the starts found.
void WriteSolutionTable(const SolutionReport& report, std::ostream& out);

} // namespace tarvodex::cli
