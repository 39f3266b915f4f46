// SPDX-License-Identifier: GPL-3.0-or-later
// The first pass of the random-list reader: each non-blank line split into tokens and sorted into
// a line of numbers, a row with a name in front ("V1  2.94  1.31"), or text (a header or a title).
#pragma once

#include <cstddef>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarvodex::engine::random_list {

struct Token {
    std::string_view Text; // into the text read, or into the unescaped store of a quoted token
    bool Quoted = false;
    bool IsNumber = false;
    std::size_t Start = 0; // where the token lies in its line, for matching a header by position
    std::size_t End = 0;
};

// Where quoted tokens with "" in them keep their unescaped text; a deque never moves it.
using UnescapedStore = std::deque<std::string>;

enum class Kind { Numbers, RowNamed, Text };
enum class RowPrefix { None, RIndex, MatrixRow }; // "[13]" of a vector print, "[2,]" of a matrix

struct ListLine {
    std::size_t Number = 0; // from 1
    std::string_view Raw;   // the whole line as written
    std::span<const Token> Tokens;
    Kind LineKind = Kind::Text;
    RowPrefix Prefix = RowPrefix::None;
    std::span<const double> Values;   // the numbers, without a row name
    std::size_t FirstNumberToken = 0; // 1 for a row with a name, else 0

    std::string_view FirstNotNumber() const;
    bool NoNumbers() const;
};

// Every line's tokens and numbers are kept in two flat lists, so that a list of a million lines
// costs no allocation per line.
struct ParsedLines {
    std::vector<ListLine> Lines; // non-blank lines only; views into the text given
    std::vector<Token> Tokens;
    std::vector<double> Values;
    UnescapedStore Unescaped;
    std::string FailureMessage;
    bool AmbiguousComma = false; // the failure is a comma that may be a decimal comma
};

// Splits at blanks, tabs, semicolons and (unless decimal commas are chosen) commas. A UTF-8
// byte-order mark at the start is skipped.
ParsedLines ParseLines(std::string_view text, bool decimalComma);

// Splits at runs of `separators`; a quoted token may hold separators and "" for a quotation mark.
// False when a quotation mark is not closed.
// Tokens are appended to `tokens`; scanning starts at `start`, positions count from the line's
// start.
bool Tokenise(std::string_view line, std::size_t start, std::string_view separators,
              std::vector<Token>& tokens, UnescapedStore& unescaped);

std::string LineMessage(std::size_t line, const std::string& problem);
std::string Quoted(std::string_view text);

} // namespace tarvodex::engine::random_list
