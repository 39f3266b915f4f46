// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/data_input.h"

namespace tarvodex::cli {

std::shared_ptr<const analysis::PreparedData> ReadDataInput(const std::string& path,
                                                            const data::DataOptions& options,
                                                            analysis::Correlation correlation) {
    return std::make_shared<const analysis::PreparedData>(
        analysis::PrepareData(data::ReadDataFile(path, options), correlation));
}

} // namespace tarvodex::cli
