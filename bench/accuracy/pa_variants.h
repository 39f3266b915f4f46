// SPDX-License-Identifier: GPL-3.0-or-later
// The accuracy study's comparison of what parallel analysis compares, on a data set's Pearson
// correlations: the full matrix's eigenvalues; the reduced matrix's with squared multiple
// correlations on the diagonal; and the reduced matrix's with the communalities of a one-factor
// fit on the diagonal (psych's fa.parallel default, SMC = FALSE). Each against the 95th
// percentile of the same variant of `replications` simulated normal data sets of the same N and p.
// Study code only: the program offers the first two.
#pragma once

#include "data/data_set.h"

#include <cstddef>
#include <cstdint>

namespace tarvodex::study {

struct PaVariantCounts {
    std::size_t Full = 0;
    std::size_t Smc = 0;
    std::size_t OneFactor = 0;
};

PaVariantCounts ParallelAnalysisVariants(const data::DataSet& data, std::size_t replications,
                                         std::uint64_t seed);

} // namespace tarvodex::study
