// SPDX-License-Identifier: GPL-3.0-or-later
// The factor solution of continuous data with missing values by full-information maximum
// likelihood, as the command line's fit reports it: every row with a value kept, the saturated
// model by EM, the fit from the rows themselves.
#pragma once

#include "analysis/prepared_data.h"
#include "analysis/solution_report.h"
#include "data/data_set.h"
#include "data/em_covariance.h"

#include <string>
#include <vector>

namespace tarvodex::analysis {

struct FullInformationData {
    std::vector<data::MissingPattern> Patterns;
    data::EmEstimate Em;
    std::string Note; // what was read and how, for the user
};

// The EM estimate of `data`, read keeping every row (MissingData::FullInformation).
FullInformationData EstimateFullInformation(const data::DataSet& data);
// The same from data prepared for full-information ML, whose EM estimate is already there.
FullInformationData FullInformationOf(const PreparedData& prepared);

// The rotated k-factor solution and the reliability of its scales.
SolutionReport SolveFullInformationReport(std::vector<std::string> names,
                                          const FullInformationData& data, int factors,
                                          const factor::RotationSettings& rotation,
                                          double loadingCut);

} // namespace tarvodex::analysis
