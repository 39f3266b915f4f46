// SPDX-License-Identifier: GPL-3.0-or-later
// The retention window runs the analysis through analysis::Runner: on data with a simulation and
// a bootstrap its results are those of the runner's straight run of the same request, and a
// setting that a stage does not read takes that stage's result from the cache.
#include "analysis/runner.h"
#include "engine/criteria_table.h"
#include "support/gui_test_main.h"
#include "support/recording_prompts.h"
#include "support/window_helpers.h"
#include "windows/last_calculation.h"
#include "windows/open_data.h"
#include "windows/qt_text.h"
#include "windows/retention_wnd.h"
#include "windows/show_window.h"
#include "windows/simulation_panel.h"
#include "windows/simulation_runner.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

using namespace tarvodex;

namespace {

// The request the window's settings below stand for, built here on its own.
analysis::Request SurveyRequest(double level) {
    // What is not set here keeps the defaults of the request, so the comparison holds only while
    // the window's remaining settings stand at the same defaults. A setting changed in the window
    // by a test must be changed here too.
    analysis::Request request;
    // Takes the data that the main window was filled with, so initTestCase must have loaded the
    // survey before this is called.
    request.Data = tarvodex::windows::LastCalculation::instance()->Data()->Prepared;
    request.Source = analysis::RandomSource::Simulate;
    request.Simulation.Seed = 1;
    request.Interval.Method = tarvodex::engine::IntervalMethod::Bootstrap;
    request.Interval.Level = level;
    request.ModelCriteria = analysis::ModelCriteriaChoice::All();
    return request;
}

} // namespace

class RetentionStagesTest : public QObject {
    Q_OBJECT

    testing::RecordingPrompts prompts;
    tarvodex::windows::RetentionWnd* retention = nullptr;
    tarvodex::windows::SimulationRunner* runner = nullptr;

    // The window's criteria table and eigenvalues against the straight run's.
    void CompareWithStraightRun(double level) {
        const analysis::Result straight = analysis::Runner(SurveyRequest(level)).Straight();
        QCOMPARE(windows::ToQString(straight.FailureMessage), QString());
        const std::vector<tarvodex::engine::CriterionRow> rows =
            CriteriaRows(straight.Analysis, straight.Criteria);
        const QTableWidget* table = retention->CriteriaTable;
        // The row counts are compared first, so that the index r below is valid in both the table
        // and the rows.
        QCOMPARE(table->rowCount(), static_cast<int>(rows.size()));
        for (int r = 0; r < table->rowCount(); ++r) {
            const tarvodex::engine::CriterionRow& row = rows[static_cast<std::size_t>(r)];
            QCOMPARE(table->item(r, 0)->text(), windows::ToQString(row.Name));
            // A criterion without a count must show an empty cell, not a 0.
            QCOMPARE(table->item(r, 1)->text(),
                     row.Count ? QString::number(*row.Count) : QString());
            QCOMPARE(table->item(r, 2)->text(), windows::ToQString(row.Note));
        }
        // Guards the dereference below, and also makes sure that there is a recommendation with a
        // probability, so that the comparison is not one of two absent values.
        QVERIFY(straight.Criteria.Recommended && straight.Criteria.Recommended->Probability);
        QCOMPARE(retention->RecommendedFactorsFor(
                     *tarvodex::windows::LastCalculation::instance()->Data()),
                 std::optional<std::size_t>(straight.Criteria.Recommended->Count));
        const tarvodex::engine::RetentionAnalysis& shown = retention->Analysis();
        QCOMPARE(shown.Components.size(), straight.Analysis.Components.size());
        for (std::size_t i = 0; i < shown.Components.size(); ++i) {
            QCOMPARE(shown.Components[i].Random, straight.Analysis.Components[i].Random);
            QCOMPARE(shown.Components[i].Interval.Lower,
                     straight.Analysis.Components[i].Interval.Lower);
            QCOMPARE(shown.Components[i].Interval.Upper,
                     straight.Analysis.Components[i].Interval.Upper);
            // Equal bounds alone would not show where they come from; this flag must agree as
            // well.
            QCOMPARE(shown.Components[i].Bootstrapped,
                     straight.Analysis.Components[i].Bootstrapped);
        }
    }

    void WaitForEveryRun() {
        // An idle runner is not enough: Save Plot is enabled again when the window has complete
        // results on show. The macro keeps the event loop going meanwhile, so the runner's signals
        // can arrive.
        QTRY_VERIFY_WITH_TIMEOUT(!runner->Running() && retention->SavePlotBtn->isEnabled(), 30000);
    }

private slots:
    void initTestCase() {
        QVERIFY(testing::ActiveMainWindow() != nullptr);
        // The call returns the error message, so an empty string means that the file was loaded.
        QCOMPARE(tarvodex::windows::FillMainWindowFromData(
                     QStringLiteral(TARVODEX_FIXTURES_DIR "/data/survey.csv"), {}),
                 QString());
        retention = tarvodex::windows::RetentionWnd::instance();
        ShowWindow(retention);
        // The runner is found as a child object of the window, which lets the tests watch the same
        // runner that the window uses.
        runner = retention->findChild<windows::SimulationRunner*>();
        QVERIFY(runner != nullptr);
    }

    void theWindowShowsTheStraightRunsResult() {
        retention->Simulation->SourceBox->setCurrentIndex(0); // simulated
        retention->Simulation->SeedFld->setText(QStringLiteral("1"));
        // The entries are looked up by the value stored with them, the method as an int and the
        // level as a double, so reordering a box does not break the test.
        retention->MethodBox->setCurrentIndex(retention->MethodBox->findData(
            static_cast<int>(tarvodex::engine::IntervalMethod::Bootstrap)));
        retention->LevelBox->setCurrentIndex(retention->LevelBox->findData(90.0));
        retention->Recompute();
        WaitForEveryRun();
        CompareWithStraightRun(90.0);
    }

    // The bootstrap reads the level, the simulation and the criteria do not: only the bootstrap
    // runs again, and going back to 90% costs no run at all.
    void anotherLevelRunsOnlyTheBootstrap() {
        // The spy is connected before Recompute, so that it counts the run from its start.
        QSignalSpy finished(runner, &tarvodex::windows::SimulationRunner::Finished);
        retention->LevelBox->setCurrentIndex(retention->LevelBox->findData(95.0));
        retention->Recompute();
        // Checked straight after Recompute, with no wait: the simulation's result is taken from
        // the cache of the previous test, so the bootstrap is the first run to start. This test
        // therefore depends on theWindowShowsTheStraightRunsResult having run.
        QCOMPARE(runner->RunningKind(), std::string("bootstrap"));
        WaitForEveryRun();
        QCOMPARE(finished.count(), 1);
        CompareWithStraightRun(95.0);
        retention->LevelBox->setCurrentIndex(retention->LevelBox->findData(90.0));
        retention->Recompute();
        // No wait here either: with both stages cached for 90%, the results stand as soon as
        // Recompute returns. The spy's count staying at 1 confirms that no further run ended.
        QVERIFY(!runner->Running());
        QVERIFY(retention->SavePlotBtn->isEnabled());
        QCOMPARE(finished.count(), 1);
        CompareWithStraightRun(90.0);
    }

    void cleanupTestCase() { retention->close(); }
};

TARVODEX_GUI_TEST_MAIN(RetentionStagesTest)
#include "retention_stages_test.moc"
