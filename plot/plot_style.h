// SPDX-License-Identifier: GPL-3.0-or-later
// What the scree plot and its legend draw alike: the palette, the font and the markers.
#pragma once

#include "engine/retention.h"

#include <QColor>
#include <QFont>
#include <QPointF>

class QPainter;

namespace tarvodex::plot {

// Okabe and Ito's colour-blind safe palette; marker shape and line style also tell the series
// apart in greyscale.
inline const QColor kObservedColour(0x00, 0x72, 0xB2); // blue
inline const QColor kRandomColour(0xD5, 0x5E, 0x00);   // vermillion
inline const QColor kReferenceColour(0x66, 0x66, 0x66);

// Sizes are given for the screen's 11-unit tick labels and scale with the font size.
inline constexpr double kBaseFontPixels = 11.0;

QFont PlotFont(double pixels, bool bold = false);

// A circle: filled for retained components (and when there is nothing to compare with), half
// filled for uncertain ones, hollow for dropped ones.
void DrawObservedMarker(QPainter& painter, QPointF centre, double radius,
                        engine::RetentionStatus status, double scale);

// A small dot: an eigenvalue with neither interval nor status, unlike any status's circle.
void DrawNoIntervalMarker(QPainter& painter, QPointF centre, double radius);

void DrawRandomMarker(QPainter& painter, QPointF centre, double half, double scale);

} // namespace tarvodex::plot
