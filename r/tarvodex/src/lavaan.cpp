// SPDX-License-Identifier: GPL-3.0-or-later
// lavaan_model(): the solution's structure as lavaan syntax, written by the libraries' one writer.
#include "analysis/lavaan_model.h"
#include "r_input.h"

#include <Rcpp.h>

// [[Rcpp::export(.lavaan_model_cpp)]]
std::string LavaanModelCpp(Rcpp::CharacterVector names, Rcpp::NumericMatrix pattern, double cut) {
    Eigen::MatrixXd loadings(pattern.nrow(), pattern.ncol());
    for (int j = 0; j < pattern.ncol(); ++j)
        for (int i = 0; i < pattern.nrow(); ++i)
            loadings(i, j) = pattern(i, j);
    const tarvodex::analysis::LavaanModel model = tarvodex::analysis::WriteLavaanModel(
        Rcpp::as<std::vector<std::string>>(names), loadings, cut);
    if (!model.FailureMessage.empty())
        tarvodex::r::Fail(model.FailureMessage);
    return model.Text;
}
