// SPDX-License-Identifier: GPL-3.0-or-later
// The scree plot: every observed eigenvalue with its interval as a whisker, the random
// eigenvalues of a parallel analysis as a dashed line, and the retention status in the markers.
// One paint routine draws it into any QPainter at any size, for the screen, print and export.
#pragma once

#include "engine/retention.h"

#include <optional>
#include <vector>

#include <QRectF>
#include <QString>

class QPainter;

namespace tarvodex {

struct ScreePlotPoint {
    double Eigenvalue = 0.0;
    double Lower = 0.0;
    double Upper = 0.0;
    std::optional<double> Random;
    RetentionStatus Status = RetentionStatus::None;
};

struct ScreePlotData {
    std::vector<ScreePlotPoint> Points;
    bool HasRandom = false;
    bool ReferenceLine = true; // a line at eigenvalue 1
    QString Title;             // the label; none when empty
    QString IntervalCaption;   // "95% asymptotic interval", for the legend
};

ScreePlotData ScreePlotDataFrom(const RetentionAnalysis& analysis, const QString& title,
                                bool referenceLine);

// Where the data land inside `bounds`: the plot area and the axis ranges.
struct ScreePlotGeometry {
    QRectF Area;       // inside the axes
    double XMin = 0.5; // component numbers run from 1 to n
    double XMax = 1.5;
    double YMax = 1.0; // the y axis starts at 0
    double YStep = 0.5;
    int XLabelStep = 1;

    QPointF ToDevice(double component, double value) const;
};

ScreePlotGeometry LayoutScreePlot(const QRectF& bounds, const ScreePlotData& data);

// Draws the plot into `bounds` (logical units: lines and fonts are sized for 96 units an inch).
void PaintScreePlot(QPainter& painter, const QRectF& bounds, const ScreePlotData& data);

// The component (from 0) whose marker or whisker column holds `position`, or -1.
int ComponentAt(const QRectF& bounds, const ScreePlotData& data, QPointF position);

} // namespace tarvodex
