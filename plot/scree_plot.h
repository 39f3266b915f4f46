// SPDX-License-Identifier: GPL-3.0-or-later
// The scree plot: every observed eigenvalue with its interval as a whisker, the random
// eigenvalues of a parallel analysis as a dashed line, and the retention status in the markers.
// One paint routine draws it into any QPainter at any size, for the screen, print and export.
#pragma once

#include "engine/retention.h"
#include "plot/scree_legend.h"

#include <optional>
#include <vector>

#include <QRectF>
#include <QString>

class QPainter;

namespace tarvodex::plot {

struct ScreePlotPoint {
    double Eigenvalue = 0.0;
    double Lower = 0.0;
    double Upper = 0.0;
    std::optional<double> Random;
    engine::RetentionStatus Status = engine::RetentionStatus::None;
    bool NoInterval = false; // a reduced eigenvalue at or below zero: a small dot, no status
};

struct ScreePlotData {
    std::vector<ScreePlotPoint> Points;
    bool HasRandom = false;
    bool ReferenceLine = true;    // a line at eigenvalue 1
    QString Title;                // the label; none when empty, elided with "…" when too long
    QString IntervalCaption;      // "95% asymptotic interval", for the legend
    QString IntervalShortCaption; // "95% interval", where a small figure has no room for more
    QString RandomSource;         // where the random eigenvalues came from, for the legend
    QString XAxisTitle = QStringLiteral("Component");
    QString YAxisTitle = QStringLiteral("Eigenvalue"); // says "reduced matrix" where it is one
    double FontPixels = 11.0; // the tick labels' size in logical units; the rest scale with it
};

// Whether component `k` of `n` gets a label at `step`: 1 and the multiples of the step (the odd
// numbers at a step of 2), and always the last, for which a label too close before it gives way.
bool LabelledComponent(int k, int n, int step);

ScreePlotData ScreePlotDataFrom(const engine::RetentionAnalysis& analysis, const QString& title,
                                bool referenceLine, const QString& randomSource = {});

// Where the data land inside `bounds`: the plot area and the axis ranges.
struct ScreePlotGeometry {
    QRectF Area;       // inside the axes
    double XMin = 0.5; // component numbers run from 1 to n
    double XMax = 1.5;
    // 0, or a little below the lowest bound or random value when one lies below 0 (the bottom
    // need not be a tick)
    double YMin = 0.0;
    double YMax = 1.0;
    double YStep = 0.5;
    int XLabelStep = 1;
    bool Scientific = false;  // tick labels as 1.5×10⁸
    QRectF Legend;            // in a corner where it hides no data, else beside or below the plot
    PlotLegend LegendContent; // the entries and their places inside the legend

    QPointF ToDevice(double component, double value) const;
};

// A tick label: plain decimals, or a×10ⁿ for large values.
QString TickText(double value, double step, bool scientific);

ScreePlotGeometry LayoutScreePlot(const QRectF& bounds, const ScreePlotData& data);

// Draws the plot into `bounds` (logical units: lines and fonts are sized for 96 units an inch).
void PaintScreePlot(QPainter& painter, const QRectF& bounds, const ScreePlotData& data);

// The component (from 0) whose marker or whisker column holds `position`, or -1.
int ComponentAt(const QRectF& bounds, const ScreePlotData& data, QPointF position);

} // namespace tarvodex::plot
