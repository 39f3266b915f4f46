// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/random_list.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace tarvodex {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string LineMessage(std::size_t line, const std::string& problem) {
    return "Line " + std::to_string(line) + ": " + problem;
}

// "1 number", "2 numbers".
std::string Count(std::size_t count, const std::string& noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

std::string Quoted(std::string_view text) {
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted += '"';
    quoted += text;
    quoted += '"';
    return quoted;
}

enum class NumberKind { Number, NotNumber, OutOfRange };

// A number with an optional sign, digits with an optional decimal point, and an optional exponent;
// the whole token must be the number.
NumberKind ParseNumber(std::string_view token, char decimalPoint, double& value) {
    std::string buffer;
    buffer.reserve(token.size());
    std::size_t pos = 0;
    if (pos < token.size() && (token[pos] == '+' || token[pos] == '-')) {
        if (token[pos] == '-')
            buffer += '-';
        ++pos;
    }
    std::size_t mantissaDigits = 0;
    for (; pos < token.size() && IsDigit(token[pos]); ++pos, ++mantissaDigits)
        buffer += token[pos];
    if (pos < token.size() && token[pos] == decimalPoint) {
        buffer += '.';
        for (++pos; pos < token.size() && IsDigit(token[pos]); ++pos, ++mantissaDigits)
            buffer += token[pos];
    }
    if (mantissaDigits == 0)
        return NumberKind::NotNumber;
    if (pos < token.size() && (token[pos] == 'e' || token[pos] == 'E')) {
        buffer += 'e';
        ++pos;
        if (pos < token.size() && (token[pos] == '+' || token[pos] == '-'))
            buffer += token[pos++];
        std::size_t exponentDigits = 0;
        for (; pos < token.size() && IsDigit(token[pos]); ++pos, ++exponentDigits)
            buffer += token[pos];
        if (exponentDigits == 0)
            return NumberKind::NotNumber;
    }
    if (pos != token.size())
        return NumberKind::NotNumber;
    const auto result = std::from_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return result.ec == std::errc() ? NumberKind::Number : NumberKind::OutOfRange;
}

struct Token {
    std::string Text;
    bool Quoted = false;
};

// The text's lines, numbered from 1, with CR LF, LF and CR all ending a line.
template <typename Visit> void ForEachLine(std::string_view text, Visit visit) {
    std::size_t number = 1;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != '\r' && text[i] != '\n')
            continue;
        if (!visit(number++, text.substr(start, i - start)))
            return;
        if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
}

// A comma directly between two digits, in a text without decimal periods: the run of number
// characters around it, or an empty view.
std::string_view AmbiguousComma(std::string_view line) {
    for (std::size_t i = 1; i + 1 < line.size(); ++i) {
        if (line[i] != ',' || !IsDigit(line[i - 1]) || !IsDigit(line[i + 1]))
            continue;
        const auto isNumberChar = [](char c) {
            return IsDigit(c) || c == ',' || c == '.' || c == '+' || c == '-' || c == 'e' ||
                   c == 'E';
        };
        std::size_t first = i;
        while (first > 0 && isNumberChar(line[first - 1]))
            --first;
        std::size_t last = i;
        while (last + 1 < line.size() && isNumberChar(line[last + 1]))
            ++last;
        return line.substr(first, last - first + 1);
    }
    return {};
}

bool HasDecimalPeriod(std::string_view text) {
    for (std::size_t i = 1; i + 1 < text.size(); ++i)
        if (text[i] == '.' && IsDigit(text[i - 1]) && IsDigit(text[i + 1]))
            return true;
    return false;
}

// Removes an R vector print's "[13]" from the start of the line.
bool StripRIndex(std::string_view& line) {
    if (line.empty() || line[0] != '[')
        return false;
    std::size_t pos = 1;
    while (pos < line.size() && IsDigit(line[pos]))
        ++pos;
    if (pos == 1 || pos >= line.size() || line[pos] != ']')
        return false;
    line.remove_prefix(pos + 1);
    return true;
}

// Splits at runs of separators; a quoted token may hold separators and "" for a quotation mark.
bool Tokenise(std::string_view line, std::string_view separators, std::vector<Token>& tokens) {
    tokens.clear();
    std::size_t pos = 0;
    while (true) {
        while (pos < line.size() && separators.find(line[pos]) != std::string_view::npos)
            ++pos;
        if (pos == line.size())
            return true;
        Token token;
        if (line[pos] == '"') {
            token.Quoted = true;
            for (++pos;; ++pos) {
                if (pos == line.size())
                    return false;
                if (line[pos] == '"') {
                    if (pos + 1 < line.size() && line[pos + 1] == '"') {
                        token.Text += '"';
                        ++pos;
                        continue;
                    }
                    ++pos;
                    break;
                }
                token.Text += line[pos];
            }
        }
        while (pos < line.size() && separators.find(line[pos]) == std::string_view::npos)
            token.Text += line[pos++];
        tokens.push_back(std::move(token));
    }
}

std::string JoinWithAnd(const std::vector<std::string>& items) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            text += i + 1 == items.size() ? " and " : ", ";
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

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// What the lines held: an optional header, then rows of numbers kept in one flat list.
struct ParsedText {
    std::vector<std::string> Header;
    std::size_t HeaderLine = 0;
    std::vector<double> Numbers;
    std::vector<std::size_t> RowWidths;
    std::vector<std::size_t> RowLines;
    bool RIndexed = false;
    std::string FailureMessage;
};

ParsedText Parse(std::string_view text, bool decimalComma) {
    ParsedText parsed;
    const bool commaIsSeparator = !decimalComma;
    const bool commasAmbiguous = commaIsSeparator && !HasDecimalPeriod(text);
    const std::string_view separators = commaIsSeparator ? " \t;," : " \t;";
    const char decimalPoint = decimalComma ? ',' : '.';
    std::vector<Token> tokens;
    bool firstLine = true;
    ForEachLine(text, [&](std::size_t number, std::string_view line) {
        line = Trimmed(line);
        if (line.empty())
            return true;
        if (StripRIndex(line))
            parsed.RIndexed = true;
        if (commasAmbiguous) {
            if (const std::string_view run = AmbiguousComma(line); !run.empty()) {
                parsed.FailureMessage = LineMessage(
                    number, Quoted(run) + " is ambiguous: the text has no decimal periods, so the "
                                          "comma may be a decimal comma or a separator. Choose "
                                          "decimal commas, or separate the numbers with blanks.");
                return false;
            }
        }
        if (!Tokenise(line, separators, tokens)) {
            parsed.FailureMessage = LineMessage(number, "a quotation mark is not closed.");
            return false;
        }
        if (tokens.empty())
            return true; // only separators: a blank line
        const std::size_t rowStart = parsed.Numbers.size();
        const Token* notNumber = nullptr;
        for (const Token& token : tokens) {
            double value = 0.0;
            const NumberKind kind = ParseNumber(token.Text, decimalPoint, value);
            if (kind == NumberKind::OutOfRange) {
                parsed.FailureMessage =
                    LineMessage(number, Quoted(token.Text) + " is out of range.");
                return false;
            }
            if (kind == NumberKind::NotNumber && notNumber == nullptr)
                notNumber = &token;
            parsed.Numbers.push_back(value);
        }
        if (notNumber != nullptr) {
            parsed.Numbers.resize(rowStart);
            if (!firstLine || parsed.RIndexed) {
                parsed.FailureMessage =
                    LineMessage(number, Quoted(notNumber->Text) + " is not a number.");
                return false;
            }
            for (const Token& token : tokens)
                parsed.Header.push_back(token.Text);
            parsed.HeaderLine = number;
        } else {
            parsed.RowWidths.push_back(tokens.size());
            parsed.RowLines.push_back(number);
        }
        firstLine = false;
        return true;
    });
    return parsed;
}

RandomListReading Failure(std::string message) {
    RandomListReading reading;
    reading.FailureMessage = std::move(message);
    return reading;
}

// Column 1 counts 1, 2, 3, … down the rows: a row index, not values.
bool IsRowIndex(const ParsedText& parsed, std::size_t width) {
    for (std::size_t row = 0; row < parsed.RowWidths.size(); ++row)
        if (parsed.Numbers[row * width] != static_cast<double>(row + 1))
            return false;
    return true;
}

void ChooseColumn(RandomListReading& reading, const ParsedText& parsed, std::size_t width,
                  std::string_view wanted) {
    const std::vector<std::string>& names = reading.ColumnNames;
    wanted = Trimmed(wanted);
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
                                 ": the columns are " + JoinWithAnd(all) + ".";
        return;
    }
    const std::size_t firstCandidate = width > 1 && IsRowIndex(parsed, width) ? 2 : 1;
    if (width - firstCandidate == 0) {
        reading.Column = firstCandidate;
        return;
    }
    std::vector<std::string> candidates;
    for (std::size_t i = firstCandidate; i <= width; ++i)
        candidates.push_back(DescribeColumn(names, i));
    reading.NeedsColumnChoice = true;
    reading.FailureMessage = "The table has " + std::to_string(candidates.size()) +
                             " columns of numbers: " + JoinWithAnd(candidates) +
                             ". Choose the column to read.";
}

RandomListReading ReadTable(const ParsedText& parsed, std::size_t width,
                            const RandomListOptions& options) {
    RandomListReading reading;
    reading.ColumnNames.assign(width, std::string());
    if (!parsed.Header.empty()) {
        // A header one name short leaves the first column (row names) unnamed.
        if (parsed.Header.size() != width && parsed.Header.size() + 1 != width)
            return Failure(LineMessage(parsed.HeaderLine,
                                       "the header names " + Count(parsed.Header.size(), "column") +
                                           ", but the rows have " + Count(width, "number") + "."));
        std::copy(parsed.Header.rbegin(), parsed.Header.rend(), reading.ColumnNames.rbegin());
    }
    ChooseColumn(reading, parsed, width, options.Column);
    if (!reading.FailureMessage.empty()) {
        reading.Column = 0;
        return reading;
    }
    reading.Values.reserve(parsed.RowWidths.size());
    for (std::size_t row = 0; row < parsed.RowWidths.size(); ++row)
        reading.Values.push_back(parsed.Numbers[row * width + reading.Column - 1]);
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
    ParsedText parsed = Parse(text, options.DecimalComma);
    if (!parsed.FailureMessage.empty())
        return Failure(std::move(parsed.FailureMessage));
    if (parsed.RowWidths.empty())
        return Failure("No random eigenvalues were found.");

    const auto& widths = parsed.RowWidths;
    const bool plainList =
        parsed.Header.empty() &&
        (parsed.RIndexed || widths.size() == 1 ||
         std::all_of(widths.begin(), widths.end(), [](std::size_t width) { return width == 1; }));
    if (plainList) {
        RandomListReading reading;
        reading.Values = std::move(parsed.Numbers);
        return reading;
    }
    for (std::size_t row = 1; row < widths.size(); ++row)
        if (widths[row] != widths[0])
            return Failure(LineMessage(
                parsed.RowLines[row],
                Count(widths[row], "number") + ", but line " + std::to_string(parsed.RowLines[0]) +
                    " has " + std::to_string(widths[0]) + ": every row of a table needs as many."));
    return ReadTable(parsed, widths[0], options);
}

} // namespace tarvodex
