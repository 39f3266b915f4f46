// SPDX-License-Identifier: GPL-3.0-or-later
// tarvodex-plot: tarvodex-cli with the scree plot drawn, for `tarvodex-cli --plot FILE`. It takes
// the same arguments, needs no display (the offscreen platform; Windows' own there) and no session
// bus.
#include "cli/run.h"
#include "cli/windows_streams.h"
#include "plot/plot_export.h"

#include <cstdlib>
#include <iostream>

#include <QGuiApplication>

int main(int argc, char** argv) {
#ifdef _WIN32
    tarvodex::cli::PrepareStandardStreams();
#else
    // Windows always has its own platform, with the system's fonts; elsewhere there may be no
    // display at all.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    // The toolkit's own notes (a missing runtime folder, fonts) must not mix with the program's
    // messages on standard error.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    int toolkitArgc = 1;
    QGuiApplication app(toolkitArgc, argv);

    const auto writePlot = [](const tarvodex::engine::RetentionAnalysis& analysis,
                              const std::string& label, const std::string& randomSource,
                              const std::string& path,
                              const tarvodex::cli::FigureOptions& options) {
        const QString file = QString::fromLocal8Bit(path.c_str());
        tarvodex::plot::PlotFormat format = tarvodex::plot::PlotFormat::Png;
        tarvodex::plot::PlotFormatForPath(file, format);
        const tarvodex::plot::ScreePlotData data = tarvodex::plot::ScreePlotDataFrom(
            analysis, QString::fromStdString(label), true, QString::fromStdString(randomSource));
        tarvodex::plot::PlotFigure figure;
        figure.Inches = QSizeF(options.WidthInches, options.HeightInches);
        figure.FontPoints = options.FontPoints;
        figure.Dpi = options.Dpi;
        return tarvodex::plot::ExportScreePlot(data, figure, format, file).toStdString();
    };
    std::optional<std::string> sourceDateEpoch;
    if (const char* value = std::getenv("SOURCE_DATE_EPOCH"))
        sourceDateEpoch = value;
    return tarvodex::cli::Run(argc, argv, {std::cin, std::cout, std::cerr}, sourceDateEpoch,
                              writePlot);
}
