// SPDX-License-Identifier: GPL-3.0-or-later
// The scree plot written to PNG, SVG and PDF at a figure size of its own (a journal's column, in
// centimetres or inches, with a font size in points and a PNG resolution), all drawn by the one
// paint routine. The screen keeps drawing at the window's size.
#pragma once

#include "plot/scree_plot.h"

#include <QByteArray>
#include <QImage>
#include <QSizeF>
#include <QString>

namespace tarvodex::plot {

inline constexpr double kScreenDpi = 96.0;
inline constexpr double kCentimetresPerInch = 2.54;

enum class PlotFormat { Png, Svg, Pdf };

// Whether this build writes SVG: Qt SVG is not built for Windows, where plots are PNG and PDF.
#ifdef TARVODEX_PLOT_SVG
inline constexpr bool kSvgExport = true;
#else
inline constexpr bool kSvgExport = false;
#endif

struct PlotFigure {
    QSizeF Inches{8.5 / kCentimetresPerInch, 6.5 / kCentimetresPerInch}; // a journal's column
    double FontPoints = 8.0;
    double Dpi = 300.0; // PNG only

    // The figure in the plot's logical units, 96 an inch.
    QSizeF LogicalSize() const { return Inches * kScreenDpi; }
};

// Common journal figure sizes: one column and two.
struct FigurePreset {
    const char* Caption;
    double WidthCm;
    double HeightCm;
};
inline constexpr FigurePreset kFigurePresets[] = {{"Single column, 8.5 \u00d7 6.5 cm", 8.5, 6.5},
                                                  {"Double column, 17.5 \u00d7 10 cm", 17.5, 10.0}};

// The data drawn with the figure's font size.
ScreePlotData ForFigure(ScreePlotData data, const PlotFigure& figure);

// The plot as an image of `logicalSize` units at `dpi` (96: one pixel a unit).
QImage RenderScreePlot(const ScreePlotData& data, QSizeF logicalSize, double dpi = kScreenDpi);

// The figure as a PNG's image and as an SVG document (empty where this build writes no SVG).
QImage RenderFigure(const ScreePlotData& data, const PlotFigure& figure);
QByteArray FigureSvg(const ScreePlotData& data, const PlotFigure& figure);

// Writes the figure to `path`; returns an empty text, or why the file could not be written.
QString ExportScreePlot(const ScreePlotData& data, const PlotFigure& figure, PlotFormat format,
                        const QString& path);

// The format a file name asks for by its ending (.png, .svg, .pdf), or nothing; .svg only where
// this build writes SVG.
bool PlotFormatForPath(const QString& path, PlotFormat& format);

} // namespace tarvodex::plot
