// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/data_options.h"

#include "cli/command_line.h"

#include <CLI/CLI.hpp>

namespace tarvodex::cli {

namespace {

// The data files this build reads, for the help texts.
#ifdef TARVODEX_HAVE_READSTAT
constexpr const char* kDataFileKinds = "CSV or TSV with a header row, SPSS (.sav, .zsav, .por), "
                                       "Stata (.dta) or SAS (.sas7bdat, .xpt)";
#else
// Without TARVODEX_HAVE_READSTAT the SAS formats drop out of the text, so the --data help does not
// offer .sas7bdat or .xpt in such a build.
constexpr const char* kDataFileKinds = "CSV or TSV with a header row, SPSS (.sav, .zsav, .por) "
                                       "or Stata (.dta)";
#endif

} // namespace

// CLI11 keeps references to the bound variables and writes to them only when the app parses, so
// options and texts must both outlive that parse. Choices that need checking or converting land in
// texts as raw words; the rest go straight into options. The returned pointers belong to app and
// are valid only as long as it is.
DataOptionDeclarations AddDataOptions(CLI::App& app, CliOptions& options, DataTexts& texts) {
    DataOptionDeclarations declared;
    app.add_option("-n,--subjects", options.SubjectText,
                   "Number of subjects of the eigenvalues or of the --matrix (at least 4, and "
                   "more than a matrix's variables)")
        ->type_name("N");
    declared.Data = app.add_option("--data", options.DataFile,
                                   std::string("A data file, whose rows give N and the "
                                               "correlations: ") +
                                       kDataFileKinds)
                        ->type_name("FILE");
    app.add_option("--matrix", options.MatrixFile,
                   "A correlation matrix in place of the data, with --subjects: CSV or TSV, full "
                   "or lower triangle, names optional")
        ->type_name("FILE");
    // The comma delimiter splits one argument into several names: age,income gives age and income.
    // The names arrive in texts.Columns, not in options.Columns, which is the field DataOptionsOf
    // reads.
    declared.Columns = app.add_option("--columns", texts.Columns,
                                      "The data's variables to use, by name (default: every "
                                      "numeric one but a row number)")
                           ->delimiter(',')
                           ->type_name("NAME,NAME...");
    declared.Missing =
        app.add_option("--missing", texts.Missing,
                       "Missing values: listwise (default: only complete rows), pairwise (each "
                       "correlation from the rows its two variables share; N is the fewest rows "
                       "two variables share) or fiml (full-information maximum likelihood from "
                       "every row with a value)")
            ->type_name("listwise|pairwise|fiml");
    declared.MissingCode =
        app.add_option("--missing-code", options.MissingCode,
                       "A value that means missing in the data, besides empty, NA and .")
            ->type_name("TEXT");
    declared.Correlation =
        app.add_option("--correlation", texts.Correlation,
                       "pearson (default), spearman, or polychoric for ordinal items "
                       "(tetrachoric where they are binary)")
            ->type_name("pearson|spearman|polychoric");
    app.add_flag("--decimal-comma", options.DecimalComma,
                 "Numbers in the data file, the matrix or the --random list are written with "
                 "decimal commas");
    return declared;
}

// Returns an empty string on success, else the message for the user. Matching is exact, so
// "Pairwise" is refused. The flags are only ever set, not cleared: empty text and "listwise" rely
// on both still being false, as CliOptions starts them.
std::string ReadMissing(const std::string& text, CliOptions& options) {
    if (text == "pairwise")
        options.Pairwise = true;
    else if (text == "fiml")
        options.FullInformation = true;
    else if (!text.empty() && text != "listwise")
        return "--missing: \"" + text + "\" is not one of listwise, pairwise, fiml";
    return {};
}

// Empty text and "pearson" leave correlation untouched, so the caller must pass it in holding
// Pearson, the CliOptions default. An unknown word also leaves it unchanged and returns the
// message.
std::string ReadCorrelation(const std::string& text, analysis::Correlation& correlation) {
    if (text == "spearman")
        correlation = analysis::Correlation::Spearman;
    else if (text == "polychoric")
        correlation = analysis::Correlation::Polychoric;
    else if (!text.empty() && text != "pearson")
        return "--correlation: \"" + text + "\" is not one of pearson, spearman, polychoric";
    return {};
}

// Call this after ReadMissing has set the flags. The correlation is not carried here, since
// ReadDataInput takes it as a separate argument.
data::DataOptions DataOptionsOf(const CliOptions& options) {
    data::DataOptions read;
    read.DecimalComma = options.DecimalComma;
    read.MissingCode = options.MissingCode;
    read.Columns = options.Columns;
    // Two flags become one choice: pairwise wins if both are set, and listwise is what remains
    // when neither is.
    read.Missing = options.Pairwise          ? data::MissingData::Pairwise
                   : options.FullInformation ? data::MissingData::FullInformation
                                             : data::MissingData::Listwise;
    return read;
}

} // namespace tarvodex::cli
