// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/report.h"

#include "engine/number_format.h"
#include "engine/product.h"

namespace tarvodex::engine {

namespace {

constexpr std::string_view kColumnGap = "      ";
constexpr std::string_view kIntervalDash = " – ";
constexpr std::string_view kDatePrefix = "Date: ";
constexpr std::string_view kDateTimeGap = "  ";

char* Append(char* out, std::string_view text) {
    for (const char c : text)
        *out++ = c;
    return out;
}

char* WriteRow(char* out, const IntervalRow& row) {
    out = WriteFixed4(out, row.Eigenvalue, true);
    out = Append(out, kColumnGap);
    out = WriteFixed4(out, row.StdError, true);
    out = Append(out, kColumnGap);
    out = WriteFixed4(out, row.Lower, false);
    out = Append(out, kIntervalDash);
    return WriteFixed4(out, row.Upper, false);
}

std::size_t RowLengthBound(const IntervalRow& row) {
    return FormattedLengthBound(row.Eigenvalue) + FormattedLengthBound(row.StdError) +
           FormattedLengthBound(row.Lower) + FormattedLengthBound(row.Upper) +
           2 * kColumnGap.size() + kIntervalDash.size();
}

} // namespace

std::string ReportBanner() {
    std::string banner(kProductName);
    banner += ' ';
    banner += kRightsLine;
    return banner;
}

std::string FormatReportRow(const IntervalRow& row) {
    std::string text(RowLengthBound(row), '\0');
    text.resize(static_cast<std::size_t>(WriteRow(text.data(), row) - text.data()));
    return text;
}

std::string BuildReport(std::string_view label, const std::vector<IntervalRow>& rows,
                        std::string_view dateText, std::string_view timeText,
                        std::string_view lineEnding) {
    const std::string banner = ReportBanner();
    // Size the text once from a tight bound: a million rows make a report of tens of megabytes,
    // and growing it by doubling would need twice that for a moment.
    std::size_t bound = banner.size() + label.size() + 3 * kReportRule.size() +
                        kReportHeader.size() + kDatePrefix.size() + dateText.size() +
                        kDateTimeGap.size() + timeText.size() + 8 * lineEnding.size();
    for (const IntervalRow& row : rows)
        bound += RowLengthBound(row) + lineEnding.size();

    std::string report(bound, '\0');
    char* out = report.data();
    const auto line = [&](std::string_view text) { out = Append(Append(out, text), lineEnding); };
    line(banner);
    line("");
    line(label);
    line(kReportRule);
    line(kReportHeader);
    line(kReportRule);
    for (const IntervalRow& row : rows)
        out = Append(WriteRow(out, row), lineEnding);
    line(kReportRule);
    out = Append(Append(Append(out, kDatePrefix), dateText), kDateTimeGap);
    line(timeText);
    report.resize(static_cast<std::size_t>(out - report.data()));
    return report;
}

} // namespace tarvodex::engine
