// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/random_list.h"

#include "engine/blanks.h"
#include "engine/counted.h"
#include "engine/random_list_header.h"
#include "engine/random_list_lines.h"

#include <algorithm>
#include <charconv>
#include <span>

namespace tarvodex::engine {

namespace {

using random_list::Kind;
using random_list::LineMessage;
using random_list::ListLine;
using random_list::Quoted;

// "1 number", "2 numbers".
std::string Count(std::size_t count, const std::string& noun) {
    return Counted(count, noun, noun + "s");
}

std::string JoinWith(const std::vector<std::string>& items, const std::string& last) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            text += i + 1 == items.size() ? " " + last + " " : ", ";
        text += items[i];
    }
    return text;
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

RandomListReading Failure(std::string message) {
    RandomListReading reading;
    reading.FailureMessage = std::move(message);
    return reading;
}

RandomListReading NotANumber(const ListLine& line) {
    return Failure(LineMessage(line.Number, Quoted(line.FirstNotNumber()) + " is not a number."));
}

// A line that only draws a rule under a program's output ("------ END MATRIX -----").
bool IsRuleLine(const ListLine& line) {
    const std::string_view text = WithoutBlanks(line.Raw);
    for (const std::string_view rule : {"--", "==", "**", "__"})
        if (text.starts_with(rule))
            return true;
    return false;
}

bool NeverIncreases(std::span<const double> numbers) {
    return std::adjacent_find(numbers.begin(), numbers.end(), std::less<double>()) == numbers.end();
}

// Names lines over lines of as many numbers, as R prints a named vector; a single pair only when
// its numbers never increase, so that a one-row table with a row index stays a table.
bool IsNamedVectorPrint(const std::vector<ListLine>& lines) {
    if (lines.size() < 2 || lines.size() % 2 != 0)
        return false;
    for (std::size_t i = 0; i < lines.size(); i += 2) {
        const ListLine& names = lines[i];
        const ListLine& values = lines[i + 1];
        if (names.LineKind != Kind::Text || !names.NoNumbers() ||
            values.LineKind != Kind::Numbers || values.Prefix != random_list::RowPrefix::None ||
            names.Tokens.size() != values.Tokens.size())
            return false;
    }
    if (lines.size() > 2)
        return true;
    return NeverIncreases(lines[1].Values);
}

// The rows of the table: the last run of lines of numbers (all plain, or all with a row name),
// the line above it as the header, and title lines above that.
struct TableBlock {
    std::size_t First = 0;
    std::size_t Last = 0;             // one past the block
    const ListLine* Header = nullptr; // nullptr when there is none
    std::string FailureMessage;       // when the lines around the block are not a title
};

TableBlock FindBlock(const std::vector<ListLine>& lines) {
    TableBlock block;
    std::size_t last = lines.size();
    while (last > 0 && lines[last - 1].LineKind == Kind::Text)
        --last;
    for (std::size_t i = last; i < lines.size(); ++i) {
        if (!IsRuleLine(lines[i])) {
            block.FailureMessage = LineMessage(lines[i].Number, Quoted(lines[i].FirstNotNumber()) +
                                                                    " is not a number.");
            return block;
        }
    }
    const Kind kind = lines[last - 1].LineKind;
    std::size_t first = last - 1;
    while (first > 0 && lines[first - 1].LineKind == kind)
        --first;
    block.First = first;
    block.Last = last;
    const bool rIndexed = lines[first].Prefix == random_list::RowPrefix::RIndex;
    if (first > 0 && !rIndexed)
        block.Header = &lines[first - 1];
    // Above the header only a title may stand: text, and labelled settings ("Ncases 301").
    const std::size_t titleEnd = block.Header != nullptr ? first - 1 : first;
    for (std::size_t i = 0; i < titleEnd; ++i) {
        if (lines[i].LineKind == Kind::Numbers) {
            const ListLine& culprit = block.Header != nullptr ? *block.Header : lines[first];
            block.FailureMessage =
                LineMessage(culprit.Number, Quoted(culprit.FirstNotNumber()) + " is not a number.");
            return block;
        }
    }
    return block;
}

// Column 1 counts 1, 2, 3, … down the rows: a row index, not values.
bool IsRowIndex(const std::vector<double>& numbers, std::size_t rows, std::size_t width) {
    for (std::size_t row = 0; row < rows; ++row)
        if (numbers[row * width] != static_cast<double>(row + 1))
            return false;
    return true;
}

struct Table {
    std::vector<double> Numbers; // row after row
    std::size_t Rows = 0;
    std::size_t Width = 0;
    std::size_t HeaderLine = 0;
    bool NamesUnmatched = false; // a header whose names cannot be matched to the columns
};

void ChooseColumn(RandomListReading& reading, const Table& table, std::string_view wanted) {
    const std::vector<std::string>& names = reading.ColumnNames;
    const std::size_t width = table.Width;
    wanted = WithoutBlanks(wanted);
    if (!wanted.empty()) {
        std::size_t number = 0;
        const auto [end, error] =
            std::from_chars(wanted.data(), wanted.data() + wanted.size(), number);
        if (error == std::errc() && end == wanted.data() + wanted.size()) {
            if (number < 1 || number > width) {
                reading.FailureMessage = "There is no column " + std::string(wanted) +
                                         ": the table has " + Count(width, "column") + ".";
                return;
            }
            reading.Column = number;
            return;
        }
        if (table.NamesUnmatched) {
            reading.FailureMessage =
                LineMessage(table.HeaderLine, "the header's names cannot be matched to the " +
                                                  Count(width, "column") +
                                                  " of numbers under it. Choose the column by "
                                                  "number, from 1 to " +
                                                  std::to_string(width) + ".");
            return;
        }
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (SameName(names[i], wanted)) {
                reading.Column = i + 1;
                return;
            }
        }
        std::vector<std::string> all;
        for (std::size_t i = 1; i <= width; ++i)
            all.push_back(DescribeColumn(names, i));
        reading.FailureMessage = "There is no column named " + Quoted(wanted) +
                                 ": the columns are " + JoinWith(all, "and") + ".";
        return;
    }
    const std::size_t firstCandidate =
        width > 1 && IsRowIndex(table.Numbers, table.Rows, width) ? 2 : 1;
    if (width == firstCandidate) {
        reading.Column = firstCandidate;
        return;
    }
    std::vector<std::string> candidates;
    for (std::size_t i = firstCandidate; i <= width; ++i)
        candidates.push_back(DescribeColumn(names, i));
    reading.NeedsColumnChoice = true;
    const std::string columns = "the table has " + std::to_string(candidates.size()) +
                                " columns of numbers: " + JoinWith(candidates, "and");
    if (table.NamesUnmatched)
        reading.FailureMessage = LineMessage(
            table.HeaderLine, "the header's names cannot be matched to the columns of numbers "
                              "under it, and " +
                                  columns + ". Choose the column to read by its number.");
    else
        reading.FailureMessage = "The" + columns.substr(3) + ". Choose the column to read.";
}

RandomListReading ReadTable(const Table& table, std::vector<std::string> names,
                            const RandomListOptions& options) {
    RandomListReading reading;
    reading.ColumnNames = std::move(names);
    reading.ColumnNames.resize(table.Width);
    ChooseColumn(reading, table, options.Column);
    if (!reading.FailureMessage.empty()) {
        reading.Column = 0;
        return reading;
    }
    reading.Values.reserve(table.Rows);
    for (std::size_t row = 0; row < table.Rows; ++row)
        reading.Values.push_back(table.Numbers[row * table.Width + reading.Column - 1]);
    return reading;
}

RandomListReading PlainList(std::vector<double> values, std::string note = {}) {
    RandomListReading reading;
    reading.Values = std::move(values);
    reading.Note = std::move(note);
    return reading;
}

} // namespace

std::string DescribeColumn(const std::vector<std::string>& names, std::size_t column) {
    const std::string& name = column >= 1 && column <= names.size() ? names[column - 1] : "";
    if (name.empty())
        return "column " + std::to_string(column);
    return std::to_string(column) + " " + Quoted(name);
}

RandomListReading ReadRandomList(std::string_view text, const RandomListOptions& options) {
    random_list::ParsedLines parsed = random_list::ParseLines(text, options.DecimalComma);
    if (!parsed.FailureMessage.empty()) {
        RandomListReading failure = Failure(std::move(parsed.FailureMessage));
        failure.AmbiguousComma = parsed.AmbiguousComma;
        return failure;
    }
    const std::vector<ListLine>& lines = parsed.Lines;
    if (lines.empty())
        return Failure("No random eigenvalues were found.");
    const auto numbered = std::find_if(lines.begin(), lines.end(), [](const ListLine& line) {
        return line.LineKind != Kind::Text;
    });
    if (numbered == lines.end())
        return NotANumber(lines.front());
    if (IsNamedVectorPrint(lines)) {
        std::vector<double> values;
        for (std::size_t i = 1; i < lines.size(); i += 2)
            values.insert(values.end(), lines[i].Values.begin(), lines[i].Values.end());
        return PlainList(std::move(values));
    }

    const TableBlock block = FindBlock(lines);
    if (!block.FailureMessage.empty())
        return Failure(block.FailureMessage);
    Table table;
    std::vector<std::size_t> widths;
    for (std::size_t i = block.First; i < block.Last; ++i) {
        table.Numbers.insert(table.Numbers.end(), lines[i].Values.begin(), lines[i].Values.end());
        widths.push_back(lines[i].Values.size());
    }
    const bool sameWidths = std::all_of(widths.begin(), widths.end(),
                                        [&](std::size_t width) { return width == widths[0]; });
    const bool rIndexed = lines[block.First].Prefix == random_list::RowPrefix::RIndex;
    if (rIndexed ||
        (block.Header == nullptr && (widths.size() == 1 || (sameWidths && widths[0] == 1))))
        return PlainList(std::move(table.Numbers));
    if (block.Header == nullptr && NeverIncreases(table.Numbers))
        return PlainList(std::move(table.Numbers),
                         "Read as one list of " + Count(table.Numbers.size(), "number") +
                             ", row by row: the " + Count(widths.size(), "line") +
                             " have no header and the numbers never increase.");
    for (std::size_t row = 1; row < widths.size(); ++row) {
        if (widths[row] != widths[0]) {
            const std::size_t line = lines[block.First + row].Number;
            return Failure(LineMessage(line, Count(widths[row], "number") + ", but line " +
                                                 std::to_string(lines[block.First].Number) +
                                                 " has " + std::to_string(widths[0]) +
                                                 ": every row of a table needs as many."));
        }
    }
    table.Rows = widths.size();
    table.Width = widths[0];
    std::vector<std::string> names;
    if (block.Header != nullptr) {
        table.HeaderLine = block.Header->Number;
        const random_list::HeaderNames header = random_list::MatchHeader(
            *block.Header, lines.begin() + static_cast<std::ptrdiff_t>(block.First),
            lines.begin() + static_cast<std::ptrdiff_t>(block.Last), table.Width,
            options.DecimalComma);
        table.NamesUnmatched = !header.Matched;
        if (header.Matched)
            names = header.Names;
    }
    return ReadTable(table, std::move(names), options);
}

} // namespace tarvodex::engine
