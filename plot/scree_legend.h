// SPDX-License-Identifier: GPL-3.0-or-later
// The scree plot's legend: the series drawn and the statuses that occur, in full wording or, where
// a small figure has no room, in short wording, with texts wrapped to the width they may take.
#pragma once

#include <vector>

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QStringList>

class QPainter;

namespace tarvodex::plot {

struct ScreePlotData;

enum class LegendKind { Observed, Random, Reference, Retain, Uncertain, Drop, NoInterval };
enum class LegendWording { Full, Short };

struct LegendItem {
    LegendKind Kind = LegendKind::Observed;
    QStringList Lines; // the entry's text, wrapped
    QPointF Origin;    // its top left inside the legend's box
};

struct PlotLegend {
    std::vector<LegendItem> Items;
    QSizeF Size;
    double FontPixels = 11.0;
};

// The legend at `fontPixels`. With `maxWidth` 0 every entry has a line of its own at its natural
// width; else texts wrap (a word too long for a line is elided) so that the legend is at most
// `maxWidth` wide, and with `flow` entries share lines while they fit.
PlotLegend ArrangeLegend(const ScreePlotData& data, LegendWording wording, double fontPixels,
                         double maxWidth, bool flow);

// The box is opaque: some journals' checkers refuse transparency in a PDF.
void DrawLegend(QPainter& painter, const QRectF& box, const PlotLegend& legend);

} // namespace tarvodex::plot
