// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/table_output.h"

#include "cli/buffered_output.h"
#include "engine/number_format.h"

#include <charconv>
#include <sstream>
#include <string_view>

namespace tarvodex::cli {

namespace {

constexpr std::string_view kIntervalColumns[] = {"component", "eigenvalue", "se", "lower", "upper"};
constexpr std::string_view kRandomColumns[] = {"random", "status", "overlaps_next"};

class TableWriter {
public:
    TableWriter(std::string& out, char separator) : Out(out), Separator(separator) {}

    void Text(std::string_view text) {
        Next();
        // CSV quotes a field that holds the separator, a quotation mark or a line break; no
        // field written today does, but the rule keeps the output sound for any text.
        if (Separator == ',' && text.find_first_of(",\"\r\n") != std::string_view::npos) {
            Out += '"';
            for (const char c : text)
                Out.append(c == '"' ? 2 : 1, c);
            Out += '"';
        } else {
            Out += text;
        }
    }

    void Number(double value) {
        Next();
        char buffer[engine::kMaxShortestLength];
        Out.append(buffer, engine::WriteShortest(buffer, value));
    }

    void Count(std::size_t count) {
        Next();
        char buffer[24];
        Out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, count).ptr);
    }
    void Empty() { Next(); }

    void EndRow() {
        Out += '\n';
        First = true;
    }

private:
    void Next() {
        if (!First)
            Out += Separator;
        First = false;
    }

    std::string& Out;
    char Separator;
    bool First = true;
};

} // namespace

void WriteTable(const engine::RetentionAnalysis& analysis, char separator, std::ostream& stream) {
    BufferedOutput output(stream);
    TableWriter table(output.Text(), separator);
    for (const std::string_view column : kIntervalColumns)
        table.Text(column);
    if (analysis.HasRandom)
        for (const std::string_view column : kRandomColumns)
            table.Text(column);
    const bool bootstrap = analysis.Settings.Method == engine::IntervalMethod::Bootstrap;
    if (bootstrap) {
        table.Text("interval");
        table.Text("note");
    }
    table.EndRow();
    for (std::size_t i = 0; i < analysis.Components.size(); ++i) {
        const engine::ComponentResult& component = analysis.Components[i];
        table.Count(i + 1);
        table.Number(component.Interval.Eigenvalue);
        // A reduced eigenvalue at or below zero has no interval: empty cells.
        for (const double value :
             {component.Interval.StdError, component.Interval.Lower, component.Interval.Upper})
            component.NoInterval ? table.Empty() : table.Number(value);
        if (analysis.HasRandom) {
            component.Random ? table.Number(*component.Random) : table.Empty();
            table.Text(engine::StatusName(component.Status));
            // Upper case: the spelling that R's read.csv and pandas both read as logical.
            component.OverlapsNext ? table.Text(*component.OverlapsNext ? "TRUE" : "FALSE")
                                   : table.Empty();
        }
        if (bootstrap) {
            table.Text(component.Bootstrapped ? "bootstrap" : "asymptotic");
            component.NotSeparated ? table.Text(engine::kNotSeparated) : table.Empty();
        }
        table.EndRow();
        output.Written();
    }
}

std::string WriteTable(const engine::RetentionAnalysis& analysis, char separator) {
    std::ostringstream out;
    WriteTable(analysis, separator, out);
    return std::move(out).str();
}

} // namespace tarvodex::cli
