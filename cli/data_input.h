// SPDX-License-Identifier: GPL-3.0-or-later
// `--data FILE`: the data file read, its variables chosen and prepared for the analysis with the
// correlation asked for.
#pragma once

#include "analysis/prepared_data.h"
#include "data/data_set.h"

#include <memory>
#include <string>

namespace tarvodex::cli {

// The prepared data, or (FailureMessage set) why the file cannot be analysed.
std::shared_ptr<const analysis::PreparedData> ReadDataInput(const std::string& path,
                                                            const data::DataOptions& options,
                                                            analysis::Correlation correlation);

} // namespace tarvodex::cli
