// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/scree_legend.h"

#include "plot/plot_style.h"
#include "plot/scree_plot.h"

#include <algorithm>

#include <QFontMetricsF>
#include <QPainter>

namespace tarvodex::plot {

namespace {

// Sizes for 11-unit text; each scales with the legend's font.
constexpr double kRowHeight = 16.0;  // a one-line entry, room for the largest marker
constexpr double kLineSample = 34.0; // a line with its marker
constexpr double kMarkSample = 18.0; // a marker alone
constexpr double kEntryGap = 8.0;    // after each entry's text
constexpr double kPad = 4.0;         // above the first row and below the last

struct Entry {
    LegendKind Kind;
    QString Text;
};

bool Occurs(const ScreePlotData& data, engine::RetentionStatus status) {
    return std::any_of(data.Points.begin(), data.Points.end(),
                       [status](const ScreePlotPoint& point) {
                           return !point.NoInterval && point.Status == status;
                       });
}

// The series drawn and only the statuses that occur.
std::vector<Entry> Entries(const ScreePlotData& data, LegendWording wording) {
    const bool full = wording == LegendWording::Full || data.IntervalShortCaption.isEmpty();
    std::vector<Entry> entries = {
        {LegendKind::Observed, QStringLiteral("Observed, %1")
                                   .arg(full ? data.IntervalCaption : data.IntervalShortCaption)}};
    if (data.HasRandom)
        entries.push_back(
            {LegendKind::Random, data.RandomSource.isEmpty() || wording == LegendWording::Short
                                     ? QStringLiteral("Random (parallel analysis)")
                                     : QStringLiteral("Random: %1").arg(data.RandomSource)});
    if (data.ReferenceLine)
        entries.push_back(
            {LegendKind::Reference, wording == LegendWording::Full
                                        ? QStringLiteral("Kaiser criterion (eigenvalue 1)")
                                        : QStringLiteral("Eigenvalue 1")});
    if (Occurs(data, engine::RetentionStatus::Retain))
        entries.push_back({LegendKind::Retain, QStringLiteral("Retain")});
    if (Occurs(data, engine::RetentionStatus::Uncertain))
        entries.push_back({LegendKind::Uncertain, QStringLiteral("Uncertain")});
    if (Occurs(data, engine::RetentionStatus::Drop))
        entries.push_back({LegendKind::Drop, QStringLiteral("Drop")});
    if (std::any_of(data.Points.begin(), data.Points.end(),
                    [](const ScreePlotPoint& point) { return point.NoInterval; }))
        entries.push_back(
            {LegendKind::NoInterval, wording == LegendWording::Full
                                         ? QStringLiteral("No interval (at or below zero)")
                                         : QStringLiteral("No interval")});
    return entries;
}

double SampleWidth(LegendKind kind) {
    return kind == LegendKind::Random || kind == LegendKind::Reference ? kLineSample : kMarkSample;
}

// Greedy word wrap; a word wider than a line is elided.
QStringList Wrap(const QString& text, const QFontMetricsF& metrics, double width) {
    if (width <= 0.0 || metrics.horizontalAdvance(text) <= width)
        return {text};
    QStringList lines;
    QString line;
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
        const QString joined = line.isEmpty() ? word : line + u' ' + word;
        if (line.isEmpty() || metrics.horizontalAdvance(joined) <= width) {
            line = joined;
            continue;
        }
        lines << metrics.elidedText(line, Qt::ElideRight, width);
        line = word;
    }
    lines << metrics.elidedText(line, Qt::ElideRight, width);
    return lines;
}

} // namespace

PlotLegend ArrangeLegend(const ScreePlotData& data, LegendWording wording, double fontPixels,
                         double maxWidth, bool flow) {
    const double scale = fontPixels / kBaseFontPixels;
    const QFontMetricsF metrics(PlotFont(fontPixels));
    const double rowHeight = kRowHeight * scale;
    PlotLegend legend;
    legend.FontPixels = fontPixels;
    double x = 0.0;
    double y = kPad * scale;
    double row = 0.0; // the height of the row being filled
    double widest = 0.0;
    for (Entry& entry : Entries(data, wording)) {
        const double sample = SampleWidth(entry.Kind) * scale;
        const double gap = kEntryGap * scale;
        LegendItem item;
        item.Kind = entry.Kind;
        item.Lines = Wrap(entry.Text, metrics, maxWidth > 0.0 ? maxWidth - sample - gap : 0.0);
        double textWidth = 0.0;
        for (const QString& line : item.Lines)
            textWidth = std::max(textWidth, metrics.horizontalAdvance(line));
        const double width = sample + textWidth + gap;
        const double height = rowHeight + (item.Lines.size() - 1) * metrics.lineSpacing();
        if (!legend.Items.empty() && (!flow || x + width > maxWidth)) {
            x = 0.0;
            y += row;
            row = 0.0;
        }
        item.Origin = QPointF(x, y);
        legend.Items.push_back(std::move(item));
        x += width;
        row = std::max(row, height);
        widest = std::max(widest, x);
    }
    legend.Size = QSizeF(widest, y + row + kPad * scale);
    return legend;
}

void DrawLegend(QPainter& painter, const QRectF& box, const PlotLegend& legend) {
    const double scale = legend.FontPixels / kBaseFontPixels;
    painter.setFont(PlotFont(legend.FontPixels));
    const QFontMetricsF metrics(painter.font());
    painter.setPen(QPen(QColor(0xBB, 0xBB, 0xBB), 1.0 * scale));
    painter.setBrush(Qt::white);
    painter.drawRect(box);
    const double rowHeight = kRowHeight * scale;
    for (const LegendItem& item : legend.Items) {
        const double left = box.left() + item.Origin.x();
        const double y = box.top() + item.Origin.y() + rowHeight / 2;
        const double sampleWidth = SampleWidth(item.Kind) * scale;
        const QPointF sample(left + sampleWidth / 2, y);
        const double half = 11 * scale; // half a line sample
        switch (item.Kind) {
        case LegendKind::Observed:
            painter.setPen(QPen(kObservedColour, 1.4 * scale));
            painter.drawLine(QPointF(sample.x(), y - 6 * scale),
                             QPointF(sample.x(), y + 6 * scale));
            DrawObservedMarker(painter, sample, 3.5 * scale, engine::RetentionStatus::Retain,
                               scale);
            break;
        case LegendKind::Random:
            painter.setPen(QPen(kRandomColour, 1.6 * scale, Qt::DashLine));
            painter.drawLine(QPointF(sample.x() - half, y), QPointF(sample.x() + half, y));
            DrawRandomMarker(painter, sample, 2.5 * scale, scale);
            break;
        case LegendKind::Reference:
            painter.setPen(QPen(kReferenceColour, 1.2 * scale, Qt::DashDotLine));
            painter.drawLine(QPointF(sample.x() - half, y), QPointF(sample.x() + half, y));
            break;
        case LegendKind::NoInterval:
            DrawNoIntervalMarker(painter, sample, 4.5 * scale);
            break;
        case LegendKind::Retain:
        case LegendKind::Uncertain:
        case LegendKind::Drop:
            DrawObservedMarker(painter, sample, 4.5 * scale,
                               item.Kind == LegendKind::Retain ? engine::RetentionStatus::Retain
                               : item.Kind == LegendKind::Uncertain
                                   ? engine::RetentionStatus::Uncertain
                                   : engine::RetentionStatus::Drop,
                               scale);
            break;
        }
        painter.setPen(Qt::black);
        // The first line centred on the sample, the others below it.
        double top = y - metrics.height() / 2;
        for (const QString& line : item.Lines) {
            painter.drawText(QPointF(left + sampleWidth, top + metrics.ascent()), line);
            top += metrics.lineSpacing();
        }
    }
}

} // namespace tarvodex::plot
