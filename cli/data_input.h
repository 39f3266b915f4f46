// SPDX-License-Identifier: GPL-3.0-or-later
// `--data FILE`: the subject count and the eigenvalues from a data file, as if typed: N is the
// rows used, the eigenvalues those of the correlation matrix of the variables chosen, without
// any below the smallest eigenvalue the report accepts.
#pragma once

#include "data/data_set.h"
#include "engine/calculate.h"

#include <string>
#include <vector>

namespace tarvodex::cli {

struct DataInput {
    data::DataSet Data;
    std::vector<double> Correlation; // p × p, column after column
    ObservedInput Observed;
    std::vector<std::string> Notes;    // what was read and left out, for standard error
    std::vector<std::string> Warnings; // a pairwise matrix that is not positive semi-definite
    std::string FailureMessage;
};

// `spearman`: rank correlations in place of Pearson's.
DataInput ReadDataInput(const std::string& path, const data::DataOptions& options,
                        bool spearman = false);

} // namespace tarvodex::cli
