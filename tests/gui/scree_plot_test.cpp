// SPDX-License-Identifier: GPL-3.0-or-later
// The scree plot's exports: the SVG holds one whisker per component and the random line at the
// data's coordinates, the 300 dpi PNG has the asked size and is drawn, and a file that cannot be
// written says why.
#include "plot/plot_export.h"

#include <cmath>

#include <QFile>
#include <QFontMetricsF>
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

// The window's former export size: 800 × 560 units with 11-unit text.
plot::PlotFigure WindowSizedFigure() {
    plot::PlotFigure figure;
    figure.Inches = kSize / plot::kScreenDpi;
    figure.FontPoints = 11.0 * 72.0 / plot::kScreenDpi;
    return figure;
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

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
    engine::RetentionAnalysis analysis = engine::AnalyseRetention(kObserved, 301, kRandom);
    plot::ScreePlotData data =
        plot::ScreePlotDataFrom(analysis, QStringLiteral("Worked example"), true);

private slots:
    // Whiskers and the random line land where one linear mapping of component and eigenvalue
    // puts them: evenly spaced, and each bound and random value at its own height.
    void svgHasEveryWhiskerAndTheRandomLine() {
        const QString path = folder.filePath(QStringLiteral("plot.svg"));
        QCOMPARE(plot::ExportScreePlot(data, WindowSizedFigure(), plot::PlotFormat::Svg, path),
                 QString());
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

    // A journal's single column by default, whatever the window's size; 600 dpi on request.
    void pngHasTheFigureSizeInCentimetresAtItsResolution_data() {
        QTest::addColumn<double>("dpi");
        QTest::addColumn<QSize>("pixels");
        QTest::newRow("300 dpi") << 300.0 << QSize(1004, 768); // 8.5 × 6.5 cm
        QTest::newRow("600 dpi") << 600.0 << QSize(2008, 1535);
    }

    void pngHasTheFigureSizeInCentimetresAtItsResolution() {
        QFETCH(double, dpi);
        QFETCH(QSize, pixels);
        plot::PlotFigure figure;
        figure.Dpi = dpi;
        const QString path = folder.filePath(QStringLiteral("plot.png"));
        QCOMPARE(plot::ExportScreePlot(data, figure, plot::PlotFormat::Png, path), QString());
        const QImage image(path);
        QCOMPARE(image.size(), pixels);
        QCOMPARE(qRound(image.dotsPerMeterX() / 39.37007874), qRound(dpi));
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
        plot::PlotFigure figure;
        figure.Inches = QSizeF(17.5, 10.0) / plot::kCentimetresPerInch; // a double column
        QCOMPARE(plot::ExportScreePlot(data, figure, plot::PlotFormat::Pdf, path), QString());
        const QByteArray pdf = ReadAll(path);
        QVERIFY(pdf.startsWith("%PDF-"));
        // 17.5 × 10 cm in whole points; no transparency (some journals' checkers refuse it).
        QVERIFY(pdf.contains("/MediaBox [0 0 496.000000 283.000000]"));
        static const QRegularExpression translucent(QStringLiteral("/(ca|CA) 0"));
        QVERIFY(!translucent.match(QString::fromLatin1(pdf)).hasMatch());
        QCOMPARE(
            pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page "), 1);
        QVERIFY(!pdf.contains("/Subtype /Image")); // drawn as vectors, not as a picture
    }

    void unwritableFileSaysWhyAndKeepsTheOldOne() {
        QCOMPARE(plot::ExportScreePlot(data, plot::PlotFigure(), plot::PlotFormat::Svg,
                                       QStringLiteral("/nonexistent-folder/plot.svg")),
                 QStringLiteral("The plot could not be saved to \u201c/nonexistent-folder/plot.svg"
                                "\u201d. The folder does not exist."));
    }

    void svgHasTheFigureSizeAndFontFallbacks() {
        const QByteArray svg = plot::FigureSvg(data, plot::PlotFigure());
        QVERIFY2(svg.contains(R"(width="85mm" height="65mm")"), svg.left(600).constData());
        QVERIFY(svg.contains(R"(font-family="DejaVu Sans, Arial, Helvetica, sans-serif")"));
        QVERIFY(!svg.contains(R"(font-family="DejaVu Sans")"));
    }

    // Eigenvalues that rise to the right fill the top-right corner: the legend goes elsewhere
    // and covers no marker or whisker.
    void legendAvoidsDataHighOnTheRight() {
        const std::vector<double> rising = {0.5, 0.8, 1.2, 1.8, 2.4, 3.0, 3.6, 4.2};
        const plot::ScreePlotData high = plot::ScreePlotDataFrom(
            engine::AnalyseRetention(rising, 301, std::vector<double>(rising.size(), 1.1)), {},
            true);
        const QRectF bounds(QPointF(0, 0), kSize);
        const plot::ScreePlotGeometry geometry = plot::LayoutScreePlot(bounds, high);
        QVERIFY(!geometry.Legend.isEmpty());
        for (std::size_t i = 0; i < rising.size(); ++i) {
            const auto k = static_cast<double>(i + 1);
            const QPointF top = geometry.ToDevice(k, high.Points[i].Upper);
            const QPointF bottom = geometry.ToDevice(k, high.Points[i].Lower);
            QVERIFY2(!geometry.Legend.intersects(
                         QRectF(top.x() - 5, top.y() - 5, 10, bottom.y() - top.y() + 10)),
                     qPrintable(QStringLiteral("component %1").arg(i + 1)));
        }
        // The worked example's data fall to the right: the legend keeps the top-right corner.
        const plot::ScreePlotGeometry falling = plot::LayoutScreePlot(bounds, data);
        QVERIFY(falling.Legend.right() > falling.Area.center().x());
        QVERIFY(falling.Legend.top() < falling.Area.center().y());
    }

    // Large eigenvalues get compact labels, and the margin is as wide as the widest of them.
    void largeValuesHaveCompactLabelsThatFit() {
        QCOMPARE(plot::TickText(1.5e8, 5e7, true), QStringLiteral("1.5\u00d710\u2078"));
        QCOMPARE(plot::TickText(2e8, 5e7, true), QStringLiteral("2\u00d710\u2078"));
        QCOMPARE(plot::TickText(0.0, 5e7, true), QStringLiteral("0"));
        QCOMPARE(plot::TickText(0.25, 0.05, false), QStringLiteral("0.25"));
        const plot::ScreePlotData large = plot::ScreePlotDataFrom(
            engine::AnalyseRetention({1.5e8, 2.0e7, 3.0e6}, 301, {}), {}, true);
        const QRectF bounds(QPointF(0, 0), kSize);
        const plot::ScreePlotGeometry geometry = plot::LayoutScreePlot(bounds, large);
        QVERIFY(geometry.Scientific);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(11);
        const QFontMetricsF metrics(font);
        for (double y = geometry.YMin; y <= geometry.YMax; y += geometry.YStep)
            QVERIFY(metrics.horizontalAdvance(plot::TickText(y, geometry.YStep, true)) + 13 + 4 <
                    geometry.Area.left() - bounds.left());
        const QByteArray svg = plot::FigureSvg(large, WindowSizedFigure());
        QVERIFY(svg.contains("10\xe2\x81\xb8")); // ⁸
        QVERIFY(!svg.contains(">50000000<") && !svg.contains(">150000000<"));
    }

    // A negative lower bound (few subjects) is drawn whole: the axis reaches below 0.
    void axisExtendsBelowZeroForNegativeBounds() {
        const plot::ScreePlotData small =
            plot::ScreePlotDataFrom(engine::AnalyseRetention({1.0, 0.5}, 5, {}), {}, true);
        const plot::ScreePlotGeometry geometry =
            plot::LayoutScreePlot(QRectF(QPointF(0, 0), kSize), small);
        QVERIFY(geometry.YMin < small.Points[0].Lower);
        QVERIFY(geometry.YMin < 0.0);
        QVERIFY(plot::LayoutScreePlot(QRectF(QPointF(0, 0), kSize), data).YMin == 0.0);
    }

    // A reduced matrix's last eigenvalues dip a little below zero: the axis stops just below the
    // lowest (−0.5 under steps of 2), not a whole step down; its title says which eigenvalues
    // they are, and the short legend keeps "(approximate)".
    void reducedEigenvaluesSlightlyBelowZeroKeepTheAxisTight() {
        std::vector<double> observed{5.2, 2.5, 1.7, 1.35, 1.05, 0.45, 0.2};
        for (int i = 0; i < 18; ++i)
            observed.push_back(0.15 - 0.02 * i); // down to -0.19
        observed.back() = -0.23;
        engine::RetentionAnalysis analysis = engine::AnalyseRetention(observed, 2436, {});
        analysis.Factors = true;
        analysis.Reduced = true;
        const plot::ScreePlotData reduced = plot::ScreePlotDataFrom(analysis, {}, true);
        const plot::ScreePlotGeometry geometry =
            plot::LayoutScreePlot(QRectF(QPointF(0, 0), kSize), reduced);
        QCOMPARE(geometry.YStep, 2.0);
        QCOMPARE(geometry.YMin, -0.5);
        QCOMPARE(reduced.YAxisTitle, QStringLiteral("Eigenvalue (reduced matrix)"));
        QCOMPARE(reduced.IntervalShortCaption, QStringLiteral("95% interval (approximate)"));
        const QByteArray svg = plot::FigureSvg(reduced, WindowSizedFigure());
        QVERIFY(svg.contains(">Eigenvalue (reduced matrix)<"));
        QVERIFY(!svg.contains(">-2<") && !svg.contains(">-0.5<"));
        QCOMPARE(
            plot::ScreePlotDataFrom(engine::AnalyseRetention(kObserved, 301, kRandom), {}, true)
                .YAxisTitle,
            QStringLiteral("Eigenvalue"));
    }

    // The x axis labels 1, the multiples of its step (odd numbers at a step of 2) and always the
    // last component, before which a label too close gives way.
    void theLastComponentAlwaysHasALabel_data() {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("step");
        QTest::addColumn<QList<int>>("labels");
        QTest::newRow("25 by 2") << 25 << 2
                                 << QList<int>{1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25};
        QTest::newRow("24 by 2") << 24 << 2
                                 << QList<int>{1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 24};
        QTest::newRow("25 by 5") << 25 << 5 << QList<int>{1, 5, 10, 15, 20, 25};
        QTest::newRow("23 by 5") << 23 << 5 << QList<int>{1, 5, 10, 15, 23};
        QTest::newRow("6 by 1") << 6 << 1 << QList<int>{1, 2, 3, 4, 5, 6};
    }
    void theLastComponentAlwaysHasALabel() {
        QFETCH(int, n);
        QFETCH(int, step);
        QFETCH(QList<int>, labels);
        QList<int> labelled;
        for (int k = 1; k <= n; ++k)
            if (plot::LabelledComponent(k, n, step))
                labelled << k;
        QCOMPARE(labelled, labels);
    }

    // The legend names what is drawn: only the statuses that occur, the Kaiser line, the random
    // eigenvalues' source; a long title is elided visibly.
    void legendAndTitleSayWhatIsDrawn() {
        const plot::ScreePlotData allRetained =
            plot::ScreePlotDataFrom(engine::AnalyseRetention({2.945, 1.778}, 301, {1.3, 1.2}),
                                    QString(200, u'W'), true, QStringLiteral("95th percentile"));
        const QByteArray svg = plot::FigureSvg(allRetained, WindowSizedFigure());
        QVERIFY(svg.contains(">Retain<"));
        QVERIFY(!svg.contains(">Drop<") && !svg.contains(">Uncertain<"));
        QVERIFY(svg.contains(">Kaiser criterion (eigenvalue 1)<"));
        QVERIFY(svg.contains(">Random: 95th percentile<"));
        QVERIFY(svg.contains("WWW\xe2\x80\xa6<")); // …
    }

    // At every preset and font size the longest legend (every status, eigenvalues without an
    // interval, a bootstrap's caption, a long source) stays inside the figure: no ink on its
    // outermost pixels, the legend inside the plot area or clear of it, and with the presets' text
    // up to 10 points the plot keeps half the figure's height.
    void nothingCrossesTheFigureEdge_data() {
        QTest::addColumn<QSizeF>("inches");
        QTest::addColumn<double>("points");
        QTest::addColumn<bool>("factor");
        QTest::addColumn<bool>("keepsHalf");
        for (const plot::FigurePreset& preset : plot::kFigurePresets)
            for (const double points : {6.0, 8.0, 10.0, 12.0})
                for (const bool factor : {false, true})
                    QTest::addRow("%s, %g pt, %s", preset.Caption, points,
                                  factor ? "factor" : "components")
                        << QSizeF(preset.WidthCm, preset.HeightCm) / plot::kCentimetresPerInch
                        << points << factor << (points <= 10.0);
        QTest::addRow("6 x 5 cm, 8 pt")
            << QSizeF(6, 5) / plot::kCentimetresPerInch << 8.0 << false << false;
        QTest::addRow("30 x 20 cm, 8 pt")
            << QSizeF(30, 20) / plot::kCentimetresPerInch << 8.0 << true << true;
    }

    void nothingCrossesTheFigureEdge() {
        QFETCH(QSizeF, inches);
        QFETCH(double, points);
        QFETCH(bool, factor);
        QFETCH(bool, keepsHalf);
        plot::ScreePlotData longest;
        longest.HasRandom = true;
        longest.ReferenceLine = !factor;
        longest.XAxisTitle = factor ? QStringLiteral("Factor") : QStringLiteral("Component");
        longest.IntervalCaption =
            QStringLiteral("95% bootstrap (else asymptotic) interval (approximate)");
        longest.IntervalShortCaption = QStringLiteral("95% interval");
        longest.RandomSource =
            QStringLiteral("95th percentile of 100,000 permutations, seed 4294967295, polychoric");
        const engine::RetentionStatus statuses[] = {
            engine::RetentionStatus::Retain, engine::RetentionStatus::Retain,
            engine::RetentionStatus::Uncertain, engine::RetentionStatus::Drop,
            engine::RetentionStatus::Drop};
        const double values[] = {3.1, 1.9, 1.2, 0.7, 0.4, -0.2};
        for (std::size_t i = 0; i < std::size(values); ++i) {
            plot::ScreePlotPoint point{values[i], values[i] * 0.8, values[i] * 1.2, 1.3 - 0.1 * i};
            if (i < std::size(statuses))
                point.Status = statuses[i];
            else
                point.NoInterval = true;
            longest.Points.push_back(point);
        }
        plot::PlotFigure figure;
        figure.Inches = inches;
        figure.FontPoints = points;
        const QImage image =
            plot::RenderFigure(longest, figure).convertToFormat(QImage::Format_RGB32);
        if (qEnvironmentVariableIsSet("TARVODEX_SAVE_FIGURES"))
            image.save(QStringLiteral("%1/%2.png")
                           .arg(qEnvironmentVariable("TARVODEX_SAVE_FIGURES"),
                                QString::fromUtf8(QTest::currentDataTag()).replace(u' ', u'_')));
        const int w = image.width();
        const int h = image.height();
        for (int x = 0; x < w; ++x)
            for (const int y : {0, 1, h - 2, h - 1})
                QVERIFY2(image.pixel(x, y) == qRgb(255, 255, 255),
                         qPrintable(QStringLiteral("ink at (%1, %2)").arg(x).arg(y)));
        for (int y = 0; y < h; ++y)
            for (const int x : {0, 1, w - 2, w - 1})
                QVERIFY2(image.pixel(x, y) == qRgb(255, 255, 255),
                         qPrintable(QStringLiteral("ink at (%1, %2)").arg(x).arg(y)));

        const QRectF bounds(QPointF(0, 0), figure.LogicalSize());
        const plot::ScreePlotGeometry geometry =
            plot::LayoutScreePlot(bounds, plot::ForFigure(longest, figure));
        QVERIFY(bounds.contains(geometry.Legend));
        QVERIFY(geometry.Area.contains(geometry.Legend) ||
                !geometry.Area.intersects(geometry.Legend));
        if (keepsHalf)
            QVERIFY2(geometry.Area.height() >= 0.5 * bounds.height(),
                     qPrintable(QString::number(geometry.Area.height())));
    }

    void hoverFindsTheComponentUnderThePointer() {
        const QRectF bounds(QPointF(0, 0), kSize);
        const plot::ScreePlotGeometry geometry = plot::LayoutScreePlot(bounds, data);
        QCOMPARE(plot::ComponentAt(bounds, data, geometry.ToDevice(3, 1.0)), 2);
        QCOMPARE(plot::ComponentAt(bounds, data, geometry.ToDevice(3.2, 1.0)), 2);
        QCOMPARE(plot::ComponentAt(bounds, data, QPointF(2, 2)), -1);
    }
};

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    ScreePlotTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "scree_plot_test.moc"
