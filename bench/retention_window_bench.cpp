// SPDX-License-Identifier: GPL-3.0-or-later
// The retention window on the offscreen platform: drawing the scree plot of 1,000 components at
// 1000 × 700, opening the window with the worked example, from the menu choice to its first
// paint, and the default run on a survey's items (bench/simulated_survey.h; goal 10 s), from the
// data chosen to the recommended number shown.
#include "bench/offscreen_benchmark_main.h"
#include "bench/simulated_survey.h"
#include "plot/scree_plot.h"
#include "windows/control_wnd.h"
#include "windows/last_calculation.h"
#include "windows/open_data.h"
#include "windows/retention_wnd.h"

#include <benchmark/benchmark.h>

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTest>

namespace {

void BM_PaintScreePlot(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    std::vector<double> observed(count);
    std::vector<double> random(count);
    for (std::size_t i = 0; i < count; ++i) {
        observed[i] = 40.0 / static_cast<double>(i + 1);
        random[i] = 2.0 - static_cast<double>(i) / static_cast<double>(count);
    }
    const tarvodex::plot::ScreePlotData data =
        tarvodex::plot::ScreePlotDataFrom(tarvodex::engine::AnalyseRetention(observed, 500, random),
                                          QStringLiteral("Benchmark"), true);
    QImage image(1000, 700, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        tarvodex::plot::PaintScreePlot(painter, QRectF(0, 0, 1000, 700), data);
    }
}

void BM_OpenRetentionWindow(benchmark::State& state) {
    tarvodex::windows::LastCalculation::instance()->Set(
        {QStringLiteral("301"),
         QStringLiteral("2.945\n1.778\n1.396\n0.717\n0.629\n0.535\n0.478\n0.289\n0.251\n"),
         QStringLiteral("Worked example")});
    tarvodex::windows::ControlWnd* main = tarvodex::windows::ControlWnd::instance();
    (void)QTest::qWaitForWindowExposed(main);
    for (auto _ : state) {
        main->RetentionMenuItem()->trigger();
        tarvodex::windows::RetentionWnd* window = tarvodex::windows::RetentionWnd::existing();
        window->repaint();
        state.PauseTiming();
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}

// As a user runs it: the items read with polychoric correlations into the main window, the
// retention window's simulated parallel analysis, then every criterion and the recommendation in
// the background until the recommended number is shown.
void BM_SurveyDefaultRunInWindow(benchmark::State& state) {
    const tarvodex::bench::SurveyFile survey;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const QString message = tarvodex::windows::FillMainWindowFromData(
            QString::fromStdString(survey.Path()), tarvodex::data::DataOptions{},
            tarvodex::analysis::Correlation::Polychoric);
        if (!message.isEmpty()) {
            state.SkipWithError(message.toStdString().c_str());
            return;
        }
        state.counters["data_s"] = static_cast<double>(clock.elapsed()) / 1000.0;
        tarvodex::windows::RetentionWnd* window = tarvodex::windows::RetentionWnd::instance();
        window->show();
        window->Simulation->SourceBox->setCurrentIndex(
            tarvodex::windows::SimulationPanel::SimulateSource);
        window->Recompute();
        // Waits as the event loop would, sleeping between events; a minute is far beyond the goal.
        const tarvodex::windows::LoadedData& data =
            *tarvodex::windows::LastCalculation::instance()->Data();
        if (!QTest::qWaitFor(
                [window, &data] { return window->RecommendedFactorsFor(data).has_value(); },
                60'000)) {
            state.SkipWithError("no recommended number within a minute");
            return;
        }
        state.counters["recommended"] = static_cast<double>(*window->RecommendedFactorsFor(data));
    }
}

BENCHMARK(BM_PaintScreePlot)->Arg(1'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenRetentionWindow)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SurveyDefaultRunInWindow)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

} // namespace

TARVODEX_OFFSCREEN_BENCHMARK_MAIN()
