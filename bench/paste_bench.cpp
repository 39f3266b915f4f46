// SPDX-License-Identifier: GPL-3.0-or-later
// Pasting long text into the real eigenvalue field and calculating it, on the offscreen platform:
// one line of 2 MB without a line break, and 1 MB of eigenvalues (about 150,000 lines). The time
// runs from the paste (or the button press) until the field has been painted.
#include "bench/offscreen_benchmark_main.h"
#include "windows/control_wnd.h"
#include "windows/filtered_text_area.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <sys/resource.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Resident memory now and at its peak so far, in megabytes.
double ResidentMB() {
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return static_cast<double>(resident) * 4096 / 1e6;
}

double PeakResidentMB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1e3;
}

// A value with a very long run of digits, as a slip of the finger on a key can make.
QString LongLine(qsizetype bytes) {
    QString line = QStringLiteral("1.");
    line.reserve(bytes);
    while (line.size() < bytes)
        line += QChar(u'0' + static_cast<char16_t>(line.size() % 10));
    return line;
}

// Eigenvalues as an analysis prints them, one per line, about 7 bytes a line.
QString EigenvalueList(qsizetype bytes) {
    QString list;
    list.reserve(bytes + 16);
    for (int i = 0; list.size() < bytes; ++i)
        list += QString::number(1 + i % 17) + u'.' + QString::number(100 + i % 900) + u'\n';
    return list;
}

tarvodex::windows::ControlWnd* ReadyWindow() {
    tarvodex::windows::ControlWnd* window = tarvodex::windows::ControlWnd::instance();
    (void)QTest::qWaitForWindowExposed(window);
    window->NVarsFld->setText(QStringLiteral("301"));
    return window;
}

void Paste(tarvodex::windows::ControlWnd* window) {
    window->EigenFld->setFocus();
    window->EditPaste()->trigger();
    window->EigenFld->viewport()->repaint();
}

void BM_PasteText(benchmark::State& state, QString text) {
    tarvodex::windows::ControlWnd* window = ReadyWindow();
    QGuiApplication::clipboard()->setText(text);
    for (auto _ : state) {
        state.PauseTiming();
        window->EigenFld->clear();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        Paste(window);
    }
    state.counters["text_MB"] = static_cast<double>(text.size()) / 1e6;
}

// Run alone (--benchmark_filter=CalculatePastedList) for a meaningful peak: the memory that one
// paste and Calculate of 1 MB add above what the program held before.
void BM_CalculatePastedList(benchmark::State& state) {
    tarvodex::windows::ControlWnd* window = ReadyWindow();
    QGuiApplication::clipboard()->setText(EigenvalueList(1'000'000));
    static const double before = ResidentMB(); // the first run's start: later runs reuse memory
    for (auto _ : state) {
        state.PauseTiming();
        window->EigenFld->clear();
        Paste(window);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        window->CalculateBtn->click();
        window->EigenFld->viewport()->repaint();
    }
    state.counters["added_peak_MB"] = PeakResidentMB() - before;
}

BENCHMARK_CAPTURE(BM_PasteText, SingleLine2MB, LongLine(2'000'000))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_PasteText, EigenvalueList1MB, EigenvalueList(1'000'000))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_CalculatePastedList)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

TARVODEX_OFFSCREEN_BENCHMARK_MAIN()
