// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/scree_plot.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace tarvodex {

namespace {

// Okabe and Ito's colour-blind safe palette; marker shape and line style also tell the series
// apart in greyscale.
const QColor kObservedColour(0x00, 0x72, 0xB2); // blue
const QColor kRandomColour(0xD5, 0x5E, 0x00);   // vermillion
const QColor kReferenceColour(0x66, 0x66, 0x66);
const QColor kGridColour(0xE3, 0xE3, 0xE3);

constexpr double kTitleHeight = 28.0;
constexpr double kMarginTop = 14.0;
constexpr double kMarginRight = 18.0;
constexpr double kMarginBottom = 48.0;
constexpr double kMarginLeft = 68.0;
constexpr double kXLabelWidth = 34.0;

QFont PlotFont(double pixels, bool bold = false) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(static_cast<int>(pixels));
    font.setBold(bold);
    return font;
}

// 1, 2 or 5 times a power of ten, the first at least `raw`.
double NiceStep(double raw) {
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double factor : {1.0, 2.0, 5.0, 10.0})
        if (factor * power >= raw * (1.0 - 1e-12))
            return factor * power;
    return 10.0 * power;
}

double HighestValue(const ScreePlotData& data) {
    double highest = data.ReferenceLine ? 1.0 : 0.0;
    for (const ScreePlotPoint& point : data.Points) {
        highest = std::max({highest, point.Upper, point.Eigenvalue});
        if (point.Random)
            highest = std::max(highest, *point.Random);
    }
    return highest > 0.0 ? highest : 1.0;
}

QString TickText(double value, double step) {
    const int decimals = step >= 1.0 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
    return QString::number(value, 'f', decimals);
}

double Spacing(const ScreePlotGeometry& geometry) {
    return geometry.Area.width() / (geometry.XMax - geometry.XMin);
}

void DrawAxes(QPainter& painter, const ScreePlotGeometry& geometry, const ScreePlotData& data) {
    const QRectF area = geometry.Area;
    painter.setFont(PlotFont(11));
    for (double y = 0.0; y <= geometry.YMax * (1 + 1e-9); y += geometry.YStep) {
        const double py = geometry.ToDevice(1, y).y();
        painter.setPen(QPen(kGridColour, 1.0));
        painter.drawLine(QPointF(area.left(), py), QPointF(area.right(), py));
        painter.setPen(Qt::black);
        const QString text = TickText(y, geometry.YStep);
        painter.drawLine(QPointF(area.left() - 4, py), QPointF(area.left(), py));
        painter.drawText(QRectF(area.left() - 60, py - 8, 52, 16),
                         Qt::AlignRight | Qt::AlignVCenter, text);
    }
    const int n = static_cast<int>(data.Points.size());
    for (int k = 1; k <= n; ++k) {
        if (k != 1 && k % geometry.XLabelStep != 0)
            continue;
        const double px = geometry.ToDevice(k, 0).x();
        painter.drawLine(QPointF(px, area.bottom()), QPointF(px, area.bottom() + 4));
        painter.drawText(QRectF(px - kXLabelWidth / 2, area.bottom() + 5, kXLabelWidth, 16),
                         Qt::AlignHCenter | Qt::AlignTop, QString::number(k));
    }
    painter.setPen(QPen(Qt::black, 1.2));
    painter.drawLine(area.bottomLeft(), area.topLeft());
    painter.drawLine(area.bottomLeft(), area.bottomRight());

    painter.setFont(PlotFont(13));
    painter.drawText(QRectF(area.left(), area.bottom() + 22, area.width(), 20), Qt::AlignHCenter,
                     QStringLiteral("Component"));
    painter.save();
    painter.translate(area.left() - 52, area.center().y());
    painter.rotate(-90);
    painter.drawText(QRectF(-area.height() / 2, -10, area.height(), 20), Qt::AlignCenter,
                     QStringLiteral("Eigenvalue"));
    painter.restore();
}

// A circle: filled for retained components (and when there is nothing to compare with), half
// filled for uncertain ones, hollow for dropped ones.
void DrawObservedMarker(QPainter& painter, QPointF centre, double radius, RetentionStatus status) {
    const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    painter.setPen(QPen(kObservedColour, 1.4));
    painter.setBrush(status == RetentionStatus::Drop ? QBrush(Qt::white) : QBrush(kObservedColour));
    if (status == RetentionStatus::Uncertain) {
        painter.setBrush(Qt::white);
        painter.drawEllipse(box);
        QPainterPath half;
        half.moveTo(centre);
        half.arcTo(box, 90, 180); // the left half
        half.closeSubpath();
        painter.fillPath(half, kObservedColour);
        painter.setBrush(Qt::NoBrush);
    }
    painter.drawEllipse(box);
}

void DrawRandomMarker(QPainter& painter, QPointF centre, double half) {
    painter.setPen(QPen(kRandomColour, 1.2));
    painter.setBrush(kRandomColour);
    painter.drawRect(QRectF(centre.x() - half, centre.y() - half, 2 * half, 2 * half));
}

void DrawLegend(QPainter& painter, const ScreePlotGeometry& geometry, const ScreePlotData& data) {
    struct Entry {
        int kind; // 0 observed, 1 random, 2 reference, 3..5 status markers
        QString text;
    };
    std::vector<Entry> entries = {{0, QStringLiteral("Observed, %1").arg(data.IntervalCaption)}};
    if (data.HasRandom)
        entries.push_back({1, QStringLiteral("Random (parallel analysis)")});
    if (data.ReferenceLine)
        entries.push_back({2, QStringLiteral("Eigenvalue 1")});
    if (data.HasRandom) {
        entries.push_back({3, QStringLiteral("Retain")});
        entries.push_back({4, QStringLiteral("Uncertain")});
        entries.push_back({5, QStringLiteral("Drop")});
    }
    painter.setFont(PlotFont(11));
    const QFontMetricsF metrics(painter.font());
    double width = 0;
    for (const Entry& entry : entries)
        width = std::max(width, metrics.horizontalAdvance(entry.text));
    const double lineHeight = 17.0;
    const QRectF box(geometry.Area.right() - width - 50, geometry.Area.top() + 6, width + 42,
                     lineHeight * static_cast<double>(entries.size()) + 8);
    painter.setPen(QPen(QColor(0xBB, 0xBB, 0xBB), 1.0));
    painter.setBrush(QColor(255, 255, 255, 235));
    painter.drawRect(box);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const double y = box.top() + 4 + lineHeight * (static_cast<double>(i) + 0.5);
        const QPointF sample(box.left() + 17, y);
        switch (entries[i].kind) {
        case 0:
            painter.setPen(QPen(kObservedColour, 1.4));
            painter.drawLine(QPointF(sample.x(), y - 6), QPointF(sample.x(), y + 6));
            DrawObservedMarker(painter, sample, 3.5, RetentionStatus::Retain);
            break;
        case 1:
            painter.setPen(QPen(kRandomColour, 1.6, Qt::DashLine));
            painter.drawLine(QPointF(sample.x() - 11, y), QPointF(sample.x() + 11, y));
            DrawRandomMarker(painter, sample, 2.5);
            break;
        case 2:
            painter.setPen(QPen(kReferenceColour, 1.2, Qt::DashDotLine));
            painter.drawLine(QPointF(sample.x() - 11, y), QPointF(sample.x() + 11, y));
            break;
        default:
            DrawObservedMarker(painter, sample, 4.5,
                               entries[i].kind == 3   ? RetentionStatus::Retain
                               : entries[i].kind == 4 ? RetentionStatus::Uncertain
                                                      : RetentionStatus::Drop);
            break;
        }
        painter.setPen(Qt::black);
        painter.drawText(QRectF(box.left() + 34, y - lineHeight / 2, width + 6, lineHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, entries[i].text);
    }
}

} // namespace

ScreePlotData ScreePlotDataFrom(const RetentionAnalysis& analysis, const QString& title,
                                bool referenceLine) {
    ScreePlotData data;
    data.HasRandom = analysis.HasRandom;
    data.ReferenceLine = referenceLine;
    data.Title = title;
    data.IntervalCaption =
        QStringLiteral("%1% %2 interval")
            .arg(QString::number(analysis.Settings.Level, 'g', 4),
                 analysis.Settings.Method == IntervalMethod::Log ? QStringLiteral("log")
                                                                 : QStringLiteral("asymptotic"));
    data.Points.reserve(analysis.Components.size());
    for (const ComponentResult& component : analysis.Components)
        data.Points.push_back({component.Interval.Eigenvalue, component.Interval.Lower,
                               component.Interval.Upper, component.Random, component.Status});
    return data;
}

QPointF ScreePlotGeometry::ToDevice(double component, double value) const {
    return {Area.left() + (component - XMin) / (XMax - XMin) * Area.width(),
            Area.bottom() - value / YMax * Area.height()};
}

ScreePlotGeometry LayoutScreePlot(const QRectF& bounds, const ScreePlotData& data) {
    ScreePlotGeometry geometry;
    const double top = bounds.top() + kMarginTop + (data.Title.isEmpty() ? 0.0 : kTitleHeight);
    geometry.Area = QRectF(QPointF(bounds.left() + kMarginLeft, top),
                           QPointF(bounds.right() - kMarginRight, bounds.bottom() - kMarginBottom));
    if (geometry.Area.width() < 10 || geometry.Area.height() < 10)
        geometry.Area.setSize(
            QSizeF(std::max(10.0, geometry.Area.width()), std::max(10.0, geometry.Area.height())));
    const auto n = static_cast<double>(std::max<std::size_t>(data.Points.size(), 1));
    geometry.XMax = n + 0.5;
    const double highest = HighestValue(data);
    geometry.YStep = NiceStep(highest / 5.0);
    geometry.YMax = std::ceil(highest / geometry.YStep - 1e-9) * geometry.YStep;
    const double perComponent = geometry.Area.width() / n;
    for (const int step : {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000}) {
        geometry.XLabelStep = step;
        if (perComponent * step >= kXLabelWidth)
            break;
    }
    return geometry;
}

void PaintScreePlot(QPainter& painter, const QRectF& bounds, const ScreePlotData& data) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(bounds, Qt::white);
    const ScreePlotGeometry geometry = LayoutScreePlot(bounds, data);
    if (!data.Title.isEmpty()) {
        painter.setPen(Qt::black);
        painter.setFont(PlotFont(15, true));
        painter.drawText(QRectF(bounds.left(), bounds.top() + 8, bounds.width(), kTitleHeight),
                         Qt::AlignHCenter | Qt::AlignTop, data.Title);
    }
    DrawAxes(painter, geometry, data);

    painter.save();
    painter.setClipRect(geometry.Area.adjusted(-6, -6, 6, 0));
    const double spacing = Spacing(geometry);
    if (data.ReferenceLine) {
        painter.setPen(QPen(kReferenceColour, 1.2, Qt::DashDotLine));
        painter.drawLine(geometry.ToDevice(geometry.XMin, 1.0),
                         geometry.ToDevice(geometry.XMax, 1.0));
    }
    const double cap = std::clamp(spacing * 0.35, 1.0, 7.0);
    const double radius = std::clamp(spacing * 0.3, 1.5, 4.5);
    const int n = static_cast<int>(data.Points.size());

    // Whiskers with caps, each its own path from the lower to the upper bound.
    painter.setPen(QPen(kObservedColour, 1.4));
    for (int i = 0; i < n; ++i) {
        const ScreePlotPoint& point = data.Points[static_cast<std::size_t>(i)];
        const QPointF low = geometry.ToDevice(i + 1, point.Lower);
        const QPointF high = geometry.ToDevice(i + 1, point.Upper);
        QPainterPath whisker;
        whisker.moveTo(low);
        whisker.lineTo(high);
        painter.drawPath(whisker);
        painter.drawLine(QPointF(high.x() - cap, high.y()), QPointF(high.x() + cap, high.y()));
        painter.drawLine(QPointF(low.x() - cap, low.y()), QPointF(low.x() + cap, low.y()));
    }
    // The observed eigenvalues joined, as a scree plot does.
    QPolygonF observed;
    for (int i = 0; i < n; ++i)
        observed << geometry.ToDevice(i + 1, data.Points[static_cast<std::size_t>(i)].Eigenvalue);
    painter.setPen(QPen(kObservedColour, 1.2));
    painter.drawPolyline(observed);
    // The random eigenvalues: a dashed line with small squares.
    if (data.HasRandom) {
        QPolygonF random;
        for (int i = 0; i < n; ++i)
            if (const auto& value = data.Points[static_cast<std::size_t>(i)].Random)
                random << geometry.ToDevice(i + 1, *value);
        painter.setPen(QPen(kRandomColour, 1.6, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(random);
        for (const QPointF& point : random)
            DrawRandomMarker(painter, point, std::max(1.2, radius * 0.6));
    }
    for (int i = 0; i < n; ++i) {
        const ScreePlotPoint& point = data.Points[static_cast<std::size_t>(i)];
        DrawObservedMarker(painter, geometry.ToDevice(i + 1, point.Eigenvalue), radius,
                           point.Status);
    }
    painter.restore();
    DrawLegend(painter, geometry, data);
    painter.restore();
}

int ComponentAt(const QRectF& bounds, const ScreePlotData& data, QPointF position) {
    if (data.Points.empty())
        return -1;
    const ScreePlotGeometry geometry = LayoutScreePlot(bounds, data);
    if (position.y() < geometry.Area.top() - 8 || position.y() > geometry.Area.bottom() + 8)
        return -1;
    const double component =
        geometry.XMin + (position.x() - geometry.Area.left()) / Spacing(geometry);
    const long nearest = std::lround(component);
    if (nearest < 1 || nearest > static_cast<long>(data.Points.size()))
        return -1;
    const double distance =
        std::fabs(geometry.ToDevice(static_cast<double>(nearest), 0).x() - position.x());
    return distance <= std::max(6.0, Spacing(geometry) / 2) ? static_cast<int>(nearest - 1) : -1;
}

} // namespace tarvodex
