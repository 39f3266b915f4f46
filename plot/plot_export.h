// SPDX-License-Identifier: GPL-3.0-or-later
// The scree plot written to PNG (at screen resolution or 300 dpi), SVG and PDF, all drawn by the
// one paint routine.
#pragma once

#include "plot/scree_plot.h"

#include <QImage>
#include <QSizeF>
#include <QString>

namespace tarvodex {

inline constexpr double kScreenDpi = 96.0;

enum class PlotFormat { Png, PngPrint, Svg, Pdf };

// The plot as an image of `logicalSize` units at `dpi` (96: one pixel a unit).
QImage RenderScreePlot(const ScreePlotData& data, QSizeF logicalSize, double dpi = kScreenDpi);

// Writes the plot to `path`; returns an empty text, or why the file could not be written.
QString ExportScreePlot(const ScreePlotData& data, QSizeF logicalSize, PlotFormat format,
                        const QString& path);

// The format a file name asks for by its ending (.png, .svg, .pdf), or nothing.
bool PlotFormatForPath(const QString& path, PlotFormat& format);

} // namespace tarvodex
