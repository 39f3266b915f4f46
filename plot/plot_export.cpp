// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/plot_export.h"

#include "plot/whole_file_saving.h"

#include <QBuffer>
#include <QDir>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#ifdef TARVODEX_PLOT_SVG
#include <QSvgGenerator>
#endif

namespace tarvodex::plot {

namespace {

constexpr double kInchesPerMetre = 39.37007874;

void Paint(QPaintDevice& device, const ScreePlotData& data, QSizeF logicalSize, QPainter& painter) {
    painter.scale(device.width() / logicalSize.width(), device.height() / logicalSize.height());
    PaintScreePlot(painter, QRectF(QPointF(0, 0), logicalSize), data);
}

QString CannotWrite(const QString& path, const QString& reason) {
    QString text = QStringLiteral("The plot could not be saved to \u201c%1\u201d.")
                       .arg(QDir::toNativeSeparators(path));
    return reason.isEmpty() ? text : text + u' ' + reason;
}

// Written whole or not at all: a disk that fills up part way leaves any earlier file whole.
QString WriteFile(const QString& path, const QByteArray& bytes) {
    const QString reason = SaveWholeFile(path, bytes);
    return reason.isEmpty() ? reason : CannotWrite(path, reason);
}

} // namespace

ScreePlotData ForFigure(ScreePlotData data, const PlotFigure& figure) {
    data.FontPixels = figure.FontPoints * kScreenDpi / 72.0;
    return data;
}

QImage RenderScreePlot(const ScreePlotData& data, QSizeF logicalSize, double dpi) {
    const double scale = dpi / kScreenDpi;
    QImage image(QSize(qRound(logicalSize.width() * scale), qRound(logicalSize.height() * scale)),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDotsPerMeterX(qRound(dpi * kInchesPerMetre));
    image.setDotsPerMeterY(qRound(dpi * kInchesPerMetre));
    image.fill(Qt::white);
    QPainter painter(&image);
    Paint(image, data, logicalSize, painter);
    return image;
}

QImage RenderFigure(const ScreePlotData& data, const PlotFigure& figure) {
    return RenderScreePlot(ForFigure(data, figure), figure.LogicalSize(), figure.Dpi);
}

QByteArray FigureSvg(const ScreePlotData& data, const PlotFigure& figure) {
#ifndef TARVODEX_PLOT_SVG
    Q_UNUSED(data);
    Q_UNUSED(figure);
    return {};
#else
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const QSizeF logicalSize = figure.LogicalSize();
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(logicalSize.toSize());
    svg.setViewBox(QRectF(QPointF(0, 0), logicalSize));
    svg.setResolution(static_cast<int>(kScreenDpi));
    svg.setTitle(data.Title.isEmpty() ? QStringLiteral("Scree plot") : data.Title);
    svg.setDescription(QStringLiteral("Scree plot with eigenvalue intervals, by Tarvodex"));
    QPainter painter;
    if (!painter.begin(&svg))
        return {};
    PaintScreePlot(painter, QRectF(QPointF(0, 0), logicalSize), ForFigure(data, figure));
    painter.end();
    buffer.close();
    // A reader without DejaVu Sans falls back to a like font, not to a serif one.
    const QByteArray fonts = R"(font-family="DejaVu Sans, Arial, Helvetica, sans-serif")";
    bytes.replace(R"(font-family="DejaVu Sans")", fonts);
    bytes.replace(R"(font-family="Sans Serif")", fonts);
    // The generator writes the size from whole pixels: write the figure's exact size instead.
    static const QRegularExpression size(QStringLiteral(R"(<svg width="[^"]*" height="[^"]*")"));
    const QString exact = QStringLiteral(R"(<svg width="%1mm" height="%2mm")")
                              .arg(figure.Inches.width() * 25.4, 0, 'g', 6)
                              .arg(figure.Inches.height() * 25.4, 0, 'g', 6);
    return QString::fromUtf8(bytes).replace(size, exact).toUtf8();
#endif
}

QString ExportScreePlot(const ScreePlotData& data, const PlotFigure& figure, PlotFormat format,
                        const QString& path) {
    QByteArray bytes;
    switch (format) {
    case PlotFormat::Png: {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!RenderFigure(data, figure).save(&buffer, "PNG"))
            return CannotWrite(path, {});
        break;
    }
    case PlotFormat::Svg:
        bytes = FigureSvg(data, figure);
        if (bytes.isEmpty())
            return CannotWrite(path, {});
        break;
    case PlotFormat::Pdf: {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&buffer);
        pdf.setPageSize(QPageSize(figure.Inches, QPageSize::Inch));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setResolution(300);
        pdf.setTitle(data.Title.isEmpty() ? QStringLiteral("Scree plot") : data.Title);
        pdf.setCreator(QStringLiteral("Tarvodex"));
        QPainter painter;
        if (!painter.begin(&pdf))
            return CannotWrite(path, {});
        Paint(pdf, ForFigure(data, figure), figure.LogicalSize(), painter);
        painter.end();
        break;
    }
    }
    return WriteFile(path, bytes);
}

bool PlotFormatForPath(const QString& path, PlotFormat& format) {
    const QString lower = path.toLower();
    if (lower.endsWith(QLatin1String(".png")))
        format = PlotFormat::Png;
    else if (kSvgExport && lower.endsWith(QLatin1String(".svg")))
        format = PlotFormat::Svg;
    else if (lower.endsWith(QLatin1String(".pdf")))
        format = PlotFormat::Pdf;
    else
        return false;
    return true;
}

} // namespace tarvodex::plot
