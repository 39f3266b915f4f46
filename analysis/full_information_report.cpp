// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/full_information_report.h"

#include "factor/full_information_fit.h"

#include <utility>

namespace tarvodex::analysis {

namespace {

FullInformationData WithEstimate(const data::DataSet& data, data::EmEstimate em) {
    FullInformationData result;
    const std::size_t p = data.Names.size();
    result.Patterns = data::GroupByMissingPattern(data.Values, data.StoredRows, p);
    result.Em = std::move(em);
    if (!result.Em.FailureMessage.empty())
        return result;
    if (!result.Em.Converged)
        result.Em.FailureMessage = "The EM estimate of the means and covariances did not "
                                   "converge in " +
                                   std::to_string(result.Em.Iterations) + " iterations.";
    const std::size_t empty = data.StoredRows - result.Em.Rows;
    const std::size_t incomplete = data.RowsDropped - empty;
    result.Note = "Data: " + std::to_string(result.Em.Rows) + " rows of " + std::to_string(p) +
                  " variables (" + data.Format +
                  "); full-information maximum likelihood: every row with a value, " +
                  std::to_string(incomplete) + (incomplete == 1 ? " row" : " rows") +
                  " with missing values kept";
    if (empty > 0)
        result.Note += ", " + std::to_string(empty) + (empty == 1 ? " row" : " rows") +
                       " without any value left out";
    result.Note += "; the EM estimate of the means and covariances converged in " +
                   std::to_string(result.Em.Iterations) + " iterations.";
    return result;
}

} // namespace

FullInformationData EstimateFullInformation(const data::DataSet& data) {
    return WithEstimate(data, data::EstimateByEm(data.Values, data.StoredRows, data.Names.size()));
}

FullInformationData FullInformationOf(const PreparedData& prepared) {
    return WithEstimate(prepared.Data, prepared.Em);
}

SolutionReport SolveFullInformationReport(std::vector<std::string> names,
                                          const FullInformationData& data, int factors,
                                          const factor::RotationSettings& rotation,
                                          double loadingCut) {
    SolutionReport report;
    report.Names = std::move(names);
    report.Rows = data.Em.Rows;
    report.Correlation = "pearson";
    report.FullInformation = true;
    report.EmIterations = data.Em.Iterations;
    report.Rotation = rotation;
    report.LoadingCut = loadingCut;
    const auto p = static_cast<Eigen::Index>(report.Names.size());
    const Eigen::MatrixXd correlation =
        Eigen::Map<const Eigen::MatrixXd>(data.Em.Correlation.data(), p, p);
    const factor::FullInformationFit fit =
        factor::FitFullInformation(data.Patterns, data.Em, factors);
    report.Solution = factor::SolveFullInformation(fit, rotation);
    report.LogLikelihood = fit.LogLikelihood;
    report.SaturatedLogLikelihood = fit.SaturatedLogLikelihood;
    if (report.Solution.FailureMessage.empty())
        report.Reliability = factor::EstimateReliability(correlation, report.Solution, loadingCut);
    return report;
}

} // namespace tarvodex::analysis
