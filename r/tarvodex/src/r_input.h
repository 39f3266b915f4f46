// SPDX-License-Identifier: GPL-3.0-or-later
// An R data frame or correlation matrix made ready for the analysis as tarvodex-cli makes a data
// file ready: the same choice of variables, listwise or pairwise deletion and correlation.
#pragma once

#include "analysis/prepared_data.h"

#include <Rcpp.h>
#include <memory>
#include <string>

namespace tarvodex::r {

// `columns`: one numeric vector per variable (NA missing), or NULL for a column of text, which
// is left out and named as tarvodex-cli names a file's text columns.
std::shared_ptr<const analysis::PreparedData> PrepareColumns(const Rcpp::List& columns,
                                                             const Rcpp::CharacterVector& names,
                                                             const std::string& correlation,
                                                             const std::string& missing);

// A p × p correlation matrix of `subjects` subjects, checked as tarvodex-cli checks a matrix
// file's: square, symmetric, unit diagonal, more subjects than variables.
std::shared_ptr<const analysis::PreparedData> PrepareCorrelation(const Rcpp::NumericMatrix& matrix,
                                                                 const Rcpp::CharacterVector& names,
                                                                 double subjects);

analysis::Correlation CorrelationFromName(const std::string& name);

// Stops the R call with `message` as its error.
[[noreturn]] void Fail(const std::string& message);

} // namespace tarvodex::r
