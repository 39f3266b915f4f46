// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/summary_output.h"

#include "engine/counted.h"
#include "engine/criteria_table.h"
#include "engine/number_format.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

namespace tarvodex::cli {

namespace {

// Notes wrap here, so that a terminal of the usual width shows each row without breaking words.
constexpr std::size_t kLineWidth = 100;

// Characters as a terminal shows them: UTF-8 continuation bytes take no column.
std::size_t Columns(std::string_view text) {
    // A lead byte or an ASCII byte counts as one column. "é" is the bytes C3 A9: C3 masks to C0
    // and counts, A9 masks to 80 and does not, so the result is 1.
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// Text already wider than `width` comes back whole. The comparison is needed because the unsigned
// difference would otherwise wrap to a huge count of spaces.
std::string PadRight(std::string text, std::size_t width) {
    const std::size_t shown = Columns(text);
    return text + std::string(width > shown ? width - shown : 0, ' ');
}

std::string PadLeft(const std::string& text, std::size_t width) {
    const std::size_t shown = Columns(text);
    return std::string(width > shown ? width - shown : 0, ' ') + text;
}

// `text` broken at spaces into lines of at most `width` columns after `indent` columns (a word
// longer than a line stands alone); the first line follows whatever precedes it.
std::string Wrapped(std::string_view text, std::size_t indent, std::size_t width) {
    std::string out;
    // Columns filled on the current line, without the indent; 0 means that no word stands on it
    // yet.
    std::size_t used = 0;
    while (!text.empty()) {
        const std::size_t space = text.find(' ');
        const std::string_view word = text.substr(0, space);
        // The last word has no space after it. Without this case npos + 1 would wrap to 0, `text`
        // would never shrink and the loop would not end.
        text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
        const std::size_t length = Columns(word);
        // The 1 is the space before the word. With width 10 and 6 columns used, a word of 3 still
        // fits (6 + 1 + 3 = 10) and one of 4 moves down. Testing `used` first keeps an overlong
        // word from leaving an empty line above it.
        if (used > 0 && used + 1 + length > width) {
            // The line break replaces the space. The indent is not counted in `used`, so callers
            // take it off `width` beforehand.
            out += '\n' + std::string(indent, ' ');
            used = 0;
        } else if (used > 0) {
            out += ' ';
            ++used;
        }
        out += word;
        used += length;
    }
    return out;
}

std::string CountSentence(const engine::RetentionAnalysis& analysis) {
    const auto count = [&analysis](std::size_t n) {
        return analysis.Factors ? engine::Counted(n, "factor", "factors")
                                : engine::Counted(n, "component", "components");
    };
    // Both retained counts are read only past this point, when there are random eigenvalues to
    // compare with.
    if (!analysis.HasRandom)
        return "No random eigenvalues were given, so no count of " +
               std::string(analysis.Factors ? "factors" : "components") +
               " by parallel analysis: add --simulate, --permute (with --data) or --random FILE.";
    return "The interval rule retains " + count(analysis.RetainedByIntervals) +
           "; parallel analysis alone retains " + count(analysis.RetainedByParallelAnalysis) + ".";
}

// The eigenvalues with their intervals (and random eigenvalues and statuses), numbers as the
// report rounds them, in columns aligned on the right.
std::string EigenvalueTable(const engine::RetentionAnalysis& analysis) {
    const std::string level = engine::FormatShortest(analysis.Settings.Level) + "% interval";
    std::vector<std::vector<std::string>> rows;
    // Every row starts with four cells: number, eigenvalue, lower bound, upper bound. The joining
    // below relies on these positions, so a missing upper bound is kept as an empty cell; random
    // eigenvalue and status follow as cells 4 and 5.
    rows.push_back({analysis.Factors ? "Factor" : "Component", "Eigenvalue", level, ""});
    if (analysis.HasRandom) {
        rows.front().push_back("Random");
        rows.front().push_back("Status");
    }
    for (std::size_t i = 0; i < analysis.Components.size(); ++i) {
        const engine::ComponentResult& component = analysis.Components[i];
        std::vector<std::string> row = {std::to_string(i + 1),
                                        engine::FormatPlain(component.Interval.Eigenvalue)};
        if (component.NoInterval) {
            // The words take the lower bound's cell, and the empty upper cell tells the joining
            // step to add no "to".
            row.push_back("none (at or below 0)");
            row.push_back("");
        } else {
            row.push_back(engine::FormatPlain(component.Interval.Lower));
            row.push_back(engine::FormatPlain(component.Interval.Upper));
        }
        if (analysis.HasRandom) {
            // A component can lack a random eigenvalue even when the analysis has some; its cell
            // stays blank so that the status keeps its column.
            row.push_back(component.Random ? engine::FormatPlain(*component.Random) : "");
            row.push_back(std::string(engine::StatusName(component.Status)));
        }
        rows.push_back(std::move(row));
    }
    // The interval's two bounds share one heading: "2.4040 to 3.2560".
    std::vector<std::vector<std::string>> joined;
    for (const std::vector<std::string>& row : rows) {
        std::vector<std::string> cells = {row[0], row[1]};
        // The heading is recognised by its address, which works because the loop takes references
        // into `rows`, not copies.
        const bool heading = &row == &rows.front();
        cells.push_back(heading || row[3].empty() ? row[2] : row[2] + " to " + row[3]);
        // Without random eigenvalues a row has exactly four cells, so this range is empty and the
        // table has three columns; with them it has five.
        cells.insert(cells.end(), row.begin() + 4, row.end());
        joined.push_back(std::move(cells));
    }
    // The heading is present even when there are no components, so front() exists. Its length sets
    // the number of columns, and no row may have more cells.
    std::vector<std::size_t> widths(joined.front().size(), 0);
    for (const std::vector<std::string>& row : joined)
        for (std::size_t c = 0; c < row.size(); ++c)
            widths[c] = std::max(widths[c], Columns(row[c]));
    std::string out;
    for (const std::vector<std::string>& row : joined) {
        std::string line = "  ";
        for (std::size_t c = 0; c < row.size(); ++c) {
            // Words on the left, numbers on the right.
            const bool left = c == row.size() - 1 && analysis.HasRandom;
            line += (c == 0 ? "" : "  ") +
                    (left ? PadRight(row[c], widths[c]) : PadLeft(row[c], widths[c]));
        }
        // Padding the status column leaves spaces after the shorter statuses; they are cut so that
        // no line ends in blanks.
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        out += line + '\n';
    }
    return out;
}

std::string CriteriaTableText(const engine::RetentionAnalysis& analysis,
                              const engine::CriteriaCounts& criteria) {
    const std::vector<engine::CriterionRow> rows = engine::CriteriaRows(analysis, criteria);
    std::size_t nameWidth = 0;
    for (const engine::CriterionRow& row : rows)
        nameWidth = std::max(nameWidth, Columns(row.Name));
    constexpr std::size_t kCountWidth = 5;
    // The column where notes begin: margin, name, gap, count, gap. A widest name of 20 gives 20 +
    // 11 = 31, leaving 69 columns for the note. It must match the line built below, or
    // continuation lines will not align. It must also stay under kLineWidth, as the subtraction
    // there is unsigned.
    const std::size_t indent = 2 + nameWidth + 2 + kCountWidth + 2;
    std::string out;
    for (const engine::CriterionRow& row : rows) {
        // A criterion without a count shows "-", which keeps it apart from a count of 0.
        std::string line = "  " + PadRight(row.Name, nameWidth) + "  " +
                           PadLeft(row.Count ? std::to_string(*row.Count) : "-", kCountWidth);
        if (!row.Note.empty())
            line += "  " + Wrapped(row.Note, indent, kLineWidth - indent);
        out += line + '\n';
    }
    return out;
}

} // namespace

std::string SummaryText(const engine::RetentionAnalysis& analysis,
                        const engine::CriteriaCounts& criteria) {
    std::string out;
    // Without a recommendation the text opens with the count sentence, with no blank lines in its
    // place.
    if (criteria.Recommended)
        out += Wrapped(engine::RecommendationLine(*criteria.Recommended), 0, kLineWidth) + "\n\n";
    out += Wrapped(CountSentence(analysis), 0, kLineWidth) + "\n\n";
    out += EigenvalueTable(analysis) + '\n';
    out += "Criteria\n" + CriteriaTableText(analysis, criteria);
    if (!analysis.Warnings.empty()) {
        out += "\nWarnings\n";
        // The margin of 2 is passed as the indent and taken off the width, so continuation lines
        // align under the first and the full line stays within kLineWidth.
        for (const std::string& warning : analysis.Warnings)
            out += "  " + Wrapped(warning, 2, kLineWidth - 2) + '\n';
    }
    out += '\n' +
           Wrapped("Every number at full precision: --format csv, tsv or json; the methods "
                   "paragraph: --format methods.",
                   0, kLineWidth) +
           '\n';
    return out;
}

void WriteSummary(const engine::RetentionAnalysis& analysis, const engine::CriteriaCounts& criteria,
                  std::ostream& out) {
    // The text is complete before the stream is touched, so an exception while building it leaves
    // no partial summary in `out`.
    out << SummaryText(analysis, criteria);
}

} // namespace tarvodex::cli
