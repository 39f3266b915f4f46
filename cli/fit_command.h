// SPDX-License-Identifier: GPL-3.0-or-later
// `tarvodex-cli fit`: a data file's maximum likelihood factor fit as one JSON document, so that a
// script can read the uniquenesses, loadings and fit statistics that the model criteria use.
#pragma once

#include "analysis/prepared_data.h"
#include "cli/command_line.h"
#include "factor/ml_fit.h"

#include <ostream>

namespace tarvodex::cli {

// The fit and the data it came from, laid out as the other documents (indent of two).
void WriteFitJson(const analysis::PreparedData& data, const factor::FactorFit& fit,
                  std::ostream& out);

} // namespace tarvodex::cli
