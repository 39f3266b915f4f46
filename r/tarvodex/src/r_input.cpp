// SPDX-License-Identifier: GPL-3.0-or-later
#include "r_input.h"

#include "data/matrix_file.h"
#include "data/raw_columns.h"

#include <cmath>
#include <limits>
#include <utility>

namespace tarvodex::r {

// Turns what R passes in, a list of columns or a correlation matrix, into the shared, read-only
// PreparedData the analysis works on. PrepareColumns gathers the columns in a RawColumns, lets
// SelectVariables choose among them and passes the outcome to PrepareData; PrepareCorrelation
// checks the matrix first and goes through PrepareMatrix. Bad input found here leaves through
// Fail, a C++ exception that Rcpp turns into an R error, so destructors still run on the way out.
void Fail(const std::string& message) {
    throw Rcpp::exception(message.c_str(), false);
}

analysis::Correlation CorrelationFromName(const std::string& name) {
    if (name == "spearman")
        return analysis::Correlation::Spearman;
    if (name == "poly")
        return analysis::Correlation::Polychoric;
    // Names other than the two above give Pearson, without an error.
    return analysis::Correlation::Pearson;
}

std::shared_ptr<const analysis::PreparedData> PrepareColumns(const Rcpp::List& columns,
                                                             const Rcpp::CharacterVector& names,
                                                             const std::string& correlation,
                                                             const std::string& missing) {
    data::RawColumns raw;
    const auto p = static_cast<std::size_t>(columns.size());
    raw.Format = "R data frame";
    raw.Columns.resize(p);
    raw.Text.assign(p, false);
    for (std::size_t j = 0; j < p; ++j) {
        raw.Names.emplace_back(Rcpp::as<std::string>(names[static_cast<R_xlen_t>(j)]));
        // A NULL column keeps its slot: it is flagged as text and gets no values, so that index j
        // means the same variable in Names, Text and Columns.
        if (Rf_isNull(columns[static_cast<R_xlen_t>(j)])) {
            raw.Text[j] = true;
            continue;
        }
        const Rcpp::NumericVector column = columns[static_cast<R_xlen_t>(j)];
        raw.Columns.reserve(static_cast<std::size_t>(column.size()));
        for (R_xlen_t i = 0; i < column.size(); ++i) {
            const double value = column[i];
            // NA and NaN are missing; an infinite value is no measurement to leave out silently.
            if (std::isinf(value))
                Fail("The variable \"" + raw.Names[j] + "\" has an infinite value in row " +
                     std::to_string(i + 1) + ", which cannot be analysed.");
            raw.Columns.push_back(j, std::isnan(value) ? std::numeric_limits<double>::quiet_NaN()
                                                       : value);
        }
    }
    raw.Labels.assign(p, std::string());
    data::DataOptions options;
    options.Missing =
        missing == "pairwise" ? data::MissingData::Pairwise : data::MissingData::Listwise;
    // A failure message in the result is not thrown here; RetentionCpp tests the FailureMessage of
    // the prepared data it gets back.
    data::DataSet data = data::SelectVariables(std::move(raw), options);
    // The readers speak of a file; here the data are R's.
    if (data.FailureMessage == "The file has no numeric variables to analyse.")
        data.FailureMessage = "The data have no numeric variables to analyse.";
    return std::make_shared<const analysis::PreparedData>(
        analysis::PrepareData(std::move(data), CorrelationFromName(correlation)));
}

std::shared_ptr<const analysis::PreparedData> PrepareCorrelation(const Rcpp::NumericMatrix& matrix,
                                                                 const Rcpp::CharacterVector& names,
                                                                 double subjects) {
    const auto p = static_cast<std::size_t>(matrix.nrow());
    if (matrix.ncol() != matrix.nrow())
        Fail("A correlation matrix is square; this one has " + std::to_string(matrix.nrow()) +
             " rows and " + std::to_string(matrix.ncol()) + " columns.");
    if (p < 2)
        Fail("A correlation matrix needs at least 2 variables.");
    std::vector<double> values(matrix.begin(), matrix.end());
    // R stores a matrix column by column, so k % p is the row and k / p the column, both from 0.
    // With p = 3, k = 5 is reported as row 3, column 2.
    for (std::size_t k = 0; k < values.size(); ++k)
        if (!std::isfinite(values[k]))
            Fail("The correlation matrix has a missing or infinite value in row " +
                 std::to_string(k % p + 1) + ", column " + std::to_string(k / p + 1) + ".");
    const auto variableNames = Rcpp::as<std::vector<std::string>>(names);
    // The checks and the messages of a matrix file's.
    if (const std::string problem = data::CheckCorrelationMatrix(variableNames, values);
        !problem.empty())
        Fail(problem);
    // The first test is negated so that NaN, which fails every such comparison, is refused too.
    // With p = 10, subjects of 10 and 11.5 are refused and 11 passes. The upper limit also stops
    // infinity and keeps the cast to std::size_t below in range.
    if (!(subjects > static_cast<double>(p)) || subjects != std::floor(subjects) || subjects > 1e15)
        Fail("A correlation matrix of " + std::to_string(p) +
             " variables needs n.obs, a whole number of at least " + std::to_string(p + 1) +
             " subjects.");
    return std::make_shared<const analysis::PreparedData>(
        analysis::PrepareMatrix(std::vector<std::string>(variableNames), std::move(values),
                                static_cast<std::size_t>(subjects)));
}

} // namespace tarvodex::r
