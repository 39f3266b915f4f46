// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/matrix_file.h"

#include "data/csv_reader.h"
#include "data/raw_columns.h"
#include "engine/number_format.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>

namespace tarvodex::data {

namespace {

constexpr double kTolerance = 1e-8;

std::string Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

// A cell read as a number: its value, whether all of it was read, and the reading's error.
struct CellReading {
    double Value = 0.0;
    bool Whole = false;
    std::errc Error = std::errc();
};

CellReading ReadCell(std::string& cell, bool decimalComma) {
    if (decimalComma)
        std::replace(cell.begin(), cell.end(), ',', '.');
    if (!cell.empty() && cell.front() == '+')
        cell.erase(0, 1);
    CellReading reading;
    const char* end = cell.data() + cell.size();
    const auto [stop, error] = std::from_chars(cell.data(), end, reading.Value);
    reading.Whole = !cell.empty() && stop == end;
    reading.Error = error;
    return reading;
}

std::optional<double> Number(std::string cell, bool decimalComma) {
    const CellReading reading = ReadCell(cell, decimalComma);
    if (!reading.Whole || reading.Error != std::errc() || !std::isfinite(reading.Value))
        return std::nullopt;
    return reading.Value;
}

MatrixFile Failure(std::string message) {
    MatrixFile file;
    file.FailureMessage = std::move(message);
    return file;
}

// A cell's value as the messages quote it: the shortest text that reads back as the same
// number, so that 1.0000001 is not shown as 1, and 1e+300 not as 301 digits.
std::string Plain(double value) {
    return engine::FormatShortest(value);
}

// A cell that holds a value, though perhaps not a correlation: a number, nan or inf, or a
// missing-value code. Such a cell is a matrix's cell written wrongly, never a variable's name.
bool IsValueLike(std::string cell, bool decimalComma) {
    const CellReading reading = ReadCell(cell, decimalComma);
    if (reading.Whole && reading.Error != std::errc::invalid_argument)
        return true;
    std::transform(cell.begin(), cell.end(), cell.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return cell == "na" || cell == "n/a" || cell == "#n/a" || cell == "null" || cell == ".";
}

bool IsName(const std::string& cell, bool decimalComma) {
    return !cell.empty() && !IsValueLike(cell, decimalComma);
}

// Where the names stand: in a header row above the matrix, in a first column beside it.
struct MatrixLayout {
    bool Header = false;
    bool RowNames = false;
};

// Whether the rows below the header (with their names set aside) form a square of p × p cells or
// a lower triangle, and the header names p variables (p + 1 with a cell above the row names).
bool HasShape(const std::vector<std::vector<std::string>>& records, MatrixLayout layout) {
    const std::size_t skipped = layout.Header ? 1 : 0;
    const std::size_t named = layout.RowNames ? 1 : 0;
    if (records.size() <= skipped)
        return false;
    const std::size_t p = records.size() - skipped;
    if (layout.Header && records.front().size() != p && records.front().size() != p + named)
        return false;
    bool full = true;
    bool lower = true;
    for (std::size_t i = 0; i < p; ++i) {
        const std::size_t cells = records[skipped + i].size() - named;
        full = full && cells == p;
        lower = lower && cells == i + 1;
    }
    return full || lower;
}

// Whether the cells the layout takes for names can be names. A header holds a name. A first
// column of names holds no number; below a header with a cell of its own above that column, it
// may hold numbers (R's row numbers) if the header's cells are all names and the cell above the
// column is empty or a label: a number there is the first 1 of an unnamed square's diagonal, and a
// first row with typos in it is no header.
bool HasNames(const std::vector<std::vector<std::string>>& records, MatrixLayout layout,
              bool decimalComma) {
    const auto isName = [decimalComma](const std::string& cell) {
        return IsName(cell, decimalComma);
    };
    const std::vector<std::string>& first = records.front();
    if (layout.Header && std::none_of(first.begin(), first.end(), isName))
        return false;
    if (!layout.RowNames)
        return true;
    const auto rows = records.begin() + (layout.Header ? 1 : 0);
    const bool namesNoNumber =
        std::all_of(rows, records.end(), [decimalComma](const std::vector<std::string>& row) {
            return !Number(row.front(), decimalComma);
        });
    const std::size_t p = records.size() - (layout.Header ? 1 : 0);
    return namesNoNumber ||
           (layout.Header && first.size() == p + 1 && !IsValueLike(first.front(), decimalComma) &&
            std::all_of(first.begin() + 1, first.end(), isName));
}

// The layout is told by the whole file: the one whose names can be names and whose rows then
// form the matrix. Only an unnamed square of p rows and a named square of p − 1 rows with a cell
// above the row names share a shape, and the names tell those apart. A file that no layout fits
// is read as its names suggest, so that the fault is named.
MatrixLayout LayoutOf(const std::vector<std::vector<std::string>>& records, bool decimalComma) {
    constexpr MatrixLayout kLayouts[] = {
        {true, true}, {true, false}, {false, true}, {false, false}};
    for (const MatrixLayout layout : kLayouts)
        if (HasShape(records, layout) && HasNames(records, layout, decimalComma))
            return layout;
    MatrixLayout layout;
    layout.Header = HasNames(records, {true, false}, decimalComma);
    layout.RowNames = HasNames(records, {layout.Header, true}, decimalComma);
    return layout;
}

} // namespace

std::string CheckCorrelationMatrix(const std::vector<std::string>& names,
                                   std::vector<double>& matrix, bool lowerTriangle) {
    const std::size_t p = names.size();
    const auto at = [&matrix, p](std::size_t i, std::size_t j) -> double& {
        return matrix[j * p + i];
    };
    for (std::size_t i = 0; i < p; ++i) {
        if (std::abs(at(i, i) - 1.0) > kTolerance)
            return "The diagonal of a correlation matrix is 1: " + Quoted(names[i]) + " has " +
                   Plain(at(i, i)) + ".";
        for (std::size_t j = 0; j < i; ++j) {
            if (lowerTriangle)
                at(j, i) = at(i, j);
            else if (std::abs(at(i, j) - at(j, i)) > kTolerance)
                return "The matrix is not symmetric: " + Quoted(names[i]) + " and " +
                       Quoted(names[j]) + " correlate " + Plain(at(i, j)) +
                       " in one triangle and " + Plain(at(j, i)) + " in the other.";
            if (std::abs(at(i, j)) > 1.0)
                return Quoted(names[i]) + " and " + Quoted(names[j]) + " correlate " +
                       Plain(at(i, j)) + ": a correlation lies between -1 and 1.";
        }
    }
    for (std::size_t i = 0; i < p; ++i) // exactly symmetric for the analyses
        for (std::size_t j = 0; j < i; ++j)
            at(j, i) = at(i, j) = 0.5 * (at(i, j) + at(j, i));
    return {};
}

MatrixFile ReadCorrelationMatrix(std::istream& in, bool decimalComma) {
    std::vector<std::vector<std::string>> records;
    const CsvScan scan =
        ReadCsv(in, 0, [&records](std::span<const std::string_view> fields, std::size_t, char) {
            std::vector<std::string> cells;
            for (std::string_view field : fields)
                cells.push_back(Trimmed(field));
            // A lower triangle leaves the cells right of the diagonal empty.
            while (!cells.empty() && cells.back().empty())
                cells.pop_back();
            if (!cells.empty())
                records.push_back(std::move(cells));
            return true;
        });
    if (!scan.FailureMessage.empty())
        return Failure(scan.FailureMessage);
    if (records.empty())
        return Failure("The file holds no correlation matrix: it is empty.");

    const MatrixLayout layout = LayoutOf(records, decimalComma);
    std::vector<std::string> header;
    if (layout.Header) {
        header = std::move(records.front());
        records.erase(records.begin());
    }
    const std::size_t p = records.size();
    if (p < 2)
        return Failure("A correlation matrix needs at least 2 variables; the file holds " +
                       std::to_string(p) + ".");
    const bool rowNames = layout.RowNames;
    if (rowNames && header.size() == p + 1)
        header.erase(header.begin()); // the cell above the row names
    if (!header.empty() && header.size() != p)
        return Failure("The header names " + std::to_string(header.size()) +
                       " variables but the file has " + std::to_string(p) +
                       " rows: a correlation matrix is square.");

    MatrixFile file;
    file.Names.resize(p);
    file.Matrix.assign(p * p, 0.0);
    bool full = true;
    bool lower = true;
    for (std::size_t i = 0; i < p; ++i) {
        std::vector<std::string>& row = records[i];
        if (rowNames) {
            file.Names[i] = row.front();
            row.erase(row.begin());
        }
        full = full && row.size() == p;
        lower = lower && row.size() == i + 1;
        if (row.size() != p && row.size() != i + 1)
            return Failure("Row " + std::to_string(i + 1) + " holds " + std::to_string(row.size()) +
                           (row.size() == 1 ? " cell" : " cells") + "; a correlation matrix of " +
                           std::to_string(p) + " variables needs " + std::to_string(p) + " (or " +
                           std::to_string(i + 1) + " in a lower triangle).");
        for (std::size_t j = 0; j < row.size(); ++j) {
            const std::optional<double> value = Number(row[j], decimalComma);
            if (!value)
                return Failure("Row " + std::to_string(i + 1) + ", column " +
                               std::to_string(j + 1) + " holds \"" + row[j] +
                               "\", which is not a number.");
            file.Matrix[j * p + i] = *value;
        }
    }
    if (!full && !lower)
        return Failure("The rows are neither all of one length (a full matrix) nor growing by one "
                       "(a lower triangle).");
    file.LowerTriangle = lower && !full;
    for (std::size_t i = 0; i < p; ++i) {
        if (!header.empty() && !header[i].empty())
            file.Names[i] = header[i];
        if (file.Names[i].empty())
            file.Names[i] = "V" + std::to_string(i + 1);
    }
    if (std::string problem = CheckCorrelationMatrix(file.Names, file.Matrix, file.LowerTriangle);
        !problem.empty())
        return Failure(std::move(problem));
    return file;
}

MatrixFile ReadCorrelationMatrixFile(const std::string& path, bool decimalComma) {
    const std::filesystem::path name(std::u8string(path.begin(), path.end()));
    std::error_code error;
    if (std::filesystem::is_directory(name, error))
        return Failure("\"" + path + "\" is a folder, not a file.");
    std::ifstream in(name, std::ios::binary);
    if (!in)
        return Failure("Could not read the file \"" + path + "\".");
    return ReadCorrelationMatrix(in, decimalComma);
}

} // namespace tarvodex::data
