// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/fit_command.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace tarvodex::cli {

namespace {

using Json = nlohmann::ordered_json;

// A number JSON can hold: null for a non-finite one.
Json Number(double value) {
    return std::isfinite(value) ? Json(value) : Json(nullptr);
}

} // namespace

void WriteFitJson(const analysis::PreparedData& data, const factor::FactorFit& fit,
                  std::ostream& out) {
    Json variables = Json::array();
    for (std::size_t i = 0; i < data.Variables(); ++i) {
        const auto row = static_cast<Eigen::Index>(i);
        Json loadings = Json::array();
        for (Eigen::Index j = 0; j < fit.Loadings.cols(); ++j)
            loadings.push_back(Number(fit.Loadings(row, j)));
        variables.push_back(Json{{"name", data.Data.Names[i]},
                                 {"uniqueness", Number(fit.Uniquenesses(row))},
                                 {"loadings", loadings}});
    }
    const Json document{
        {"method", "maximum likelihood"},
        {"factors", fit.Factors},
        {"rows_used", data.Data.Rows},
        {"correlation", std::string(analysis::CorrelationName(data.Kind, data.Tetrachoric))},
        {"variables", variables},
        {"objective", Number(fit.Discrepancy)},
        {"chi_square", Number(fit.Statistic)},
        {"df", static_cast<long long>(fit.DegreesOfFreedom)},
        {"p_value", fit.DegreesOfFreedom > 0.0 ? Number(fit.PValue) : Json(nullptr)},
        {"rmsea", Number(fit.Rmsea)},
        {"cfi", Number(fit.Cfi)},
        {"bic", Number(fit.Bic)},
        {"heywood_cases", fit.HeywoodCases},
        {"converged", fit.Converged}};
    out << document.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
}

} // namespace tarvodex::cli
