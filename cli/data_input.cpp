// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/data_input.h"

#include "data/correlation.h"

namespace tarvodex::cli {

DataInput ReadDataInput(const std::string& path, const data::DataOptions& options, bool spearman) {
    DataInput input;
    input.Data = data::ReadDataFile(path, options);
    if (!input.Data.FailureMessage.empty()) {
        input.FailureMessage = input.Data.FailureMessage;
        return input;
    }
    input.Notes.push_back("Data: " + data::DescribeDataSet(input.Data));
    if (spearman) {
        data::RankTransform(input.Data);
        input.Notes.push_back("Spearman's rank correlations.");
    }
    data::DataEigenvalues eigenvalues = data::EigenvaluesOf(input.Data);
    input.Correlation = std::move(eigenvalues.Correlation);
    input.Warnings = std::move(eigenvalues.Warnings);
    input.Observed.Subjects = static_cast<std::int64_t>(input.Data.Rows);
    input.Observed.Eigenvalues = std::move(eigenvalues.Accepted);
    const std::size_t leftOut = eigenvalues.LeftOut;
    if (leftOut > 0)
        input.Notes.push_back(std::to_string(leftOut) + " eigenvalue" +
                              (leftOut == 1 ? " is" : "s are") +
                              " below 0.0001, the smallest an interval is computed for, and left "
                              "out.");
    return input;
}

} // namespace tarvodex::cli
