// SPDX-License-Identifier: GPL-3.0-or-later
// Calculate through the real main window on a pasted list, from the button press until the
// report is shown in the eigenvalue field. Runs on the offscreen platform.
#include "bench/offscreen_benchmark_main.h"
#include "windows/control_wnd.h"
#include "windows/filtered_text_area.h"

#include <benchmark/benchmark.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

QString PastedList(int entries) {
    QString list;
    for (int i = 0; i < entries; ++i)
        list += QString::number(1 + i % 17) + QStringLiteral(".") + QString::number(100 + i % 900) +
                QStringLiteral("\r\n");
    return list;
}

void BM_WindowCalculate(benchmark::State& state) {
    tarvodex::windows::ControlWnd* window = tarvodex::windows::ControlWnd::instance();
    (void)QTest::qWaitForWindowExposed(window);
    const QString list = PastedList(static_cast<int>(state.range(0)));
    window->NVarsFld->setText(QStringLiteral("301"));
    for (auto _ : state) {
        state.PauseTiming();
        window->EigenFld->setPlainText(list);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        window->CalculateBtn->click();
        window->EigenFld->viewport()->repaint();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_WindowCalculate)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

TARVODEX_OFFSCREEN_BENCHMARK_MAIN()
