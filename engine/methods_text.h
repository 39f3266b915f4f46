// SPDX-License-Identifier: GPL-3.0-or-later
// A short paragraph for the methods section of a paper: the settings of a retention analysis, its
// result and the references, for the researcher to paste and edit.
#pragma once

#include "engine/criteria.h"
#include "engine/retention.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tarvodex::engine {

// `randomSource` says where the random eigenvalues came from, in the user's words ("parallel
// analysis, 95th percentile of 1000 random data sets"); empty: "parallel analysis".
// What a simulated parallel analysis adds: its percentile criterion (Glorfeld, 1995), Crawford's
// criterion (Crawford et al., 2010), and the counts of the other criteria.
// The bootstrap method adds its resamples and seed; a permutation cites Buja and Eyuboglu (1992).
struct MethodsExtras {
    bool CitesGlorfeld = false;
    bool CitesCrawford = false;
    bool CitesBuja = false;
    const CriteriaCounts* Criteria = nullptr;
    std::size_t BootstrapResamples = 0;
    std::uint64_t BootstrapSeed = 0;
    // The opening sentences: the software, the analysis, the variables and N, and for a data file
    // its correlations, rows and smoothing; then what the references below cite: the polychoric
    // estimator (Olsson, 1979), the smoothing (Wothke, 1993) and ordinal reference data (Garrido,
    // Abad & Ponsoda, 2013).
    std::string Opening;
    bool CitesOlsson = false;
    bool CitesWothke = false;
    bool CitesGarrido = false;
    // The EM estimate (Dempster, Laird & Rubin, 1977) and full-information maximum likelihood
    // (Arbuckle, 1996; Enders, 2010) of data with missing values.
    bool CitesFullInformation = false;
};

std::string MethodsText(const RetentionAnalysis& analysis, std::string_view randomSource,
                        const MethodsExtras& extras = {});

} // namespace tarvodex::engine
