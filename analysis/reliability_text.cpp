// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/reliability_text.h"

#include "engine/counted.h"
#include "engine/number_format.h"

#include <optional>

namespace tarvodex::analysis {

namespace {

using factor::ReliabilityInterval;
using factor::ScaleReliability;

std::string Text(const std::optional<double>& value, int decimals) {
    return value ? FixedDecimals(*value, decimals) : std::string("-");
}

std::string Interval(const std::optional<ReliabilityInterval>& interval, int decimals) {
    return interval ? " " + IntervalText(interval->Lower, interval->Upper, decimals)
                    : std::string();
}

// The interval of the scale's first alpha (raw where there is one): the bootstrap's when it ran.
std::optional<ReliabilityInterval> AlphaInterval(const SolutionReport& report, std::size_t scale) {
    if (const factor::SolutionBootstrap* boot = ReliabilityBootstrap(report))
        return boot->AlphaIntervals[scale];
    return report.Reliability.Scales[scale].AlphaInterval;
}

std::optional<ReliabilityInterval> OmegaInterval(const SolutionReport& report, std::size_t scale) {
    if (const factor::SolutionBootstrap* boot = ReliabilityBootstrap(report))
        return boot->OmegaIntervals[scale];
    return std::nullopt;
}

std::optional<ReliabilityInterval> OmegaTotalInterval(const SolutionReport& report) {
    const factor::SolutionBootstrap* boot = ReliabilityBootstrap(report);
    return boot ? boot->OmegaTotalInterval : std::nullopt;
}

std::optional<ReliabilityInterval> OmegaHierarchicalInterval(const SolutionReport& report) {
    const factor::SolutionBootstrap* boot = ReliabilityBootstrap(report);
    return boot ? boot->OmegaHierarchicalInterval : std::nullopt;
}

bool HasRaw(const SolutionReport& report) {
    for (const ScaleReliability& scale : report.Reliability.Scales)
        if (scale.RawAlpha)
            return true;
    return false;
}

std::string Kind(const SolutionReport& report) {
    return report.Ordinal ? "ordinal" : "standardised";
}

} // namespace

const factor::SolutionBootstrap* ReliabilityBootstrap(const SolutionReport& report) {
    return report.Bootstrap &&
                   factor::ReliabilityIntervalsFor(*report.Bootstrap, report.Reliability)
               ? &*report.Bootstrap
               : nullptr;
}

std::string ReliabilityHeading(const SolutionReport& report) {
    std::string heading = "Reliability (" + Kind(report) + " alpha";
    if (HasRaw(report))
        heading += "; raw alpha from the items' covariances";
    const std::string level = FixedDecimals(factor::kReliabilityLevel, 0) + "% intervals: ";
    if (ReliabilityBootstrap(report))
        heading += "; " + level + "bootstrap percentile";
    else if (report.Rows > 1)
        heading += "; " + level + "Feldt's for alpha";
    return heading + ")";
}

std::vector<std::string> ItemReliabilityLines(const SolutionReport& report) {
    std::vector<std::string> lines;
    for (const std::string& line : ReliabilityLines(report))
        if (line.rfind("  ", 0) == 0)
            lines.push_back(line.substr(2));
    return lines;
}

std::vector<std::string> ReliabilityLines(const SolutionReport& report, bool withItems) {
    std::vector<std::string> lines;
    const factor::Reliability& reliability = report.Reliability;
    for (std::size_t s = 0; s < reliability.Scales.size(); ++s) {
        const ScaleReliability& scale = reliability.Scales[s];
        std::string line = FactorName(scale.Factor) + ": " +
                           engine::Counted(scale.Items.size(), "item", "items") +
                           ", alpha = " + Text(scale.Alpha, 2);
        if (scale.RawAlpha)
            line += ", raw alpha = " + FixedDecimals(*scale.RawAlpha, 2);
        line += Interval(AlphaInterval(report, s), 2) +
                ", omega = " + FixedDecimals(scale.Omega, 2) +
                Interval(OmegaInterval(report, s), 2);
        if (!scale.ReverseKeyed.empty()) {
            line += "; reversed:";
            for (int i : scale.ReverseKeyed)
                line += ' ' + report.Names[static_cast<std::size_t>(i)];
        }
        lines.push_back(line);
        if (!withItems)
            continue;
        for (const factor::ItemReliability& item : scale.ItemFigures) {
            std::string itemLine = "  " + report.Names[static_cast<std::size_t>(item.Item)] +
                                   ": alpha if deleted = " + Text(item.AlphaIfDeleted, 2);
            if (scale.RawAlpha)
                itemLine += ", raw = " + Text(item.RawAlphaIfDeleted, 2);
            itemLine += "; corrected item-total r = " + FixedDecimals(item.CorrectedItemTotal, 2);
            lines.push_back(itemLine);
        }
    }
    std::string all = "All items: omega total = " + FixedDecimals(reliability.OmegaTotal, 2);
    all += Interval(OmegaTotalInterval(report), 2);
    if (reliability.OmegaHierarchical) {
        all += ", omega hierarchical = " + FixedDecimals(*reliability.OmegaHierarchical, 2);
        all += Interval(OmegaHierarchicalInterval(report), 2);
    }
    if (!reliability.Unassigned.empty())
        all += "; " + std::to_string(reliability.Unassigned.size()) + " in no scale";
    lines.push_back(all);
    return lines;
}

std::string ReliabilityDelimited(const SolutionReport& report, char separator) {
    const std::string cut(1, separator);
    const auto field = [separator](const std::string& text) {
        return DelimitedField(text, separator);
    };
    const auto value = [](const std::optional<double>& x) {
        return x ? FixedDecimals(*x, 3) : std::string();
    };
    const auto bounds = [&cut](const std::optional<ReliabilityInterval>& interval) {
        return interval
                   ? FixedDecimals(interval->Lower, 3) + cut + FixedDecimals(interval->Upper, 3)
                   : cut;
    };
    const std::string kind = Kind(report) + " alpha";
    std::string text = "scale" + cut + "items" + cut + kind + cut + "raw alpha" + cut +
                       "alpha lower" + cut + "alpha upper" + cut + "omega" + cut + "omega lower" +
                       cut + "omega upper\n";
    const factor::Reliability& reliability = report.Reliability;
    for (std::size_t s = 0; s < reliability.Scales.size(); ++s) {
        const ScaleReliability& scale = reliability.Scales[s];
        text += FactorName(scale.Factor) + cut + std::to_string(scale.Items.size()) + cut +
                value(scale.Alpha) + cut + value(scale.RawAlpha) + cut +
                bounds(AlphaInterval(report, s)) + cut + FixedDecimals(scale.Omega, 3) + cut +
                bounds(OmegaInterval(report, s)) + '\n';
    }
    text += "all items" + cut + std::to_string(report.Names.size()) + cut + cut + cut + cut + cut +
            FixedDecimals(reliability.OmegaTotal, 3) + cut + bounds(OmegaTotalInterval(report)) +
            '\n';
    if (reliability.OmegaHierarchical)
        text += "omega hierarchical" + cut + std::to_string(report.Names.size()) + cut + cut + cut +
                cut + cut + FixedDecimals(*reliability.OmegaHierarchical, 3) + cut +
                bounds(OmegaHierarchicalInterval(report)) + '\n';
    text += "\nitem" + cut + "scale" + cut + kind + " if deleted" + cut + "raw alpha if deleted" +
            cut + "corrected item-total r\n";
    for (const ScaleReliability& scale : reliability.Scales)
        for (const factor::ItemReliability& item : scale.ItemFigures)
            text += field(report.Names[static_cast<std::size_t>(item.Item)]) + cut +
                    FactorName(scale.Factor) + cut + value(item.AlphaIfDeleted) + cut +
                    value(item.RawAlphaIfDeleted) + cut +
                    FixedDecimals(item.CorrectedItemTotal, 3) + '\n';
    return text;
}

std::string ReliabilityHtml(const SolutionReport& report) {
    const bool raw = HasRaw(report);
    const auto paper = [](double x) { return NoLeadingZero(x, 2); };
    const auto withInterval = [&paper](const std::string& value,
                                       const std::optional<ReliabilityInterval>& interval) {
        return value + (interval
                            ? " [" + paper(interval->Lower) + ", " + paper(interval->Upper) + "]"
                            : std::string());
    };
    const std::string cell = "<td align=\"right\">";
    std::string html = "<p>Reliability</p>\n<table border=\"1\" cellspacing=\"0\" "
                       "cellpadding=\"3\">\n<tr><th>Scale</th><th>Items</th><th>&alpha;" +
                       std::string(raw ? " (standardised)" : "") + "</th>" +
                       (raw ? "<th>&alpha; (raw)</th>" : "") + "<th>&omega;</th></tr>\n";
    const factor::Reliability& reliability = report.Reliability;
    for (std::size_t s = 0; s < reliability.Scales.size(); ++s) {
        const ScaleReliability& scale = reliability.Scales[s];
        const std::string standardised = scale.Alpha ? paper(*scale.Alpha) : std::string("&ndash;");
        html += "<tr><td>" + FactorName(scale.Factor) + "</td>" + cell +
                std::to_string(scale.Items.size()) + "</td>" + cell +
                (raw ? standardised : withInterval(standardised, AlphaInterval(report, s))) +
                "</td>";
        if (raw)
            html += cell +
                    (scale.RawAlpha ? withInterval(paper(*scale.RawAlpha), AlphaInterval(report, s))
                                    : std::string("&ndash;")) +
                    "</td>";
        html += cell + withInterval(paper(scale.Omega), OmegaInterval(report, s)) + "</td></tr>\n";
    }
    html += "</table>\n<p>&omega; total = " +
            withInterval(paper(reliability.OmegaTotal), OmegaTotalInterval(report));
    if (reliability.OmegaHierarchical)
        html += ", &omega; hierarchical = " + withInterval(paper(*reliability.OmegaHierarchical),
                                                           OmegaHierarchicalInterval(report));
    return html + ".</p>\n";
}

std::string ReliabilitySentence(const SolutionReport& report) {
    const bool raw = HasRaw(report);
    const bool boot = ReliabilityBootstrap(report) != nullptr;
    std::string text = Kind(report) + (raw ? " and raw" : "") + " alpha";
    text += boot ? " and omega with " + FixedDecimals(factor::kReliabilityLevel, 0) +
                       "% bootstrap percentile intervals per scale"
            : report.Rows > 1 ? " (with Feldt's " + FixedDecimals(factor::kReliabilityLevel, 0) +
                                    "% interval for " + (raw ? "raw" : Kind(report)) +
                                    " alpha) and omega per scale"
                              : " and omega per scale";
    text += ":";
    const auto paper = [](double x) { return NoLeadingZero(x, 2); };
    const auto paperInterval = [&paper](const std::optional<ReliabilityInterval>& interval) {
        return interval ? " [" + paper(interval->Lower) + ", " + paper(interval->Upper) + "]"
                        : std::string();
    };
    bool first = true;
    for (std::size_t s = 0; s < report.Reliability.Scales.size(); ++s) {
        const ScaleReliability& scale = report.Reliability.Scales[s];
        text += std::string(first ? " " : "; ") + FactorName(scale.Factor) +
                " alpha = " + (scale.Alpha ? paper(*scale.Alpha) : std::string("-"));
        if (scale.RawAlpha)
            text += ", raw alpha = " + paper(*scale.RawAlpha);
        text += paperInterval(AlphaInterval(report, s)) + ", omega = " + paper(scale.Omega) +
                paperInterval(OmegaInterval(report, s));
        first = false;
    }
    return text + ".";
}

} // namespace tarvodex::analysis
