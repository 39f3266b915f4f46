// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/random_list_lines.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace tarvodex::engine::random_list {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

enum class NumberKind { Number, NotNumber, OutOfRange };

// A number with an optional sign, digits with an optional decimal point, and an optional exponent;
// the whole token must be the number.
NumberKind ParseNumber(std::string_view token, char decimalPoint, double& value) {
    std::size_t pos = 0;
    const bool plus = pos < token.size() && token[pos] == '+';
    if (pos < token.size() && (token[pos] == '+' || token[pos] == '-'))
        ++pos;
    std::size_t mantissaDigits = 0;
    for (; pos < token.size() && IsDigit(token[pos]); ++pos, ++mantissaDigits) {
    }
    const std::size_t point = pos;
    if (pos < token.size() && token[pos] == decimalPoint)
        for (++pos; pos < token.size() && IsDigit(token[pos]); ++pos, ++mantissaDigits) {
        }
    if (mantissaDigits == 0)
        return NumberKind::NotNumber;
    if (pos < token.size() && (token[pos] == 'e' || token[pos] == 'E')) {
        ++pos;
        if (pos < token.size() && (token[pos] == '+' || token[pos] == '-'))
            ++pos;
        std::size_t exponentDigits = 0;
        for (; pos < token.size() && IsDigit(token[pos]); ++pos, ++exponentDigits) {
        }
        if (exponentDigits == 0)
            return NumberKind::NotNumber;
    }
    if (pos != token.size())
        return NumberKind::NotNumber;
    // from_chars reads neither a plus sign nor a decimal comma: such a token is copied without
    // the sign and with a period.
    std::string copy;
    if (plus || (decimalPoint != '.' && point < token.size() && token[point] == decimalPoint)) {
        copy.assign(token.substr(plus ? 1 : 0));
        if (decimalPoint != '.' && point < token.size() && token[point] == decimalPoint)
            copy[point - (plus ? 1 : 0)] = '.';
        token = copy;
    }
    const auto result = std::from_chars(token.data(), token.data() + token.size(), value);
    return result.ec == std::errc() ? NumberKind::Number : NumberKind::OutOfRange;
}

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

// The prefix R prints before a row: "[13]" in a vector print, "[2,]" in a matrix print. Returns
// how many characters of `line` (from `start`) it takes up.
std::size_t RowPrefixLength(std::string_view line, std::size_t start, RowPrefix& prefix) {
    std::size_t pos = start;
    if (pos >= line.size() || line[pos] != '[')
        return 0;
    ++pos;
    const std::size_t digits = pos;
    while (pos < line.size() && IsDigit(line[pos]))
        ++pos;
    if (pos == digits || pos >= line.size())
        return 0;
    if (line[pos] == ']') {
        prefix = RowPrefix::RIndex;
        return pos + 1 - start;
    }
    if (line[pos] == ',' && pos + 1 < line.size() && line[pos + 1] == ']') {
        prefix = RowPrefix::MatrixRow;
        return pos + 2 - start;
    }
    return 0;
}

// Marks the line's tokens (the last `count` of `parsed.Tokens`) and sorts the line; its numbers
// go to `parsed.Values`.
void Classify(ListLine& line, std::size_t firstToken, ParsedLines& parsed, char decimalPoint) {
    const std::size_t count = parsed.Tokens.size() - firstToken;
    std::size_t numbers = 0;
    const std::size_t firstValue = parsed.Values.size();
    for (std::size_t i = firstToken; i < parsed.Tokens.size(); ++i) {
        Token& token = parsed.Tokens[i];
        double value = 0.0;
        const NumberKind kind = ParseNumber(token.Text, decimalPoint, value);
        if (kind == NumberKind::OutOfRange) {
            parsed.FailureMessage =
                LineMessage(line.Number, Quoted(token.Text) + " is out of range.");
            return;
        }
        token.IsNumber = kind == NumberKind::Number;
        if (token.IsNumber) {
            ++numbers;
            parsed.Values.push_back(value);
        }
    }
    if (numbers == count) {
        line.LineKind = Kind::Numbers;
    } else if (numbers + 1 == count && count >= 2 && !parsed.Tokens[firstToken].IsNumber &&
               line.Prefix == RowPrefix::None) {
        line.LineKind = Kind::RowNamed;
        line.FirstNumberToken = 1;
    } else {
        parsed.Values.resize(firstValue); // text keeps no numbers
    }
}

} // namespace

std::string LineMessage(std::size_t line, const std::string& problem) {
    return "Line " + std::to_string(line) + ": " + problem;
}

std::string Quoted(std::string_view text) {
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted += '"';
    quoted += text;
    quoted += '"';
    return quoted;
}

std::string_view ListLine::FirstNotNumber() const {
    for (const Token& token : Tokens)
        if (!token.IsNumber)
            return token.Text;
    return Tokens.empty() ? std::string_view() : Tokens.front().Text;
}

bool ListLine::NoNumbers() const {
    return std::none_of(Tokens.begin(), Tokens.end(),
                        [](const Token& token) { return token.IsNumber; });
}

bool Tokenise(std::string_view line, std::size_t start, std::string_view separators,
              std::vector<Token>& tokens, UnescapedStore& unescaped) {
    std::array<bool, 256> separatorTable{};
    for (const char c : separators)
        separatorTable[static_cast<unsigned char>(c)] = true;
    const auto isSeparator = [&](char c) { return separatorTable[static_cast<unsigned char>(c)]; };
    std::size_t pos = start;
    while (true) {
        while (pos < line.size() && isSeparator(line[pos]))
            ++pos;
        if (pos == line.size())
            return true;
        Token token;
        token.Start = pos;
        if (line[pos] == '"') {
            token.Quoted = true;
            const std::size_t inside = pos + 1;
            bool doubled = false; // "" stands for one quotation mark
            for (++pos;; ++pos) {
                if (pos == line.size())
                    return false;
                if (line[pos] != '"')
                    continue;
                if (pos + 1 < line.size() && line[pos + 1] == '"') {
                    doubled = true;
                    ++pos;
                    continue;
                }
                break;
            }
            token.Text = line.substr(inside, pos - inside);
            if (doubled) {
                std::string& text = unescaped.emplace_back();
                for (std::size_t i = inside; i < pos; ++i) {
                    text += line[i];
                    if (line[i] == '"')
                        ++i;
                }
                token.Text = text;
            }
            ++pos;
            // Text after the closing quotation mark, up to the next separator, belongs to the
            // token too.
            const std::size_t after = pos;
            while (pos < line.size() && !isSeparator(line[pos]))
                ++pos;
            if (pos > after) {
                std::string& joined = unescaped.emplace_back(token.Text);
                joined += line.substr(after, pos - after);
                token.Text = joined;
            }
        } else {
            while (pos < line.size() && !isSeparator(line[pos]))
                ++pos;
            token.Text = line.substr(token.Start, pos - token.Start);
        }
        token.End = pos;
        tokens.push_back(token);
    }
}

ParsedLines ParseLines(std::string_view text, bool decimalComma) {
    ParsedLines parsed;
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    const bool commasAmbiguous = !decimalComma && !HasDecimalPeriod(text);
    const std::string_view separators = decimalComma ? " \t;" : " \t;,";
    const char decimalPoint = decimalComma ? ',' : '.';
    // Where each line's tokens and numbers start in the flat lists, to make spans at the end.
    std::vector<std::size_t> tokenStarts;
    std::vector<std::size_t> valueStarts;
    // One number a line is the common case: room for that many lines, tokens and numbers.
    const auto lineCount = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    for (auto* starts : {&tokenStarts, &valueStarts})
        starts->reserve(lineCount + 1);
    parsed.Lines.reserve(lineCount);
    parsed.Tokens.reserve(lineCount);
    parsed.Values.reserve(lineCount);
    ForEachLine(text, [&](std::size_t number, std::string_view raw) {
        ListLine line;
        line.Number = number;
        line.Raw = raw;
        std::size_t start = 0;
        while (start < raw.size() && IsBlank(raw[start]))
            ++start;
        start += RowPrefixLength(raw, start, line.Prefix);
        const std::size_t firstToken = parsed.Tokens.size();
        const std::size_t firstValue = parsed.Values.size();
        if (!Tokenise(raw, start, separators, parsed.Tokens, parsed.Unescaped)) {
            parsed.FailureMessage = LineMessage(number, "a quotation mark is not closed.");
            return false;
        }
        if (parsed.Tokens.size() == firstToken)
            return true; // only separators: a blank line
        Classify(line, firstToken, parsed, decimalPoint);
        if (!parsed.FailureMessage.empty())
            return false;
        if (commasAmbiguous && line.LineKind != Kind::Text) {
            if (const std::string_view run = AmbiguousComma(raw); !run.empty()) {
                parsed.FailureMessage = LineMessage(
                    number, Quoted(run) + " is ambiguous: the text has no decimal periods, so the "
                                          "comma may be a decimal comma or a separator.");
                parsed.AmbiguousComma = true;
                return false;
            }
        }
        tokenStarts.push_back(firstToken);
        valueStarts.push_back(firstValue);
        parsed.Lines.push_back(line);
        return true;
    });
    if (!parsed.FailureMessage.empty())
        return parsed;
    tokenStarts.push_back(parsed.Tokens.size());
    valueStarts.push_back(parsed.Values.size());
    for (std::size_t i = 0; i < parsed.Lines.size(); ++i) {
        parsed.Lines[i].Tokens = std::span<const Token>(parsed.Tokens)
                                     .subspan(tokenStarts[i], tokenStarts[i + 1] - tokenStarts[i]);
        parsed.Lines[i].Values = std::span<const double>(parsed.Values)
                                     .subspan(valueStarts[i], valueStarts[i + 1] - valueStarts[i]);
    }
    return parsed;
}

} // namespace tarvodex::engine::random_list
