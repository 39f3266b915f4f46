// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/random_list_header.h"

#include "engine/blanks.h"

#include <algorithm>
#include <string_view>

namespace tarvodex::engine::random_list {

namespace {

std::string Blankless(std::string_view text) {
    return std::string(WithoutBlanks(text));
}

using Rows = std::vector<ListLine>::const_iterator;

// Whether a separator stands between the numbers of a row (not in an R prefix such as "[2,]").
bool AnyRowHolds(Rows first, Rows end, char c) {
    return std::any_of(first, end, [c](const ListLine& row) {
        const std::size_t numbers = row.Tokens[row.FirstNumberToken].Start;
        return row.Raw.find(c, numbers) != std::string_view::npos;
    });
}

// One name a column, or with one name fewer the first column unnamed (row names under no name).
HeaderNames OneNameAColumn(std::vector<std::string> names, std::size_t width) {
    HeaderNames header;
    if (names.size() + 1 == width)
        names.insert(names.begin(), std::string());
    header.Matched = names.size() == width;
    if (header.Matched)
        header.Names = std::move(names);
    return header;
}

// Where the numbers of each column lie across the rows, as [start, end) in the line.
struct Span {
    std::size_t Start = 0;
    std::size_t End = 0;
};

std::vector<Span> ColumnSpans(Rows first, Rows end, std::size_t width) {
    std::vector<Span> spans(width, Span{static_cast<std::size_t>(-1), 0});
    for (Rows row = first; row != end; ++row) {
        for (std::size_t column = 0; column < width; ++column) {
            const Token& token = row->Tokens[row->FirstNumberToken + column];
            spans[column].Start = std::min(spans[column].Start, token.Start);
            spans[column].End = std::max(spans[column].End, token.End);
        }
    }
    return spans;
}

// How far a word lies from a column: minus the characters they share when they overlap, else the
// blanks between them.
long long Distance(const Token& word, const Span& column) {
    const auto overlapStart = static_cast<long long>(std::max(word.Start, column.Start));
    const auto overlapEnd = static_cast<long long>(std::min(word.End, column.End));
    return overlapStart - overlapEnd;
}

// Each word of the header goes to the column it stands over (or nearest to); words that stand
// between two columns alike, or out of order, leave the header unmatched.
HeaderNames ByPosition(const std::vector<Token>& words, const std::vector<Span>& spans) {
    HeaderNames header;
    header.Names.assign(spans.size(), std::string());
    std::size_t previous = 0;
    for (const Token& word : words) {
        std::size_t best = 0;
        bool tied = false;
        for (std::size_t column = 1; column < spans.size(); ++column) {
            const long long distance = Distance(word, spans[column]);
            const long long bestDistance = Distance(word, spans[best]);
            if (distance < bestDistance) {
                best = column;
                tied = false;
            } else if (distance == bestDistance) {
                tied = true;
            }
        }
        if (tied || best < previous)
            return {};
        previous = best;
        std::string& name = header.Names[best];
        if (!name.empty())
            name += ' ';
        name += word.Text;
    }
    header.Matched = true;
    return header;
}

// The header split at runs of two or more blanks, as aligned output separates names that hold a
// single blank.
std::vector<std::string> SplitAtWideGaps(std::string_view line) {
    std::vector<std::string> names;
    const std::string text = Blankless(line);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t gap = text.find("  ", start);
        if (gap == std::string::npos)
            gap = text.size();
        names.push_back(Blankless(std::string_view(text).substr(start, gap - start)));
        start = gap;
        while (start < text.size() && text[start] == ' ')
            ++start;
    }
    return names;
}

HeaderNames MatchBlankSeparated(const ListLine& header, Rows first, Rows end, std::size_t width) {
    std::vector<Token> words;
    UnescapedStore unescaped;
    Tokenise(header.Raw, 0, " ", words, unescaped);
    const auto wide = [](std::string_view line) {
        const std::string text = Blankless(line);
        return text.find("  ") != std::string::npos;
    };
    const bool aligned = header.Raw.starts_with(' ') || wide(header.Raw) ||
                         std::any_of(first, end, [&](const ListLine& row) {
                             return row.Raw.starts_with(' ') || wide(row.Raw);
                         });
    if (!aligned) {
        std::vector<std::string> names;
        for (const Token& word : words)
            names.emplace_back(word.Text);
        return OneNameAColumn(std::move(names), width);
    }
    HeaderNames byPosition = ByPosition(words, ColumnSpans(first, end, width));
    if (byPosition.Matched)
        return byPosition;
    return OneNameAColumn(SplitAtWideGaps(header.Raw), width);
}

} // namespace

HeaderNames MatchHeader(const ListLine& header, Rows first, Rows end, std::size_t width,
                        bool decimalComma) {
    std::string_view separator;
    if (header.Raw.find('\t') != std::string_view::npos || AnyRowHolds(first, end, '\t'))
        separator = "\t";
    else if (AnyRowHolds(first, end, ';'))
        separator = ";";
    else if (!decimalComma && AnyRowHolds(first, end, ','))
        separator = ",";
    if (separator.empty())
        return MatchBlankSeparated(header, first, end, width);
    std::vector<Token> tokens;
    UnescapedStore unescaped;
    Tokenise(header.Raw, 0, separator, tokens, unescaped);
    std::vector<std::string> names;
    for (const Token& token : tokens)
        names.push_back(token.Quoted ? std::string(token.Text) : Blankless(token.Text));
    return OneNameAColumn(std::move(names), width);
}

} // namespace tarvodex::engine::random_list
