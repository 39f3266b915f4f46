// SPDX-License-Identifier: GPL-3.0-or-later
// efa(): the factor solution tarvodex-cli fit computes, with its bootstrap intervals, as R
// objects.
#include "analysis/solution_intervals.h"
#include "analysis/solution_report.h"
#include "factor/rotation.h"
#include "r_input.h"
#include "worker.h"

#include <Rcpp.h>
#include <optional>
#include <sstream>

using namespace tarvodex;

namespace {

// Runs a factor analysis for R and packs the outcome into one named list. EfaCpp prepares either
// raw columns or a given correlation matrix, solves and rotates, adds bootstrap intervals if
// asked, and then builds the list with the small converters above it. The bootstrap works from the
// finished solution and is stored in the same report before the reliability table, warnings and
// texts are made from it, so that order matters. Failures go to r::Fail before a result is built.
Rcpp::NumericMatrix ToR(const Eigen::MatrixXd& matrix) {
    Rcpp::NumericMatrix out(static_cast<int>(matrix.rows()), static_cast<int>(matrix.cols()));
    for (Eigen::Index j = 0; j < matrix.cols(); ++j)
        for (Eigen::Index i = 0; i < matrix.rows(); ++i)
            out(static_cast<int>(i), static_cast<int>(j)) = matrix(i, j);
    return out;
}

// Copies the values into memory that R owns, so the result does not depend on the Eigen vector's
// lifetime.
Rcpp::NumericVector ToR(const Eigen::VectorXd& vector) {
    return Rcpp::NumericVector(vector.data(), vector.data() + vector.size());
}

// An absent value becomes R's NA rather than a number that could pass for a result.
double OrNa(const std::optional<double>& value) {
    return value ? *value : NA_REAL;
}

// R code reaches the entries by these names, so renaming one changes what callers see.
Rcpp::List FitList(const factor::ModelFit& fit) {
    return Rcpp::List::create(
        Rcpp::Named("objective") = fit.Objective, Rcpp::Named("chisq") = fit.ChiSquare,
        Rcpp::Named("dof") = fit.DegreesOfFreedom, Rcpp::Named("p") = fit.PValue,
        Rcpp::Named("null.chisq") = fit.NullChiSquare,
        Rcpp::Named("null.dof") = fit.NullDegreesOfFreedom, Rcpp::Named("rmsea") = fit.Rmsea,
        Rcpp::Named("rmsea.lower") = fit.RmseaLower, Rcpp::Named("rmsea.upper") = fit.RmseaUpper,
        Rcpp::Named("tli") = fit.Tli, Rcpp::Named("cfi") = fit.Cfi, Rcpp::Named("srmr") = fit.Srmr,
        Rcpp::Named("bic") = fit.Bic);
}

// One row for each scale. The columns grow side by side, so each turn of the loop must add exactly
// one value to every vector; otherwise their lengths would differ and the rows would no longer
// match.
Rcpp::DataFrame ScaleTable(const analysis::SolutionReport& report) {
    const factor::Reliability& reliability = report.Reliability;
    const std::optional<factor::SolutionBootstrap>& boot = report.Bootstrap;
    Rcpp::CharacterVector factorName, items, reversed;
    Rcpp::NumericVector alpha, rawAlpha, alphaLower, alphaUpper, omega, omegaLower, omegaUpper;
    Rcpp::IntegerVector count;
    for (std::size_t s = 0; s < reliability.Scales.size(); ++s) {
        const factor::ScaleReliability& scale = reliability.Scales[s];
        factorName.push_back(analysis::FactorName(scale.Factor));
        std::string names, reverse;
        // Items are indices from 0 into the report's names, and the separator comes before every
        // name but the first: items 0 and 2 of a, b, c become "a, c".
        for (const int item : scale.Items)
            names += (names.empty() ? "" : ", ") + report.Names[static_cast<std::size_t>(item)];
        for (const int item : scale.ReverseKeyed)
            reverse += (reverse.empty() ? "" : ", ") + report.Names[static_cast<std::size_t>(item)];
        items.push_back(names);
        reversed.push_back(reverse);
        count.push_back(static_cast<int>(scale.Items.size()));
        alpha.push_back(OrNa(scale.Alpha));
        rawAlpha.push_back(OrNa(scale.RawAlpha));
        // Scales without an interval keep their row, with NA for both bounds.
        alphaLower.push_back(scale.AlphaInterval ? scale.AlphaInterval->Lower : NA_REAL);
        alphaUpper.push_back(scale.AlphaInterval ? scale.AlphaInterval->Upper : NA_REAL);
        omega.push_back(scale.Omega);
        // Checked from left to right: there is a bootstrap, it has an entry for this scale, and
        // that entry holds an interval. The two lines below may dereference both only when all
        // three are true.
        const bool bootstrapped =
            boot && s < boot->OmegaIntervals.size() && boot->OmegaIntervals[s];
        omegaLower.push_back(bootstrapped ? boot->OmegaIntervals[s]->Lower : NA_REAL);
        omegaUpper.push_back(bootstrapped ? boot->OmegaIntervals[s]->Upper : NA_REAL);
    }
    return Rcpp::DataFrame::create(
        Rcpp::Named("factor") = factorName, Rcpp::Named("n.items") = count,
        Rcpp::Named("items") = items, Rcpp::Named("reverse.keyed") = reversed,
        Rcpp::Named("alpha") = alpha, Rcpp::Named("raw.alpha") = rawAlpha,
        Rcpp::Named("alpha.lower") = alphaLower, Rcpp::Named("alpha.upper") = alphaUpper,
        Rcpp::Named("omega") = omega, Rcpp::Named("omega.lower") = omegaLower,
        Rcpp::Named("omega.upper") = omegaUpper, Rcpp::Named("stringsAsFactors") = false);
}

// Returns SEXP because the result is either a list or R's NULL; without a bootstrap the entry is
// still in the result, as NULL.
SEXP BootstrapList(const std::optional<factor::SolutionBootstrap>& boot) {
    if (!boot)
        return R_NilValue;
    // The counts and the seed go out as doubles, since R's integers have only 32 bits; whole
    // numbers up to 2^53 stay exact.
    return Rcpp::List::create(Rcpp::Named("loadings.lower") = ToR(boot->LoadingsLower),
                              Rcpp::Named("loadings.upper") = ToR(boot->LoadingsUpper),
                              Rcpp::Named("Phi.lower") = ToR(boot->CorrelationsLower),
                              Rcpp::Named("Phi.upper") = ToR(boot->CorrelationsUpper),
                              Rcpp::Named("Phi.z0") = ToR(boot->CorrelationsBias),
                              Rcpp::Named("resamples") =
                                  static_cast<double>(boot->Settings.Resamples),
                              Rcpp::Named("used") = static_cast<double>(boot->Used),
                              Rcpp::Named("reordered") = static_cast<double>(boot->Reordered),
                              Rcpp::Named("level") = boot->Settings.Level,
                              Rcpp::Named("seed") = static_cast<double>(boot->Settings.Seed),
                              Rcpp::Named("sentence") = analysis::BootstrapSentence(*boot));
}

} // namespace

// [[Rcpp::export(.efa_cpp)]]
Rcpp::List EfaCpp(Rcpp::List columns, Rcpp::CharacterVector names, bool isMatrix,
                  Rcpp::NumericMatrix matrix, double nObs, std::string correlation,
                  std::string missing, int factors, std::string method, std::string rotation,
                  int starts, double seed, double cut, int resamples, int threads) {
    // Only one of the two inputs is read. For a given matrix, `correlation` and `missing` play no
    // part, and the number of observations comes from `nObs`.
    const auto data = isMatrix ? r::PrepareCorrelation(matrix, names, nObs)
                               : r::PrepareColumns(columns, names, correlation, missing);
    // Checked before the matrix or the names are used, as the preparation reports failure by a
    // message in its result.
    if (!data->FailureMessage.empty())
        r::Fail(data->FailureMessage);
    factor::RotationSettings rotate;
    const auto rotationMethod = factor::RotationMethodFromName(rotation);
    // The dereference below relies on r::Fail not returning.
    if (!rotationMethod)
        r::Fail("rotate: \"" + rotation + "\" is not a rotation this package knows.");
    rotate.Method = *rotationMethod;
    rotate.RandomStarts = starts;
    // R has no 64-bit integer type, so the seed arrives as a double; it should be whole and not
    // negative. The bootstrap further down uses the same seed.
    rotate.Seed = static_cast<std::uint64_t>(seed);
    const auto p = static_cast<Eigen::Index>(data->Variables());
    // Reads the flat values as p by p and copies them. Eigen takes them column by column, which
    // makes no difference for a symmetric matrix.
    const Eigen::MatrixXd correlationMatrix =
        Eigen::Map<const Eigen::MatrixXd>(data->Matrix.data(), p, p);
    const std::string correlationName =
        data->FromMatrix ? std::string("given")
                         : std::string(analysis::CorrelationName(data->Kind, data->Tetrachoric));
    // A given matrix never counts as ordinal here, whatever kind of correlation it holds.
    const bool ordinal = !data->FromMatrix && data->Kind == analysis::Correlation::Polychoric;
    // The solver does not use the control it is offered; the bootstrap below passes its own on.
    // Any method other than "minres" selects maximum likelihood, and a given matrix goes without
    // item covariances.
    analysis::SolutionReport report = r::RunInterruptibly(
        static_cast<unsigned>(threads), [&](const simulation::SimulationControl&) {
            return analysis::SolveAndReport(
                data->Data.Names, correlationMatrix, data->Data.Rows, correlationName, ordinal,
                factors,
                method == "minres" ? factor::FitMethod::MinimumResidual
                                   : factor::FitMethod::MaximumLikelihood,
                rotate, cut, data->FromMatrix ? std::nullopt : analysis::ItemCovariances(*data));
        });
    if (!report.Solution.FailureMessage.empty())
        r::Fail(report.Solution.FailureMessage);
    // SolveAndReport is not told of this, so it is set here, before the bootstrap and the texts
    // receive the report.
    report.Pairwise = data->Data.Pairwise;
    // Without resamples or without factors the bootstrap is skipped and its entry in the result is
    // NULL.
    if (resamples > 0 && factors > 0) {
        if (const auto refusal = analysis::SolutionBootstrapRefusal(*data))
            r::Fail(*refusal);
        const factor::SolutionBootstrapSettings settings = analysis::SolutionBootstrapSettingsFor(
            *data, static_cast<std::size_t>(resamples), rotate.Seed);
        // The function reads `report` by reference while it runs; the bootstrap is assigned to it
        // only after the call has returned.
        report.Bootstrap = r::RunInterruptibly(
            static_cast<unsigned>(threads), [&](const simulation::SimulationControl& control) {
                return analysis::BootstrapReport(*data, report, settings, control);
            });
        if (!report.Bootstrap->FailureMessage.empty())
            r::Fail(report.Bootstrap->FailureMessage);
    }
    const factor::FactorSolution& solution = report.Solution;
    Rcpp::CharacterVector factorNames;
    for (int k = 0; k < solution.Factors; ++k)
        factorNames.push_back(analysis::FactorName(k));
    const factor::RotationStarts& found = solution.Rotated.Starts;
    // The order of the calls is the order of the entries in R, each added with its name.
    Rcpp::List result;
    result.push_back(ToR(solution.Rotated.Pattern), "loadings");
    result.push_back(ToR(solution.Rotated.FactorCorrelations), "Phi");
    result.push_back(ToR(solution.Structure), "Structure");
    result.push_back(ToR(solution.Communalities), "communality");
    result.push_back(ToR(solution.Uniquenesses), "uniquenesses");
    result.push_back(ToR(solution.Complexity), "complexity");
    result.push_back(ToR(solution.ExplainedVariance), "explained");
    result.push_back(FitList(solution.Fit), "fit");
    result.push_back(analysis::FitLine(solution.Fit), "fit.line");
    result.push_back(ScaleTable(report), "reliability");
    result.push_back(report.Reliability.OmegaTotal, "omega.total");
    result.push_back(OrNa(report.Reliability.OmegaHierarchical), "omega.h");
    result.push_back(BootstrapList(report.Bootstrap), "bootstrap");
    result.push_back(Rcpp::IntegerVector::create(Rcpp::_["converged"] = found.Starts,
                                                 Rcpp::_["not.converged"] = found.NotConverged,
                                                 Rcpp::_["distinct.minima"] = found.DistinctMinima,
                                                 Rcpp::_["at.best"] = found.StartsAtBest),
                     "starts");
    result.push_back(Rcpp::wrap(analysis::SolutionWarnings(report)), "warnings");
    result.push_back(Rcpp::wrap(data->Notes), "notes");
    result.push_back(analysis::SolutionMethodsText(report), "methods");
    // Called on the spot: the table is written to a stream, and its text becomes the entry.
    result.push_back(
        [&] {
            std::ostringstream out;
            analysis::WriteSolutionTable(report, out);
            return out.str();
        }(),
        "table");
    result.push_back(factorNames, "factor.names");
    result.push_back(Rcpp::wrap(data->Data.Names), "variables");
    result.push_back(static_cast<double>(data->Data.Rows), "n.obs");
    result.push_back(correlationName, "correlation");
    result.push_back(analysis::MethodName(solution.Method), "method");
    result.push_back(std::string(factor::RotationMethodName(rotate.Method)), "rotation");
    result.push_back(factor::IsOblique(rotate.Method), "oblique");
    // True only if both the extraction and the rotation converged.
    result.push_back(solution.Converged && solution.Rotated.Converged, "converged");
    result.push_back(Rcpp::wrap(solution.HeywoodItems), "heywood");
    return result;
}
