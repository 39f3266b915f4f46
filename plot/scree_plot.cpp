// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/scree_plot.h"

#include "plot/plot_style.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace tarvodex::plot {

namespace {

const QColor kGridColour(0xE3, 0xE3, 0xE3);

// Sizes for the screen's 11-unit tick labels; every one scales with the data's font size.
constexpr double kTitleFont = 15.0;
constexpr double kAxisTitleFont = 13.0;
constexpr double kMarginTop = 14.0;
constexpr double kMarginRight = 18.0;
constexpr double kGap = 6.0;
constexpr double kTick = 4.0;

double Scale(const ScreePlotData& data) {
    return data.FontPixels / kBaseFontPixels;
}

QFont TickFont(const ScreePlotData& data) {
    return PlotFont(data.FontPixels);
}

QFont AxisTitleFont(const ScreePlotData& data) {
    return PlotFont(kAxisTitleFont * Scale(data));
}

QFont TitleFont(const ScreePlotData& data) {
    return PlotFont(kTitleFont * Scale(data), true);
}

// 1, 2 or 5 times a power of ten, the first at least `raw`.
double NiceStep(double raw) {
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double factor : {1.0, 2.0, 5.0, 10.0})
        if (factor * power >= raw * (1.0 - 1e-12))
            return factor * power;
    return 10.0 * power;
}

// The lowest multiple of the step on the axis.
double FirstYTick(const ScreePlotGeometry& geometry) {
    return std::ceil(geometry.YMin / geometry.YStep - 1e-9) * geometry.YStep;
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

double LowestValue(const ScreePlotData& data) {
    double lowest = 0.0;
    for (const ScreePlotPoint& point : data.Points) {
        lowest = std::min({lowest, point.Lower, point.Eigenvalue});
        if (point.Random)
            lowest = std::min(lowest, *point.Random);
    }
    return lowest;
}

QString Superscript(int number) {
    static const char16_t digits[] =
        u"\u2070\u00b9\u00b2\u00b3\u2074\u2075\u2076\u2077\u2078\u2079";
    QString text;
    for (const QChar c : QString::number(number))
        text += c == u'-' ? QChar(u'\u207b') : QChar(digits[c.digitValue()]);
    return text;
}

// Whether the line from a to b crosses or touches the rectangle (Liang and Barsky's clipping).
bool SegmentMeetsRect(QPointF a, QPointF b, const QRectF& rect) {
    double t0 = 0.0;
    double t1 = 1.0;
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    const double p[] = {-dx, dx, -dy, dy};
    const double q[] = {a.x() - rect.left(), rect.right() - a.x(), a.y() - rect.top(),
                        rect.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    return true;
}

double MarkerRadius(double spacing, double scale) {
    return std::clamp(spacing * 0.3, 1.5 * scale, 4.5 * scale);
}

double CapHalfWidth(double spacing, double scale) {
    return std::clamp(spacing * 0.35, 1.0 * scale, 7.0 * scale);
}

// Whether a legend in `box` would hide a marker, a whisker or a line of the plot.
bool CoversData(const QRectF& box, const ScreePlotGeometry& geometry, const ScreePlotData& data) {
    const double spacing = geometry.Area.width() / (geometry.XMax - geometry.XMin);
    const double scale = Scale(data);
    const double radius = MarkerRadius(spacing, scale);
    const double cap = CapHalfWidth(spacing, scale);
    if (data.ReferenceLine && SegmentMeetsRect(geometry.ToDevice(geometry.XMin, 1.0),
                                               geometry.ToDevice(geometry.XMax, 1.0), box))
        return true;
    std::optional<QPointF> previousObserved;
    std::optional<QPointF> previousRandom;
    for (std::size_t i = 0; i < data.Points.size(); ++i) {
        const ScreePlotPoint& point = data.Points[i];
        const auto k = static_cast<double>(i + 1);
        const QPointF centre = geometry.ToDevice(k, point.Eigenvalue);
        const QPointF low = geometry.ToDevice(k, point.Lower);
        const QPointF high = geometry.ToDevice(k, point.Upper);
        const QRectF whisker(QPointF(high.x() - std::max(cap, radius), high.y()),
                             QPointF(low.x() + std::max(cap, radius), low.y()));
        if (box.intersects(whisker.normalized().adjusted(0, -radius, 0, radius)))
            return true;
        if (previousObserved && SegmentMeetsRect(*previousObserved, centre, box))
            return true;
        previousObserved = centre;
        if (point.Random) {
            const QPointF random = geometry.ToDevice(k, *point.Random);
            if (box.intersects(
                    QRectF(random.x() - radius, random.y() - radius, 2 * radius, 2 * radius)) ||
                (previousRandom && SegmentMeetsRect(*previousRandom, random, box)))
                return true;
            previousRandom = random;
        }
    }
    return false;
}

// The plot's geometry with the legend inside the area, or with room for it beside or below.
enum class LegendPlace { Inside, Beside, Below };

ScreePlotGeometry Layout(const QRectF& bounds, const ScreePlotData& data, LegendPlace place,
                         const PlotLegend& legendContent) {
    ScreePlotGeometry geometry;
    const double scale = Scale(data);
    const double highest = HighestValue(data);
    const double lowest = LowestValue(data);
    geometry.YStep = NiceStep((highest - lowest) / 5.0);
    geometry.YMax = std::ceil(highest / geometry.YStep - 1e-9) * geometry.YStep;
    // Below zero the axis goes down to the next quarter step or so, not a whole step: a smallest
    // eigenvalue of −0.23 under steps of 2 leaves the bottom at −0.5, not −2.
    const double below = NiceStep(geometry.YStep / 4.0);
    geometry.YMin = lowest < 0.0 ? std::floor(lowest / below + 1e-9) * below : 0.0;
    geometry.Scientific = std::max(std::fabs(geometry.YMax), std::fabs(geometry.YMin)) >= 1e5;

    // Room for the widest tick label and the axis titles, so that nothing is clipped.
    const QFontMetricsF tickMetrics(TickFont(data));
    const QFontMetricsF axisMetrics(AxisTitleFont(data));
    double widestLabel = 0.0;
    for (double y = FirstYTick(geometry); y <= geometry.YMax + geometry.YStep * 1e-9;
         y += geometry.YStep)
        widestLabel = std::max(widestLabel, tickMetrics.horizontalAdvance(
                                                TickText(y, geometry.YStep, geometry.Scientific)));
    const double left = kGap * scale + axisMetrics.height() + kGap * scale + widestLabel +
                        kTick * scale + 2 * scale;
    double bottom =
        kTick * scale + tickMetrics.height() + kGap * scale + axisMetrics.height() + kGap * scale;
    double top = kMarginTop * scale;
    if (!data.Title.isEmpty())
        top += QFontMetricsF(TitleFont(data)).height() + kGap * scale;
    double right = kMarginRight * scale;
    geometry.LegendContent = legendContent;
    const QSizeF legend = legendContent.Size;
    if (place == LegendPlace::Beside)
        right += legend.width() + kGap * scale;
    double legendBelow = 0.0;
    if (place == LegendPlace::Below) {
        legendBelow = legend.height() + kGap * scale;
        bottom += legendBelow;
    }
    geometry.Area = QRectF(QPointF(bounds.left() + left, bounds.top() + top),
                           QPointF(bounds.right() - right, bounds.bottom() - bottom));
    if (geometry.Area.width() < 10 || geometry.Area.height() < 10)
        geometry.Area.setSize(
            QSizeF(std::max(10.0, geometry.Area.width()), std::max(10.0, geometry.Area.height())));
    const auto n = static_cast<double>(std::max<std::size_t>(data.Points.size(), 1));
    geometry.XMax = n + 0.5;
    const double labelWidth =
        tickMetrics.horizontalAdvance(QString::number(data.Points.size())) + kGap * scale * 2;
    const double perComponent = geometry.Area.width() / n;
    for (const int step : {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000}) {
        geometry.XLabelStep = step;
        if (perComponent * step >= labelWidth)
            break;
    }
    if (place == LegendPlace::Beside)
        geometry.Legend =
            QRectF(QPointF(geometry.Area.right() + kGap * scale, geometry.Area.top()), legend);
    else if (place == LegendPlace::Below)
        geometry.Legend =
            QRectF(QPointF(bounds.center().x() - legend.width() / 2, bounds.bottom() - legendBelow),
                   legend);
    return geometry;
}

double Spacing(const ScreePlotGeometry& geometry) {
    return geometry.Area.width() / (geometry.XMax - geometry.XMin);
}

void DrawAxes(QPainter& painter, const QRectF& bounds, const ScreePlotGeometry& geometry,
              const ScreePlotData& data) {
    const QRectF area = geometry.Area;
    const double scale = Scale(data);
    painter.setFont(TickFont(data));
    const QFontMetricsF metrics(painter.font());
    for (double y = FirstYTick(geometry); y <= geometry.YMax + geometry.YStep * 1e-9;
         y += geometry.YStep) {
        const double py = geometry.ToDevice(1, y).y();
        painter.setPen(QPen(std::fabs(y) < geometry.YStep * 1e-9 && geometry.YMin < 0.0
                                ? QColor(0xB0, 0xB0, 0xB0)
                                : kGridColour,
                            1.0 * scale));
        painter.drawLine(QPointF(area.left(), py), QPointF(area.right(), py));
        painter.setPen(QPen(Qt::black, 1.0 * scale));
        painter.drawLine(QPointF(area.left() - kTick * scale, py), QPointF(area.left(), py));
        const QString text = TickText(y, geometry.YStep, geometry.Scientific);
        const double width = metrics.horizontalAdvance(text) + 2;
        painter.drawText(QRectF(area.left() - kTick * scale - 2 * scale - width,
                                py - metrics.height() / 2, width, metrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter, text);
    }
    const int n = static_cast<int>(data.Points.size());
    const double labelWidth = metrics.horizontalAdvance(QString::number(n)) + 2 * kGap * scale;
    for (int k = 1; k <= n; ++k) {
        if (!LabelledComponent(k, n, geometry.XLabelStep))
            continue;
        const double px = geometry.ToDevice(k, 0).x();
        painter.drawLine(QPointF(px, area.bottom()), QPointF(px, area.bottom() + kTick * scale));
        painter.drawText(QRectF(px - labelWidth / 2, area.bottom() + kTick * scale, labelWidth,
                                metrics.height()),
                         Qt::AlignHCenter | Qt::AlignTop, QString::number(k));
    }
    painter.setPen(QPen(Qt::black, 1.2 * scale));
    painter.drawLine(area.bottomLeft(), area.topLeft());
    painter.drawLine(area.bottomLeft(), area.bottomRight());

    painter.setFont(AxisTitleFont(data));
    const QFontMetricsF axisMetrics(painter.font());
    const double xTitleTop = area.bottom() + kTick * scale + metrics.height() + kGap * scale;
    painter.drawText(QRectF(area.left(), xTitleTop, area.width(), axisMetrics.height()),
                     Qt::AlignHCenter | Qt::AlignTop, data.XAxisTitle);
    painter.save();
    painter.translate(
        QPointF(bounds.left() + kGap * scale + axisMetrics.height() / 2, area.center().y()));
    painter.rotate(-90);
    // As wide as the title needs even where the plot is short, so that it is never cut.
    const double titleWidth =
        std::max(area.height(), axisMetrics.horizontalAdvance(data.YAxisTitle) + 4 * scale);
    painter.drawText(
        QRectF(-titleWidth / 2, -axisMetrics.height() / 2, titleWidth, axisMetrics.height()),
        Qt::AlignCenter, data.YAxisTitle);
    painter.restore();
}

} // namespace

bool LabelledComponent(int k, int n, int step) {
    if (k == n)
        return true;
    if (n - k < step)
        return false;
    return step == 2 ? k % 2 == 1 : k == 1 || k % step == 0;
}

ScreePlotData ScreePlotDataFrom(const engine::RetentionAnalysis& analysis, const QString& title,
                                bool referenceLine, const QString& randomSource) {
    ScreePlotData data;
    data.RandomSource = randomSource;
    data.HasRandom = analysis.HasRandom;
    data.ReferenceLine = referenceLine;
    data.Title = title;
    const bool mixed = std::any_of(analysis.Components.begin(), analysis.Components.end(),
                                   [](const engine::ComponentResult& c) { return c.NotSeparated; });
    // A bootstrap leaves components that are not separated with the asymptotic interval.
    const QString method = analysis.Settings.Method != engine::IntervalMethod::Bootstrap
                               ? QString::fromUtf8(engine::MethodName(analysis.Settings.Method))
                           : mixed ? QStringLiteral("bootstrap (else asymptotic)")
                                   : QStringLiteral("bootstrap");
    const QString level = QString::number(analysis.Settings.Level, 'g', 4);
    data.IntervalCaption = QStringLiteral("%1% %2 interval").arg(level, method);
    data.IntervalShortCaption = QStringLiteral("%1% interval").arg(level);
    // The asymptotic formula is derived for a full matrix's eigenvalues.
    if (analysis.Reduced &&
        (analysis.Settings.Method != engine::IntervalMethod::Bootstrap || mixed)) {
        data.IntervalCaption += QStringLiteral(" (approximate)");
        data.IntervalShortCaption += QStringLiteral(" (approximate)");
    }
    if (analysis.Reduced)
        data.YAxisTitle = QStringLiteral("Eigenvalue (reduced matrix)");
    if (analysis.Factors) {
        data.XAxisTitle = QStringLiteral("Factor");
        data.ReferenceLine = false; // Kaiser's line belongs to principal components
    }
    data.Points.reserve(analysis.Components.size());
    for (const engine::ComponentResult& component : analysis.Components)
        data.Points.push_back({component.Interval.Eigenvalue, component.Interval.Lower,
                               component.Interval.Upper, component.Random, component.Status,
                               component.NoInterval});
    return data;
}

QPointF ScreePlotGeometry::ToDevice(double component, double value) const {
    return {Area.left() + (component - XMin) / (XMax - XMin) * Area.width(),
            Area.bottom() - (value - YMin) / (YMax - YMin) * Area.height()};
}

QString TickText(double value, double step, bool scientific) {
    if (!scientific || value == 0.0) {
        const int decimals =
            step >= 1.0 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
        return QString::number(value, 'f', decimals);
    }
    const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(value)) + 1e-12));
    const int decimals =
        std::max(0, exponent - static_cast<int>(std::floor(std::log10(step) + 1e-12)));
    QString mantissa = QString::number(value / std::pow(10.0, exponent), 'f', decimals);
    if (mantissa.contains(u'.')) {
        while (mantissa.endsWith(u'0'))
            mantissa.chop(1);
        if (mantissa.endsWith(u'.'))
            mantissa.chop(1);
    }
    return mantissa + QStringLiteral("\u00d710") + Superscript(exponent);
}

ScreePlotGeometry LayoutScreePlot(const QRectF& bounds, const ScreePlotData& data) {
    const double scale = Scale(data);
    const double font = data.FontPixels;
    const double besideLimit = 0.4 * bounds.width() - kGap * scale;
    const double belowWidth = bounds.width() - 2 * kGap * scale;
    // Below, the plot area keeps at least half the figure's height.
    const auto keepsHalf = [&bounds](const ScreePlotGeometry& geometry) {
        return geometry.Area.height() >= 0.5 * bounds.height();
    };
    // The plot with the legend inside: the same geometry for either wording.
    const ScreePlotGeometry inside = Layout(bounds, data, LegendPlace::Inside, {});
    const double inset = kGap * scale;
    const QRectF area = inside.Area.adjusted(inset, inset, -inset, -inset);
    for (const LegendWording wording : {LegendWording::Full, LegendWording::Short}) {
        // Inside, in the first corner where the legend hides nothing; its texts may wrap to half
        // the plot's width.
        const PlotLegend natural = ArrangeLegend(data, wording, font, 0.0, false);
        for (const double width : {0.0, 0.5 * area.width()}) {
            const PlotLegend legend =
                width > 0.0 ? ArrangeLegend(data, wording, font, width, false) : natural;
            const QSizeF size = legend.Size;
            const QPointF corners[] = {{area.right() - size.width(), area.top()},
                                       {area.left(), area.top()},
                                       {area.right() - size.width(), area.bottom() - size.height()},
                                       {area.left(), area.bottom() - size.height()}};
            for (const QPointF& corner : corners) {
                const QRectF box(corner, size);
                if (area.contains(box) && !CoversData(box.adjusted(-3, -3, 3, 3), inside, data)) {
                    ScreePlotGeometry geometry = inside;
                    geometry.LegendContent = legend;
                    geometry.Legend = box;
                    return geometry;
                }
            }
        }
        // Beside the plot while that leaves it most of the width.
        if (natural.Size.width() <= besideLimit) {
            const ScreePlotGeometry beside = Layout(bounds, data, LegendPlace::Beside, natural);
            if (beside.Legend.bottom() <= bounds.bottom() - kGap * scale)
                return beside;
        }
        // Below, its entries flowing along lines as wide as the figure.
        const ScreePlotGeometry below = Layout(
            bounds, data, LegendPlace::Below, ArrangeLegend(data, wording, font, belowWidth, true));
        if (keepsHalf(below))
            return below;
    }
    // A small figure or large text: the short legend in smaller text, down to 60% of the tick
    // labels' but not below 6 points (8 units), which journals ask as the least.
    ScreePlotGeometry geometry;
    for (const double factor : {0.9, 0.8, 0.7, 0.6}) {
        const double legendFont = std::max(factor * font, std::min(font, 8.0));
        geometry = Layout(bounds, data, LegendPlace::Below,
                          ArrangeLegend(data, LegendWording::Short, legendFont, belowWidth, true));
        if (keepsHalf(geometry) || legendFont <= 8.0)
            break;
    }
    return geometry;
}

void PaintScreePlot(QPainter& painter, const QRectF& bounds, const ScreePlotData& data) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(bounds, Qt::white);
    const ScreePlotGeometry geometry = LayoutScreePlot(bounds, data);
    const double scale = Scale(data);
    if (!data.Title.isEmpty()) {
        painter.setPen(Qt::black);
        painter.setFont(TitleFont(data));
        const QFontMetricsF metrics(painter.font());
        const QRectF line(bounds.left() + kGap * scale, bounds.top() + kMarginTop * scale / 2,
                          bounds.width() - 2 * kGap * scale, metrics.height());
        painter.drawText(line, Qt::AlignHCenter | Qt::AlignTop,
                         metrics.elidedText(data.Title, Qt::ElideRight, line.width()));
    }
    DrawAxes(painter, bounds, geometry, data);

    painter.save();
    painter.setClipRect(geometry.Area.adjusted(-6 * scale, -6 * scale, 6 * scale, 0));
    const double spacing = Spacing(geometry);
    if (data.ReferenceLine) {
        painter.setPen(QPen(kReferenceColour, 1.2 * scale, Qt::DashDotLine));
        painter.drawLine(geometry.ToDevice(geometry.XMin, 1.0),
                         geometry.ToDevice(geometry.XMax, 1.0));
    }
    const double cap = CapHalfWidth(spacing, scale);
    const double radius = MarkerRadius(spacing, scale);
    const int n = static_cast<int>(data.Points.size());

    // Whiskers with caps, each its own path from the lower to the upper bound.
    painter.setPen(QPen(kObservedColour, 1.4 * scale));
    for (int i = 0; i < n; ++i) {
        const ScreePlotPoint& point = data.Points[static_cast<std::size_t>(i)];
        if (point.NoInterval)
            continue;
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
    painter.setPen(QPen(kObservedColour, 1.2 * scale));
    painter.drawPolyline(observed);
    // The random eigenvalues: a dashed line with small squares.
    if (data.HasRandom) {
        QPolygonF random;
        for (int i = 0; i < n; ++i)
            if (const auto& value = data.Points[static_cast<std::size_t>(i)].Random)
                random << geometry.ToDevice(i + 1, *value);
        painter.setPen(QPen(kRandomColour, 1.6 * scale, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(random);
        for (const QPointF& point : random)
            DrawRandomMarker(painter, point, std::max(1.2 * scale, radius * 0.6), scale);
    }
    for (int i = 0; i < n; ++i) {
        const ScreePlotPoint& point = data.Points[static_cast<std::size_t>(i)];
        if (point.NoInterval)
            DrawNoIntervalMarker(painter, geometry.ToDevice(i + 1, point.Eigenvalue), radius);
        else
            DrawObservedMarker(painter, geometry.ToDevice(i + 1, point.Eigenvalue), radius,
                               point.Status, scale);
    }
    painter.restore();
    DrawLegend(painter, geometry.Legend, geometry.LegendContent);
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

} // namespace tarvodex::plot
