// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/raw_columns.h"

#include "data/csv_reader.h"
#include "data/statistical_file.h"
#include "engine/blanks.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

namespace tarvodex::data {

namespace {

constexpr double kMissing = std::numeric_limits<double>::quiet_NaN();

// A cell's number; NaN for a missing value; false when the cell holds text.
bool ReadCell(std::string_view cell, bool decimalComma, const std::string& missingCode,
              double& value) {
    cell = WithoutBlanks(cell);
    if (cell.empty() || cell == "NA" || cell == "." ||
        (!missingCode.empty() && cell == missingCode)) {
        value = kMissing;
        return true;
    }
    std::string buffer;
    if (cell.front() == '+')
        cell.remove_prefix(1);
    if (decimalComma) {
        buffer.assign(cell);
        std::replace(buffer.begin(), buffer.end(), ',', '.');
        cell = buffer;
    }
    const char* end = cell.data() + cell.size();
    const auto [stop, error] = std::from_chars(cell.data(), end, value);
    return error == std::errc() && stop == end && std::isfinite(value);
}

RawColumns RawFailure(std::string message) {
    RawColumns raw;
    raw.FailureMessage = std::move(message);
    return raw;
}

DataSet Failure(std::string message) {
    DataSet data;
    data.FailureMessage = std::move(message);
    return data;
}

// Counts 1, 2, 3 … with no gap: a row number, not a measurement.
bool IsRowNumber(const std::vector<double>& column) {
    for (std::size_t i = 0; i < column.size(); ++i)
        if (column[i] != static_cast<double>(i + 1))
            return false;
    return !column.empty();
}

const char* SeparatorName(char separator) {
    return separator == ';'    ? "semicolon-separated"
           : separator == '\t' ? "tab-separated"
                               : "comma-separated";
}

// The chosen columns' indices, or a failure message. A first column with an empty header holds
// row labels, as R's write.csv writes a data frame's row names: never a variable.
std::string ChooseColumns(const RawColumns& raw, const DataOptions& options, DataSet& data,
                          std::vector<std::size_t>& chosen) {
    data.RowLabels = HasRowLabels(raw);
    if (!options.Columns.empty()) {
        for (const std::string& wanted : options.Columns) {
            const auto found = std::find(raw.Names.begin(), raw.Names.end(), wanted);
            if (found == raw.Names.end())
                return "There is no variable named " + Quoted(wanted) + ".";
            const auto j = static_cast<std::size_t>(found - raw.Names.begin());
            if (raw.Text[j])
                return "The variable " + Quoted(wanted) + " holds text, not numbers.";
            chosen.push_back(j);
        }
        for (std::size_t j = data.RowLabels ? 1 : 0; j < raw.Names.size(); ++j)
            if (raw.Text[j])
                data.TextColumns.push_back(raw.Names[j]);
        return chosen.size() < 2 ? std::string(kTooFewVariables) : std::string();
    }
    for (std::size_t j = data.RowLabels ? 1 : 0; j < raw.Names.size(); ++j) {
        if (raw.Text[j]) {
            data.TextColumns.push_back(raw.Names[j]);
            continue;
        }
        if (data.RowNumberColumn.empty() && IsRowNumber(raw.Columns[j])) {
            data.RowNumberColumn = raw.Names[j];
            continue;
        }
        chosen.push_back(j);
    }
    if (chosen.empty())
        return "The file has no numeric variables to analyse.";
    return chosen.size() < 2 ? std::string(kTooFewVariables) : std::string();
}

// The fewest rows that any two chosen variables (or the one variable) both have a value in.
std::size_t FewestPairedRows(const RawColumns& raw, const std::vector<std::size_t>& chosen,
                             std::size_t rows) {
    std::size_t fewest = rows;
    for (std::size_t a = 0; a < chosen.size(); ++a) {
        for (std::size_t b = a + (chosen.size() > 1 ? 1 : 0); b < chosen.size(); ++b) {
            const auto& x = raw.Columns[chosen[a]];
            const auto& y = raw.Columns[chosen[b]];
            std::size_t both = 0;
            for (std::size_t i = 0; i < rows; ++i)
                both += !std::isnan(x[i]) && !std::isnan(y[i]) ? 1 : 0;
            fewest = std::min(fewest, both);
        }
    }
    return fewest;
}

} // namespace

bool HasRowLabels(const RawColumns& raw) {
    return !raw.Names.empty() && raw.Names.front().empty();
}

std::string Quoted(std::string_view text) {
    return "\u201c" + std::string(text) + "\u201d";
}

RawColumns ReadDelimitedColumns(std::istream& in, const DataOptions& options) {
    RawColumns raw;
    std::string problem;
    bool decimalComma = options.DecimalComma;
    const CsvScan scan = ReadCsv(
        in, options.Separator,
        [&](const std::vector<std::string>& fields, std::size_t line, char separator) {
            if (options.Cancel != nullptr && options.Cancel->load(std::memory_order_relaxed)) {
                problem = kReadingCancelled;
                return false;
            }
            if (raw.Names.empty()) {
                // Semicolon-separated files come from locales that write decimal commas.
                decimalComma = decimalComma || separator == ';';
                for (const std::string& field : fields)
                    raw.Names.emplace_back(WithoutBlanks(field));
                raw.Labels.resize(raw.Names.size());
                raw.Columns.resize(raw.Names.size());
                raw.Text.assign(raw.Names.size(), false);
                return true;
            }
            if (fields.size() > raw.Names.size()) {
                problem = "Line " + std::to_string(line) + ": " + std::to_string(fields.size()) +
                          " fields, but the header names " + std::to_string(raw.Names.size()) +
                          " columns.";
                return false;
            }
            for (std::size_t j = 0; j < raw.Names.size(); ++j) {
                if (raw.Text[j])
                    continue;
                double value = kMissing;
                if (j < fields.size() &&
                    !ReadCell(fields[j], decimalComma, options.MissingCode, value)) {
                    raw.Text[j] = true; // text: its numbers so far are no longer needed
                    std::vector<double>().swap(raw.Columns[j]);
                    continue;
                }
                raw.Columns[j].push_back(value);
            }
            return true;
        });
    if (!scan.FailureMessage.empty())
        return RawFailure(scan.FailureMessage);
    if (!problem.empty())
        return RawFailure(problem);
    if (raw.Names.empty())
        return RawFailure("The file is empty.");
    raw.Separator = scan.Separator;
    raw.Format = SeparatorName(scan.Separator);
    return raw;
}

RawColumns ReadColumnsFromFile(const std::string& path, const DataOptions& options) {
    const std::filesystem::path file(std::u8string(path.begin(), path.end()));
    std::error_code error;
    if (std::filesystem::is_directory(file, error))
        return RawFailure("\"" + path + "\" is a folder, not a file.");
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return RawFailure("Could not read the file \"" + path + "\".");
    if (!StatisticalFormat(path).empty()) {
        in.close();
        return ReadStatisticalFile(path, options.Cancel);
    }
    return ReadDelimitedColumns(in, options);
}

DataSet SelectVariables(const RawColumns& raw, const DataOptions& options) {
    if (!raw.FailureMessage.empty())
        return Failure(raw.FailureMessage);
    DataSet data;
    data.Separator = raw.Separator;
    data.Format = raw.Format;
    data.Pairwise = options.Missing == MissingData::Pairwise;
    std::vector<std::size_t> chosen;
    if (std::string problem = ChooseColumns(raw, options, data, chosen); !problem.empty())
        return Failure(problem);

    const std::size_t rows = raw.Columns[chosen.front()].size();
    for (const std::size_t j : chosen)
        if (raw.Columns[j].size() != rows)
            return Failure("The variables have different numbers of rows: the file is damaged.");
    // A row is complete with a value in every chosen variable. Listwise deletion keeps only
    // those; pairwise deletion keeps every row, and N is the fewest rows two variables share.
    std::vector<bool> complete(rows, true);
    for (const std::size_t j : chosen)
        for (std::size_t i = 0; i < rows; ++i)
            complete[i] = complete[i] && !std::isnan(raw.Columns[j][i]);
    const auto completeRows =
        static_cast<std::size_t>(std::count(complete.begin(), complete.end(), true));
    data.RowsDropped = rows - completeRows;
    data.Rows = data.Pairwise ? FewestPairedRows(raw, chosen, rows) : completeRows;
    const char* which =
        data.Pairwise ? " rows with values in both of any two variables" : " complete rows";
    if (data.Rows < 4)
        return Failure("There " + std::string(data.Rows == 1 ? "is " : "are ") +
                       std::to_string(data.Rows) + (data.Rows == 1 ? " complete row" : which) +
                       ": at least 4 are needed.");
    if (data.Rows < chosen.size())
        return Failure("There are " + std::to_string(data.Rows) + which + " and " +
                       std::to_string(chosen.size()) +
                       " variables: with fewer rows than variables the correlation matrix is "
                       "singular, and its last " +
                       std::to_string(chosen.size() - data.Rows + 1) +
                       " eigenvalues are zero. Choose fewer variables.");
    data.StoredRows = data.Pairwise ? rows : completeRows;
    data.Values.reserve(data.StoredRows * chosen.size());
    for (const std::size_t j : chosen) {
        double low = std::numeric_limits<double>::infinity();
        double high = -low;
        for (std::size_t i = 0; i < rows; ++i) {
            const double value = raw.Columns[j][i];
            if (!complete[i] && !data.Pairwise)
                continue;
            data.Values.push_back(value);
            if (!std::isnan(value)) {
                low = std::min(low, value);
                high = std::max(high, value);
            }
        }
        if (low == high)
            return Failure("The variable " + Quoted(raw.Names[j]) +
                           " has the same value in every row: its correlations are undefined. "
                           "Leave it out.");
        data.Names.push_back(raw.Names[j]);
        data.Labels.push_back(j < raw.Labels.size() ? raw.Labels[j] : std::string());
    }
    return data;
}

} // namespace tarvodex::data
