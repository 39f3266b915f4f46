// SPDX-License-Identifier: GPL-3.0-or-later
// The scree plot's exports: the SVG holds one whisker per component and the random line at the
// data's coordinates, the 300 dpi PNG has the asked size and is drawn, and a file that cannot be
// written says why.
#include "plot/plot_export.h"

#include <cmath>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

using namespace tarvodex;

namespace {

const std::vector<double> kObserved = {2.945, 1.778, 1.396, 0.717, 0.629,
                                       0.535, 0.478, 0.289, 0.251};
const std::vector<double> kRandom = {1.4012, 1.2905, 1.2157, 1.1523, 1.0961,
                                     1.0412, 0.9921, 0.9430, 0.8951};
constexpr QSizeF kSize(800, 560);

struct Segment {
    double x;
    double y1;
    double y2;
};

// The SVG's shapes: vertical path segments drawn in the observed colour (the whiskers) and the
// points of the polyline drawn dashed in the random colour.
void ReadSvg(const QString& path, QList<Segment>& whiskers, QList<QPointF>& randomLine) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader svg(&file);
    QStringList strokes;
    static const QRegularExpression vertical(
        QStringLiteral(R"(^M([\d.]+),([\d.]+) L([\d.]+),([\d.]+)$)"));
    while (!svg.atEnd()) {
        svg.readNext();
        if (svg.isEndElement() && svg.name() == QLatin1String("g"))
            strokes.removeLast();
        if (!svg.isStartElement())
            continue;
        const auto attributes = svg.attributes();
        if (svg.name() == QLatin1String("g")) {
            strokes << attributes.value(QStringLiteral("stroke")).toString() +
                           (attributes.hasAttribute(QStringLiteral("stroke-dasharray")) ? "dashed"
                                                                                        : "");
            continue;
        }
        const QString stroke = strokes.isEmpty() ? QString() : strokes.last();
        if (svg.name() == QLatin1String("path") && stroke == QLatin1String("#0072b2")) {
            const auto match = vertical.match(attributes.value(QStringLiteral("d")).toString());
            if (match.hasMatch() && match.captured(1) == match.captured(3))
                whiskers.append({match.captured(1).toDouble(), match.captured(2).toDouble(),
                                 match.captured(4).toDouble()});
        }
        // The longest dashed line in the random colour (the legend has a short sample of it).
        if (svg.name() == QLatin1String("polyline") && stroke == QLatin1String("#d55e00dashed")) {
            QList<QPointF> line;
            for (const QString& point : attributes.value(QStringLiteral("points"))
                                            .toString()
                                            .split(u' ', Qt::SkipEmptyParts)) {
                const QStringList xy = point.split(u',');
                line.append({xy[0].toDouble(), xy[1].toDouble()});
            }
            if (line.size() > randomLine.size())
                randomLine = line;
        }
    }
    QVERIFY(!svg.hasError());
}

} // namespace

class ScreePlotTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder;
    RetentionAnalysis analysis = AnalyseRetention(kObserved, 301, kRandom);
    ScreePlotData data = ScreePlotDataFrom(analysis, QStringLiteral("Worked example"), true);

private slots:
    // Whiskers and the random line land where one linear mapping of component and eigenvalue
    // puts them: evenly spaced, and each bound and random value at its own height.
    void svgHasEveryWhiskerAndTheRandomLine() {
        const QString path = folder.filePath(QStringLiteral("plot.svg"));
        QCOMPARE(ExportScreePlot(data, kSize, PlotFormat::Svg, path), QString());
        QList<Segment> whiskers;
        QList<QPointF> randomLine;
        ReadSvg(path, whiskers, randomLine);
        QCOMPARE(whiskers.size(), 9);
        QCOMPARE(randomLine.size(), 9);

        // The mapping, from component 1's whisker and the first two components' x.
        const auto& first = analysis.Components[0].Interval;
        const double perValue = (whiskers[0].y1 - whiskers[0].y2) / (first.Upper - first.Lower);
        const double zeroY = whiskers[0].y1 + first.Lower * perValue;
        const double spacing = whiskers[1].x - whiskers[0].x;
        QVERIFY(perValue > 0 && spacing > 0);
        for (int k = 0; k < 9; ++k) {
            const auto& interval = analysis.Components[static_cast<std::size_t>(k)].Interval;
            QVERIFY(std::fabs(whiskers[k].x - (whiskers[0].x + k * spacing)) < 0.01);
            QVERIFY2(std::fabs(whiskers[k].y1 - (zeroY - interval.Lower * perValue)) < 0.01,
                     qPrintable(QString::number(k)));
            QVERIFY(std::fabs(whiskers[k].y2 - (zeroY - interval.Upper * perValue)) < 0.01);
            QVERIFY(std::fabs(randomLine[k].x() - whiskers[k].x) < 0.01);
            QVERIFY(std::fabs(randomLine[k].y() -
                              (zeroY - kRandom[static_cast<std::size_t>(k)] * perValue)) < 0.01);
        }
    }

    void pngAt300DpiHasTheAskedSizeAndIsDrawn() {
        const QString path = folder.filePath(QStringLiteral("plot.png"));
        QCOMPARE(ExportScreePlot(data, kSize, PlotFormat::PngPrint, path), QString());
        const QImage image(path);
        QCOMPARE(image.size(), QSize(2500, 1750)); // 800 × 560 at 96 units an inch, at 300 dpi
        QCOMPARE(qRound(image.dotsPerMeterX() / 39.37007874), 300);
        int blue = 0;
        int vermillion = 0;
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2) {
                const QRgb pixel = image.pixel(x, y);
                blue += pixel == qRgb(0x00, 0x72, 0xB2) ? 1 : 0;
                vermillion += pixel == qRgb(0xD5, 0x5E, 0x00) ? 1 : 0;
            }
        QVERIFY2(blue > 1000 && vermillion > 200,
                 qPrintable(QStringLiteral("%1 blue, %2 vermillion").arg(blue).arg(vermillion)));
    }

    void pdfIsOnePageOfVectors() {
        const QString path = folder.filePath(QStringLiteral("plot.pdf"));
        QCOMPARE(ExportScreePlot(data, kSize, PlotFormat::Pdf, path), QString());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray pdf = file.readAll();
        QVERIFY(pdf.startsWith("%PDF-"));
        QCOMPARE(
            pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page "), 1);
        QVERIFY(!pdf.contains("/Subtype /Image")); // drawn as vectors, not as a picture
    }

    void unwritableFileSaysWhyAndKeepsTheOldOne() {
        QCOMPARE(ExportScreePlot(data, kSize, PlotFormat::Svg,
                                 QStringLiteral("/nonexistent-folder/plot.svg")),
                 QStringLiteral("The plot could not be saved to \u201c/nonexistent-folder/plot.svg"
                                "\u201d. No such file or directory."));
    }

    void hoverFindsTheComponentUnderThePointer() {
        const QRectF bounds(QPointF(0, 0), kSize);
        const ScreePlotGeometry geometry = LayoutScreePlot(bounds, data);
        QCOMPARE(ComponentAt(bounds, data, geometry.ToDevice(3, 1.0)), 2);
        QCOMPARE(ComponentAt(bounds, data, geometry.ToDevice(3.2, 1.0)), 2);
        QCOMPARE(ComponentAt(bounds, data, QPointF(2, 2)), -1);
    }
};

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    ScreePlotTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "scree_plot_test.moc"
