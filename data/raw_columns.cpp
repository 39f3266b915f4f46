// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/raw_columns.h"

#include "data/csv_reader.h"
#include "data/statistical_file.h"
#include "data/utf16_text.h"
#include "engine/blanks.h"
#include "engine/number_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>

namespace tarvodex::data {

namespace {

constexpr double kMissing = std::numeric_limits<double>::quiet_NaN();
// A delimited column is text once a cell is not a number; it is still read on for the message
// about numbers with a bad cell until this many cells, and more than it has numbers, are text.
constexpr std::size_t kTextCellsToSettle = 10;
constexpr unsigned char kSettledText = 2;
// A guess from the file's size never reserves more than this many rows ahead.
constexpr std::size_t kMostReservedRows = std::size_t{1} << 26;

// Clinger's fast path: a plain decimal such as "-1.2345" whose digits, read as a whole number,
// are at most 2^53 and whose fraction has at most 22 digits is that whole number, exact in a
// double, divided by a power of ten that is exact too; IEEE division rounds the quotient
// correctly, so the value is the one std::from_chars gives, several times faster. False for
// anything else (an exponent, a blank, text), which then goes to std::from_chars.
bool FastDecimal(std::string_view text, double& value) {
    static constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                              1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const char* p = text.data();
    const char* const end = p + text.size();
    const bool negative = p != end && *p == '-';
    p += negative ? 1 : 0;
    // The digits before the point, then those after it; the sum wraps harmlessly past 18 digits,
    // which are refused below.
    std::uint64_t whole = 0;
    const char* const first = p;
    unsigned digit = 0;
    while (p != end && (digit = static_cast<unsigned char>(*p) - unsigned{'0'}) < 10) {
        whole = whole * 10 + digit;
        ++p;
    }
    const auto before = static_cast<int>(p - first);
    int fraction = 0;
    if (p != end && *p == '.' && before > 0) {
        const char* const point = ++p;
        while (p != end && (digit = static_cast<unsigned char>(*p) - unsigned{'0'}) < 10) {
            whole = whole * 10 + digit;
            ++p;
        }
        fraction = static_cast<int>(p - point);
        if (fraction == 0)
            return false;
    }
    if (p != end || before == 0 || before + fraction > 18 || fraction > 22 ||
        whole > (std::uint64_t{1} << 53))
        return false;
    value = static_cast<double>(whole) / kPowersOfTen[fraction];
    value = negative ? -value : value;
    return true;
}

// What a cell holds: a number (NaN for a missing value), text, or a number that no double holds.
enum class Cell { Number, Text, OutOfRange, Infinite };

// Whether a number std::from_chars finds out of range is too large rather than too small (which
// rounds to zero): the decimal exponent of its first significant digit decides, as any number
// out of range lies beyond 1e308 or below 1e-324.
bool TooLarge(std::string_view number) {
    std::size_t i = number.starts_with('-') ? 1 : 0;
    long long digitsBefore = 0;
    long long zerosAfter = 0;
    bool point = false;
    bool significant = false;
    for (; i < number.size() && number[i] != 'e' && number[i] != 'E'; ++i) {
        if (number[i] == '.') {
            point = true;
        } else if (!point) {
            significant = significant || number[i] != '0';
            digitsBefore += significant ? 1 : 0;
        } else if (!significant) {
            significant = number[i] != '0';
            zerosAfter += significant ? 0 : 1;
        }
    }
    const long long magnitude = digitsBefore > 0 ? digitsBefore - 1 : -(zerosAfter + 1);
    long long exponent = 0;
    const bool negative = i + 1 < number.size() && number[i + 1] == '-';
    for (i += (i + 1 < number.size() && (number[i + 1] == '-' || number[i + 1] == '+')) ? 2 : 1;
         i < number.size(); ++i)
        exponent = std::min(exponent * 10 + (number[i] - '0'), 1'000'000'000LL);
    return magnitude + (negative ? -exponent : exponent) > 0;
}

Cell ReadCell(std::string_view cell, bool decimalComma, const std::string& missingCode,
              double& value) {
    cell = engine::WithoutBlanks(cell);
    if (cell.empty() || cell == "NA" || cell == "." ||
        (!missingCode.empty() && cell == missingCode)) {
        value = kMissing;
        return Cell::Number;
    }
    if (!decimalComma && FastDecimal(cell, value))
        return Cell::Number;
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
    if (stop != end || (error != std::errc() && error != std::errc::result_out_of_range))
        return Cell::Text;
    if (error == std::errc::result_out_of_range) {
        // Too small for a double, the number rounds to zero, as strtod reads it; too large, it
        // cannot be analysed.
        if (TooLarge(cell))
            return Cell::OutOfRange;
        value = cell.front() == '-' ? -0.0 : 0.0;
        return Cell::Number;
    }
    return std::isnan(value) ? Cell::Text : std::isinf(value) ? Cell::Infinite : Cell::Number;
}

// The cell's text as a message quotes it: at most 40 bytes, cut at a character boundary.
std::string QuotedCell(std::string_view text) {
    constexpr std::size_t kMost = 40;
    if (text.size() <= kMost)
        return Quoted(text);
    std::size_t cut = kMost;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return Quoted(std::string(text.substr(0, cut)) + "\u2026");
}

// A column of numbers with a few cells that are not: at least nine numbers to each such cell
// (a typing error in a measurement, a missing-data code not given), or no other fault than
// numbers that no double holds. A column of words or names is text.
bool IsNumbersWithBadCells(const RawColumns& raw, std::size_t j) {
    if (j >= raw.Cells.size() || raw.Cells[j].Texts == 0 || raw.Cells[j].Numbers == 0)
        return false;
    const TextCells& cells = raw.Cells[j];
    return cells.Numbers >= 9 * cells.Texts || cells.OutOfRange == cells.Texts;
}

std::string BadCellMessage(const RawColumns& raw, std::size_t j) {
    const TextCells& cells = raw.Cells[j];
    const char* what = !cells.FirstOutOfRange ? ", which is not a number"
                       : cells.FirstInfinite
                           ? ", an infinite value"
                           : ", a number beyond the range that can be analysed (\u00b11.8e308)";
    std::string message = "The variable " + Quoted(raw.Names[j]) + " holds numbers, but line " +
                          std::to_string(cells.FirstLine) + " holds " + QuotedCell(cells.First) +
                          what + ".";
    if (cells.Texts > 1)
        message += " It is the first of " + std::to_string(cells.Texts) +
                   " cells in the column that are not numbers.";
    message += cells.FirstOutOfRange
                   ? " Correct it in the file."
                   : " Correct it in the file, or leave the cell empty if the value is missing.";
    return message;
}

// The refusal of a text variable that was asked for, with its first cell that is not a number.
std::string TextChosenMessage(const RawColumns& raw, std::size_t j) {
    if (IsNumbersWithBadCells(raw, j))
        return BadCellMessage(raw, j);
    std::string message = "The variable " + Quoted(raw.Names[j]) + " holds text, not numbers";
    if (j < raw.Cells.size() && raw.Cells[j].FirstLine > 0)
        message += ": line " + std::to_string(raw.Cells[j].FirstLine) + " holds " +
                   QuotedCell(raw.Cells[j].First);
    return message + ".";
}

DataSet Failure(std::string message) {
    DataSet data;
    data.FailureMessage = std::move(message);
    return data;
}

// Counts 1, 2, 3 … with no gap: a row number, not a measurement.
bool IsRowNumber(std::span<const double> column) {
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
                return TextChosenMessage(raw, j);
            chosen.push_back(j);
        }
        for (std::size_t j = data.RowLabels ? 1 : 0; j < raw.Names.size(); ++j)
            if (raw.Text[j])
                data.TextColumns.push_back(raw.Names[j]);
        return chosen.size() < 2 ? std::string(kTooFewVariables) : std::string();
    }
    for (std::size_t j = data.RowLabels ? 1 : 0; j < raw.Names.size(); ++j) {
        if (std::string problem = BadCellProblem(raw, j); !problem.empty())
            return problem;
        if (raw.Text[j])
            data.TextColumns.push_back(raw.Names[j]);
    }
    chosen = DefaultColumns(raw, data.RowNumberColumn);
    if (chosen.empty())
        return "The file has no numeric variables to analyse.";
    if (chosen.size() >= 2)
        return {};
    // A variable that happens to count 1, 2, 3 … (x of x,y) was left out: say so, or the
    // message would deny a variable the file has.
    if (!data.RowNumberColumn.empty())
        return std::string(kTooFewVariables) + " " + Quoted(data.RowNumberColumn) +
               ", which counts 1, 2, 3 \u2026, was left out as row numbers: choose the variables "
               "by name to analyse it.";
    return std::string(kTooFewVariables);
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

// An infinite value (a package file can hold one) is no measurement: its correlations are
// undefined, and taking it as missing would drop its row unseen.
std::string InfiniteValueMessage(const std::string& name, std::span<const double> column) {
    const auto at =
        std::find_if(column.begin(), column.end(), [](double value) { return std::isinf(value); });
    return "The variable " + Quoted(name) + " holds an infinite value (" +
           (*at > 0 ? "+inf" : "-inf") + ") in row " + std::to_string(at - column.begin() + 1) +
           ", which cannot be analysed. Correct it in the file, or make it missing there.";
}

} // namespace

std::vector<std::size_t> DefaultColumns(const RawColumns& raw, std::string& rowNumber) {
    std::vector<std::size_t> chosen;
    rowNumber.clear();
    for (std::size_t j = HasRowLabels(raw) ? 1 : 0; j < raw.Names.size(); ++j) {
        if (raw.Text[j])
            continue;
        if (rowNumber.empty() && IsRowNumber(raw.Columns[j])) {
            rowNumber = raw.Names[j];
            continue;
        }
        chosen.push_back(j);
    }
    return chosen;
}

std::string BadCellProblem(const RawColumns& raw, std::size_t j) {
    return IsNumbersWithBadCells(raw, j) ? BadCellMessage(raw, j) : std::string();
}

RawColumns RawFailure(std::string message) {
    RawColumns raw;
    raw.FailureMessage = std::move(message);
    return raw;
}

bool HasRowLabels(const RawColumns& raw) {
    return !raw.Names.empty() && raw.Names.front().empty();
}

std::string Quoted(std::string_view text) {
    return "\u201c" + std::string(text) + "\u201d";
}

std::string DescribeValueLabels(const RawColumns& raw, std::size_t variable, std::size_t most) {
    if (variable >= raw.ValueLabels.size())
        return {};
    const auto& labels = raw.ValueLabels[variable];
    std::string text;
    for (std::size_t k = 0; k < labels.size() && k < most; ++k) {
        text += (k == 0 ? "" : "; ") + engine::FormatShortest(labels[k].first) + " = " +
                labels[k].second;
    }
    if (labels.size() > most)
        text += "; \u2026 (" + std::to_string(labels.size()) + " labels)";
    return text;
}

RawColumns ReadDelimitedColumns(std::istream& in, const DataOptions& options,
                                std::uintmax_t bytes) {
    RawColumns raw;
    std::string problem;
    bool decimalComma = options.DecimalComma;
    bool reserved = false;
    std::vector<unsigned char> text; // bytes, not std::vector<bool>'s bits: read for every cell
    const CsvScan scan = ReadCsv(
        in, options.Separator,
        [&](std::span<const std::string_view> fields, std::size_t line, char separator) {
            if (options.Cancel != nullptr && options.Cancel->load(std::memory_order_relaxed)) {
                problem = kReadingCancelled;
                return false;
            }
            if (raw.Names.empty()) {
                // Semicolon-separated files come from locales that write decimal commas.
                decimalComma = decimalComma || separator == ';';
                for (const std::string_view field : fields)
                    raw.Names.emplace_back(engine::WithoutBlanks(field));
                raw.Labels.resize(raw.Names.size());
                raw.Columns.resize(raw.Names.size());
                raw.Cells.resize(raw.Names.size());
                text.assign(raw.Names.size(), 0);
                return true;
            }
            if (!reserved && bytes > 0) {
                // Room for as many rows as records like the first fill the file, so that the
                // columns are not copied again and again as they grow.
                std::size_t recordBytes = fields.size();
                for (const std::string_view field : fields)
                    recordBytes += field.size();
                const std::size_t rows = bytes / recordBytes + bytes / recordBytes / 16 + 16;
                raw.Columns.reserve(std::min<std::size_t>(rows, kMostReservedRows));
                reserved = true;
            }
            if (fields.size() > raw.Names.size()) {
                problem = "Line " + std::to_string(line) + ": " + std::to_string(fields.size()) +
                          " fields, but the header names " + std::to_string(raw.Names.size()) +
                          " columns.";
                return false;
            }
            // A short record's missing fields are missing values.
            for (std::size_t j = 0; j < raw.Names.size(); ++j) {
                if (text[j] == kSettledText)
                    continue;
                double value = kMissing;
                const Cell cell = j < fields.size() ? ReadCell(fields[j], decimalComma,
                                                               options.MissingCode, value)
                                                    : Cell::Number;
                if (text[j] == 0 && cell == Cell::Number) {
                    raw.Columns.push_back(j, value);
                    continue;
                }
                // A text column's cells are still told apart, for the message about a column
                // of numbers with a bad cell; its values are no longer needed.
                TextCells& cells = raw.Cells[j];
                if (text[j] == 0) {
                    text[j] = 1;
                    for (const double number : raw.Columns[j])
                        cells.Numbers += std::isnan(number) ? 0 : 1;
                    raw.Columns.clear(j);
                    cells.FirstLine = line;
                    cells.First = engine::WithoutBlanks(fields[j]);
                    cells.FirstOutOfRange = cell != Cell::Text;
                    cells.FirstInfinite = cell == Cell::Infinite;
                }
                if (cell == Cell::Number) {
                    cells.Numbers += std::isnan(value) ? 0 : 1;
                } else {
                    ++cells.Texts;
                    cells.OutOfRange += cell != Cell::Text ? 1 : 0;
                    // Mostly text so far: a column of words, whose other cells need no reading.
                    if (cells.Texts >= kTextCellsToSettle && cells.Texts > cells.Numbers)
                        text[j] = kSettledText;
                }
            }
            return true;
        });
    if (!scan.FailureMessage.empty())
        return RawFailure(scan.FailureMessage);
    if (!problem.empty())
        return RawFailure(problem);
    if (raw.Names.empty())
        return RawFailure("The file is empty.");
    raw.Text.assign(text.begin(), text.end());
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
    // UTF-16 text takes two bytes a character, where the columns' room is guessed from one.
    std::string start(512, '\0');
    in.read(start.data(), static_cast<std::streamsize>(start.size()));
    start.resize(static_cast<std::size_t>(in.gcount()));
    in.clear();
    in.seekg(0);
    const std::uintmax_t bytes = std::filesystem::file_size(file, error);
    return ReadDelimitedColumns(in, options, DetectUtf16(start) == Utf16::None ? bytes : bytes / 2);
}

namespace {

// The chosen variables of `raw`; with `owned` (raw itself, no longer needed) their values move
// into the data set inside their block where every row is kept.
DataSet Select(const RawColumns& raw, const DataOptions& options, RawColumns* owned) {
    if (!raw.FailureMessage.empty())
        return Failure(raw.FailureMessage);
    DataSet data;
    data.Separator = raw.Separator;
    data.Format = raw.Format;
    data.Pairwise = options.Missing == MissingData::Pairwise;
    data.FullInformation = options.Missing == MissingData::FullInformation;
    const bool keepAll = data.KeepsIncompleteRows();
    std::vector<std::size_t> chosen;
    if (std::string problem = ChooseColumns(raw, options, data, chosen); !problem.empty())
        return Failure(problem);

    const std::size_t rows = raw.Columns[chosen.front()].size();
    for (const std::size_t j : chosen)
        if (raw.Columns[j].size() != rows)
            return Failure("The variables have different numbers of rows: the file is damaged.");
    // A row is complete with a value in every chosen variable. Listwise deletion keeps only
    // those; pairwise deletion keeps every row, and N is the fewest rows two variables share;
    // full-information ML keeps every row, and N is the rows with any value.
    // Bytes, not std::vector<bool>'s bits: this loop runs over every cell.
    std::vector<unsigned char> complete(rows, 1);
    std::vector<unsigned char> any(data.FullInformation ? rows : 0, 0);
    for (const std::size_t j : chosen) {
        const std::span<const double> column = raw.Columns[j];
        bool infinite = false;
        for (std::size_t i = 0; i < rows; ++i) {
            complete[i] &= static_cast<unsigned char>(!std::isnan(column[i]));
            infinite |= std::isinf(column[i]);
        }
        if (data.FullInformation)
            for (std::size_t i = 0; i < rows; ++i)
                any[i] |= static_cast<unsigned char>(!std::isnan(column[i]));
        if (infinite)
            return Failure(InfiniteValueMessage(raw.Names[j], column));
    }
    const auto completeRows =
        static_cast<std::size_t>(std::count(complete.begin(), complete.end(), 1));
    data.RowsDropped = rows - completeRows;
    data.Rows = data.Pairwise ? FewestPairedRows(raw, chosen, rows)
                : data.FullInformation
                    ? static_cast<std::size_t>(std::count(any.begin(), any.end(), 1))
                    : completeRows;
    const char* which = data.Pairwise          ? " rows with values in both of any two variables"
                        : data.FullInformation ? " rows with any value"
                                               : " complete rows";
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
    data.StoredRows = keepAll ? rows : completeRows;
    if (!keepAll)
        for (std::size_t i = 0; i < rows; ++i)
            if (complete[i] == 0)
                data.DroppedRows.push_back(i);
    std::vector<std::string> names;
    for (const std::size_t j : chosen)
        names.push_back(raw.Names[j]);
    if (owned != nullptr && (keepAll || completeRows == rows)) {
        data.Values = owned->Columns.TakeColumns(chosen, rows);
    } else {
        data.Values.reserve(data.StoredRows * chosen.size());
        for (const std::size_t j : chosen) {
            const std::span<const double> column = raw.Columns[j];
            for (std::size_t i = 0; i < rows; ++i)
                if (complete[i] || keepAll)
                    data.Values.push_back(column[i]);
        }
    }
    for (std::size_t k = 0; k < chosen.size(); ++k) {
        // NaN (missing, pairwise) compares false both ways and so never becomes a bound.
        double low = std::numeric_limits<double>::infinity();
        double high = -low;
        const double* column = data.Values.data() + k * data.StoredRows;
        for (const double* value = column; value != column + data.StoredRows; ++value) {
            low = *value < low ? *value : low;
            high = *value > high ? *value : high;
        }
        if (low == high)
            return Failure("The variable " + Quoted(names[k]) +
                           " has the same value in every row: its correlations are undefined. "
                           "Leave it out.");
        data.Names.push_back(names[k]);
        const std::size_t j = chosen[k];
        data.Labels.push_back(j < raw.Labels.size() ? raw.Labels[j] : std::string());
        if (j < raw.ValueLabels.size() && !raw.ValueLabels[j].empty()) {
            data.ValueLabels.resize(chosen.size());
            data.ValueLabels[k] = raw.ValueLabels[j];
        }
    }
    return data;
}

} // namespace

DataSet SelectVariables(const RawColumns& raw, const DataOptions& options) {
    return Select(raw, options, nullptr);
}

DataSet SelectVariables(RawColumns&& raw, const DataOptions& options) {
    return Select(raw, options, &raw);
}

} // namespace tarvodex::data
