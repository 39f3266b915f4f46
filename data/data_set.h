// SPDX-License-Identifier: GPL-3.0-or-later
// A data file's numeric variables, ready for a correlation matrix: the chosen columns with the
// rows that have a value in every one (listwise deletion) or every row (pairwise deletion), the
// text columns and an obvious row number left out, and each step said in words.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarvodex::data {

enum class MissingData {
    Listwise, // only rows with a value in every chosen variable
    Pairwise, // each correlation from the rows its two variables share
    // Every row with a value, for the EM estimate of the means and covariances and the
    // full-information fit: N is the rows with any value.
    FullInformation,
};

struct DataOptions {
    char Separator = 0;               // 0: detected from the first line
    bool DecimalComma = false;        // also chosen by a semicolon separator
    std::string MissingCode;          // besides empty, NA and "."
    std::vector<std::string> Columns; // by name; empty: every numeric one but a row number
    MissingData Missing = MissingData::Listwise;
    const std::atomic<bool>* Cancel = nullptr; // stops the reading when set (from another thread)
};

inline constexpr std::string_view kReadingCancelled = "The reading was cancelled.";

struct DataSet {
    std::vector<std::string> Names;  // the variables used, in file order
    std::vector<std::string> Labels; // their labels (SPSS, Stata, SAS), or empty
    // Their labelled values ("1 = male" …) where the file has any, else none at all.
    std::vector<std::vector<std::pair<double, std::string>>> ValueLabels;
    std::vector<double> Values; // column after column, StoredRows values each
    // Complete rows; every row with pairwise deletion or full-information ML (NaN: missing).
    std::size_t StoredRows = 0;
    // N: the complete rows, with pairwise deletion the fewest rows two variables share, with
    // full-information ML the rows with any value.
    std::size_t Rows = 0;
    std::size_t RowsDropped = 0; // rows with a missing value in a chosen variable
    // Listwise: those rows' places among the file's rows (0-based, increasing), so that results
    // per row (factor scores) can be put back beside the file's rows.
    std::vector<std::size_t> DroppedRows;
    bool Pairwise = false;                // pairwise deletion chosen
    bool FullInformation = false;         // full-information ML chosen (every row kept)
    bool Spearman = false;                // ranked: see RankTransform
    std::vector<std::string> TextColumns; // left out: not numbers
    std::string RowNumberColumn;          // left out: counts 1, 2, 3 …; empty when none
    bool RowLabels = false;     // left out: a first column with an empty header (R's row names)
    std::string Format;         // "comma-separated", "SPSS" …
    char Separator = 0;         // of a delimited file; 0 for the others
    std::string FailureMessage; // empty on success; then nothing above is to be used

    // Whether rows with missing values are among the stored ones.
    bool KeepsIncompleteRows() const { return Pairwise || FullInformation; }
};

DataSet ReadDelimitedData(std::istream& in, const DataOptions& options);

// The same from the file at `path` (UTF-8): CSV or TSV, or a statistics package's file by its
// ending; refuses a folder or a file that cannot be opened.
DataSet ReadDataFile(const std::string& path, const DataOptions& options);

// What the reading did, in words: "301 rows of 9 variables (comma-separated); 3 rows with missing
// values left out; left out: “ID” (row numbers), “Name” (text)."
std::string DescribeDataSet(const DataSet& data);

} // namespace tarvodex::data
