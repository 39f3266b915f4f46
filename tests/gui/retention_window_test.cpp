// SPDX-License-Identifier: GPL-3.0-or-later
// The retention window: filled by the main window's Calculate, asking for a table's column,
// following the interval settings as the engine computes them, copying rows as TSV, and telling
// of a plot that cannot be saved.
#include "engine/criteria_catalogue.h"
#include "engine/intervals.h"
#include "engine/learned_study_figures.h"
#include "engine/number_format.h"
#include "engine/percent_text.h"
#include "engine/retention.h"
#include "simulation/parallel_analysis.h"
#include "support/gui_test_main.h"
#include "support/recording_prompts.h"
#include "support/window_helpers.h"
#include "tests/failing_disk.h"
#include "windows/filtered_text_area.h"
#include "windows/menu.h"
#include "windows/qt_text.h"
#include "windows/recommended_row.h"
#include "windows/retention_help_dialog.h"
#include "windows/retention_wnd.h"
#include "windows/scree_plot_widget.h"
#include "windows/simulation_panel.h"
#include "windows/simulation_runner.h"

#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <new>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTableView>
#include <QTableWidgetItem>
#include <QTemporaryDir>
#include <QTextBrowser>

using namespace tarvodex;
using tarvodex::testing::RecordingPrompts;

namespace {

// The values add up to 9.0180, about their number, as for a complete principal components analysis
// of nine variables. Three of them exceed 1, hence "Kaiser 3" in the expected summaries.
const QString kWorkedExample =
    QStringLiteral("2.945\n1.778\n1.396\n0.717\n0.629\n0.535\n0.478\n0.289\n0.251\n");
// Against the worked example the first three observed values are larger than the random ones and
// the fourth is not (0.717 against 1.1523), so parallel analysis keeps 3. The interval rule keeps
// 2, because the third lower bound, 1.1730, lies below 1.2157.
const QString kRandomNine =
    QStringLiteral("1.4012\n1.2905\n1.2157\n1.1523\n1.0961\n1.0412\n0.9921\n0.9430\n0.8951\n");

// The summary of the worked example against the 95th-percentile list, with every criterion.
const QString kBothRules = QStringLiteral(
    "The interval rule retains 2 components; parallel analysis alone retains 3 components. "
    "Criteria: interval rule 2, parallel analysis 3, Kaiser 3, empirical Kaiser 3, optimal "
    "coordinates 3, acceleration factor 1, NEST, comparison data, Hull and SMT need the data.");

// A fixture that cannot be opened gives an empty string, so the test that pastes it fails at its
// first check of the column list.
QString Fixture(const QString& name) {
    QFile file(QStringLiteral(TARVODEX_FIXTURES_DIR "/random/") + name);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Rows and columns count from 0: column 2 is the standard error, 3 and 4 the bounds, 5 the random
// eigenvalue, 6 the status and 8 the note. A cell without text gives an empty string, and so does
// an index outside the table.
QString Cell(const windows::RetentionWnd* window, int row, int column) {
    return window->Table->model()->index(row, column).data().toString();
}

} // namespace

// The tests form one session: they run in the order of their declaration and most start from the
// fields, settings and results that the test before left. A test that changes a setting for its
// own purpose puts it back, unless a later test relies on the change.
class RetentionWindowTest : public QObject {
    Q_OBJECT

    RecordingPrompts prompts;
    QTemporaryDir folder;
    windows::ControlWnd* main = nullptr;
    // Set by the test that opens the window through the menu and used by those after it. Closing
    // the window destroys it, so the pointer has to be fetched again with instance() after a
    // close.
    windows::RetentionWnd* window = nullptr;

    // Goes through the Calculate button, so the retention window is filled by the same path as in
    // use. The label is set even when it is empty, since the one from an earlier call would
    // otherwise stay.
    void CalculateInMain(const QString& subjects, const QString& eigenvalues,
                         const QString& label) {
        main->NVarsFld->setText(subjects);
        main->LabelFld->setText(label);
        main->EigenFld->setPlainText(eigenvalues);
        main->CalculateBtn->click();
    }

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        // The window remembers its settings between runs, so values kept from an earlier run would
        // take the place of the defaults that the expected texts and numbers are based on.
        QSettings(QStringLiteral("Tarvodex"), QStringLiteral("Tarvodex")).clear();
        main = testing::ActiveMainWindow();
        QVERIFY(main != nullptr);
    }

    // Before the first Calculate there is nothing to save or copy, and the window says where the
    // data come from.
    void beforeAnyCalculateItAsksForOne() {
        // instance() creates the window when there is none. This has to happen before the first
        // CalculateInMain, after which there would be eigenvalues to show.
        windows::RetentionWnd* early = windows::RetentionWnd::instance();
        QCOMPARE(early->ObservedMessage->text(), QStringLiteral("No eigenvalues yet."));
        QCOMPARE(early->SummaryText->text(),
                 QStringLiteral("Calculate in the main window first, or open a data file with "
                                "File > Open Data."));
        for (const QPushButton* button :
             {early->SavePlotBtn, early->CopyImageBtn, early->CopyMethodsBtn, early->PrintPlotBtn})
            QVERIFY2(!button->isEnabled(), qPrintable(button->objectName()));
        early->close();
        // The window is destroyed from the event loop some time after close(), hence the wait.
        // Without it the next test could meet this window instead of having the menu open a new
        // one.
        QTRY_COMPARE(windows::RetentionWnd::existing(), nullptr);
    }

    void menuOpensOneWindowFilledByTheLastCalculate() {
        CalculateInMain(QStringLiteral("301"), kWorkedExample, QStringLiteral("Worked example"));
        QVERIFY(prompts.messages.isEmpty());
        main->RetentionMenuItem()->trigger();
        window = windows::RetentionWnd::existing();
        QVERIFY(window != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // Triggering the item again must bring up the same window, which the count of 1 confirms.
        main->RetentionMenuItem()->trigger();
        QCOMPARE(testing::CountWindows<windows::RetentionWnd>(), 1);
        // These tests paste their random eigenvalues; the simulated ones have tests of their own.
        window->Simulation->SourceBox->setCurrentIndex(1);
        // Applies the changed source at once, so that the checks below read the new state.
        window->Recompute();
        QCOMPARE(window->SubjectsFld->text(), QStringLiteral("301"));
        QCOMPARE(window->LabelFld->text(), QStringLiteral("Worked example"));
        QCOMPARE(window->ObservedFld->toPlainText(), kWorkedExample);
        QCOMPARE(window->Table->model()->rowCount(), 9);
        // The lower bound of the first component: its standard error is 2.945 × √(2/301) ≈
        // 0.24006, and 2.945 − 1.96 × 0.24006 ≈ 2.4745.
        QCOMPARE(Cell(window, 0, 3), QStringLiteral("2.4745"));
        QCOMPARE(window->SummaryText->text(),
                 QStringLiteral("Paste the random eigenvalues of a parallel analysis to see how "
                                "many components to retain. Criteria: Kaiser 3, empirical Kaiser "
                                "3, optimal coordinates 3, acceleration factor 1, NEST, comparison "
                                "data, Hull and SMT "
                                "need the data."));

        // A new Calculate refreshes it.
        CalculateInMain(QStringLiteral("50"), QStringLiteral("12.5\n"), QString());
        QCOMPARE(window->Table->model()->rowCount(), 1);
        // The standard error is 12.5 × √(2/50) = 12.5 × 0.2 = 2.5, so a glance shows that both the
        // new number of subjects and the new eigenvalue arrived.
        QCOMPARE(Cell(window, 0, 2), QStringLiteral("2.5000"));
        // Puts the worked example back, on which the following tests are based.
        CalculateInMain(QStringLiteral("301"), kWorkedExample, QStringLiteral("Worked example"));
        QCOMPARE(window->Table->model()->rowCount(), 9);
    }

    void aPastedTableAsksForItsColumn() {
        window->RandomFld->setPlainText(Fixture(QStringLiteral("pa_table.txt")));
        window->Recompute();
        QVERIFY(window->ColumnBox->isVisibleTo(window));
        // Five entries for a table whose last column is number 4: the entry at index 4 is column
        // 4, so the index set further down is the same number that the user reads in the list.
        QCOMPARE(window->ColumnBox->count(), 5);
        QCOMPARE(window->ColumnBox->itemText(4), QStringLiteral("4 \"Pctile\""));
        QCOMPARE(window->RandomMessage->text(),
                 QStringLiteral("The table has 3 columns of numbers: 2 \"Raw\", 3 \"Means\" and "
                                "4 \"Pctile\". Choose the column to read. Pick it in the "
                                "Column list."));
        // Until a column is chosen there are no valid random eigenvalues, so the plot is greyed
        // rather than drawn from a guess.
        QVERIFY(window->Plot->Greyed());

        window->ColumnBox->setCurrentIndex(4);
        window->Recompute();
        QVERIFY(!window->Plot->Greyed());
        // The column holds fewer values than there are components. That is accepted: the first
        // five rows get a random eigenvalue and the sixth, row 5, has an empty cell.
        QCOMPARE(window->RandomMessage->text(), QStringLiteral("5 random eigenvalues read."));
        QCOMPARE(Cell(window, 0, 5), QStringLiteral("1.4012"));
        QCOMPARE(Cell(window, 5, 5), QString());
    }

    void summaryCountsBothRules() {
        window->RandomFld->setPlainText(kRandomNine);
        window->Recompute();
        // A plain list has one column, so there is nothing to choose and the box left visible by
        // the pasted table must be hidden again.
        QVERIFY(!window->ColumnBox->isVisibleTo(window));
        QCOMPARE(window->SummaryText->text(), kBothRules);
        // Component 3: 1.2157 lies inside 1.1730 – 1.6190, though below 1.396.
        QCOMPARE(Cell(window, 2, 6), QStringLiteral("uncertain"));
        // Component 4's upper bound is 0.717 + 1.96 × 0.717 × √(2/301) ≈ 0.83, below the random
        // 1.1523, so the whole interval lies under it.
        QCOMPARE(Cell(window, 3, 6), QStringLiteral("drop"));

        // Hovering over a component shows its row's numbers.
        const QRectF bounds(window->Plot->rect());
        // The layout is computed from the widget's own rectangle and data, so ToDevice gives the
        // spot where component 1 is drawn, whatever the size of the window.
        const QPointF first =
            plot::LayoutScreePlot(bounds, window->Plot->Data()).ToDevice(1, 2.945);
        QCOMPARE(window->Plot->ToolTipAt(first),
                 QStringLiteral("Component 1\nEigenvalue 2.9450\n95% asymptotic interval: 2.4745 "
                                "\u2013 3.4155\nRandom 1.4012\nStatus: retain"));
        // A position in the corner, away from the points, has no tip.
        QCOMPARE(window->Plot->ToolTipAt(QPointF(1, 1)), QString());
    }

    // The three columns are indexes into the window's boxes, not values: method 0 is asymptotic
    // and 1 log, level 0, 1 and 2 are 90, 95 and 99%, divisor 0 is N and 1 is N - 1.
    void settingsChangeTheBoundsAsTheEngineComputesThem_data() {
        QTest::addColumn<int>("method");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("divisor");
        QTest::newRow("asymptotic 99%") << 0 << 2 << 0;
        QTest::newRow("log 90%, N - 1") << 1 << 0 << 1;
        // This row has to stay last. It puts back the asymptotic 95% intervals with N, which the
        // copied rows, the summary and the methods text in later tests are checked against.
        QTest::newRow("back to the report's") << 0 << 1 << 0;
    }

    void settingsChangeTheBoundsAsTheEngineComputesThem() {
        QFETCH(int, method);
        QFETCH(int, level);
        QFETCH(int, divisor);
        window->MethodBox->setCurrentIndex(method);
        window->LevelBox->setCurrentIndex(level);
        window->DivisorBox->setCurrentIndex(divisor);
        window->Recompute();
        engine::IntervalSettings settings;
        settings.Method =
            method == 0 ? engine::IntervalMethod::Asymptotic : engine::IntervalMethod::Log;
        settings.Level = level == 0 ? 90.0 : level == 1 ? 95.0 : 99.0;
        settings.Divisor =
            divisor == 0 ? engine::DivisorChoice::Subjects : engine::DivisorChoice::SubjectsLessOne;
        // Only the first two eigenvalues are passed and no random ones. That is enough because a
        // row's bounds are compared on their own, and they follow from its eigenvalue, the number
        // of subjects and the settings.
        const engine::RetentionAnalysis expected =
            engine::AnalyseRetention({2.945, 1.778}, 301, {}, settings);
        for (int row = 0; row < 2; ++row) {
            const auto& interval = expected.Components[static_cast<std::size_t>(row)].Interval;
            QCOMPARE(Cell(window, row, 3), windows::ToQString(engine::FormatPlain(interval.Lower)));
            QCOMPARE(Cell(window, row, 4), windows::ToQString(engine::FormatPlain(interval.Upper)));
        }
    }

    void ctrlCCopiesTheSelectedRowsAsTsv() {
        window->Table->setFocus();
        window->Table->clearSelection();
        window->Table->selectRow(0);
        // Select without Clear adds row 2 to row 0, giving a selection with a gap. The copied text
        // must hold components 1 and 3 and leave out the one between them.
        window->Table->selectionModel()->select(window->Table->model()->index(2, 0),
                                                QItemSelectionModel::Select |
                                                    QItemSelectionModel::Rows);
        QTest::keyClick(window->Table, Qt::Key_C, Qt::ControlModifier);
        // A header line comes first, then the rows in table order, with a line break after the
        // last one as well. The numbers are those of the 95% asymptotic setting, so this test
        // depends on the last row of the settings test.
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("Component\tEigenvalue\tSE\tLower\tUpper\tRandom\tStatus\t"
                                "Overlaps next\n"
                                "1\t2.9450\t0.2401\t2.4745\t3.4155\t1.4012\tretain\tno\n"
                                "3\t1.3960\t0.1138\t1.1730\t1.6190\t1.2157\tuncertain\tno\n"));
    }

    void badInputKeepsTheLastGoodPlotGreyed() {
        // The empty second line makes the input invalid: it counts as eigenvalue 2 and is not
        // skipped, as the message below shows.
        window->ObservedFld->setPlainText(QStringLiteral("2.945\n\n1.1\n"));
        window->Recompute();
        QVERIFY(window->Plot->Greyed());
        // The nine points of the last valid input stay in the greyed plot, although the field now
        // holds other text.
        QCOMPARE(window->Plot->Data().Points.size(), 9u);
        QCOMPARE(window->ObservedMessage->text(),
                 QStringLiteral("Please check the accuracy of Eigenvalue # 2. Remove nonprinting "
                                "characters."));
        QVERIFY(prompts.messages.isEmpty()); // no message box while typing
        // Nothing stale can be saved, copied or printed.
        for (const QWidget* control :
             {static_cast<QWidget*>(window->SavePlotBtn),
              static_cast<QWidget*>(window->CopyImageBtn),
              static_cast<QWidget*>(window->CopyMethodsBtn),
              static_cast<QWidget*>(window->PrintPlotBtn), static_cast<QWidget*>(window->Table)})
            QVERIFY2(!control->isEnabled(), qPrintable(control->objectName()));
        // Valid input must bring everything back without further action, and the following tests
        // need the worked example.
        window->ObservedFld->setPlainText(kWorkedExample);
        window->Recompute();
        QVERIFY(!window->Plot->Greyed());
        QVERIFY(window->SavePlotBtn->isEnabled() && window->Table->isEnabled());
    }

    // Tab walks the controls in order and leaves the table at once; Alt with a letter that no
    // shortcut takes types nothing.
    void keyboardWalksTheWindow() {
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        window->SubjectsFld->setFocus();
        QStringList visited;
        // Stops once the last button of interest has been reached. The limit of 20 steps ends the
        // loop if a control keeps the focus, and the list of names is then shown in the failure
        // message.
        for (int i = 0; i < 20 && !visited.contains(QStringLiteral("CopyMethodsBtn")); ++i) {
            visited << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        const qsizetype table = visited.indexOf(QStringLiteral("RetentionTable"));
        QVERIFY2(table > 0, qPrintable(visited.join(u' ')));
        // The entry right after the table must be the next control: a Tab that moved from cell to
        // cell would list the table a second time.
        QCOMPARE(visited.value(table + 1), QStringLiteral("SavePlotBtn"));
        QCOMPARE(visited.first(), QStringLiteral("SubjectsFld"));
        // The input fields come before the results in the order of the Tab key.
        QVERIFY(visited.indexOf(QStringLiteral("RandomFld")) < table);

        const QString before = window->RandomFld->toPlainText();
        // The letter must have no shortcut in the window, otherwise the key would trigger that and
        // the test would say nothing about the typed text.
        QTest::keyClick(window->RandomFld, Qt::Key_Q, Qt::AltModifier);
        QCOMPARE(window->RandomFld->toPlainText(), before);
    }

    // A screen reader reads the summary's text, with its role as the description.
    void summaryIsReadByScreenReaders() {
        QAccessibleInterface* summary = QAccessible::queryAccessibleInterface(window->SummaryText);
        QVERIFY(summary != nullptr);
        // The accessible name is the summary itself, so this expects the state left by the earlier
        // tests: the nine random eigenvalues and the 95% setting.
        QCOMPARE(summary->text(QAccessible::Name), kBothRules);
        QCOMPARE(summary->text(QAccessible::Description), QStringLiteral("Summary"));
    }

    // Edit > Copy and Select All act on the table when it has the focus.
    void editMenuActsOnTheTable() {
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        window->Table->setFocus();
        window->Table->clearSelection();
        // UpdateEnabling works out the states of the Edit actions from the focus and the
        // selection. It is called by hand after a change of either, before the states are read.
        windows::Menu::instance()->UpdateEnabling();
        QVERIFY(window->EditSelectAll()->isEnabled());
        // With the table focused but no row selected there is something to select and nothing to
        // copy.
        QVERIFY(!window->EditCopy()->isEnabled());
        window->EditSelectAll()->trigger();
        QCOMPARE(window->Table->selectionModel()->selectedRows().size(), 9);
        windows::Menu::instance()->UpdateEnabling();
        QVERIFY(window->EditCopy()->isEnabled());
        window->EditCopy()->trigger();
        // Ten line breaks: one after the header and one after each of the nine rows.
        QCOMPARE(QGuiApplication::clipboard()->text().count(u'\n'), 10);
    }

    void savingThePlot() {
        prompts.Reset();
        prompts.saveFilter = QStringLiteral("SVG drawing (*.svg)");
        prompts.savePath = folder.filePath(QStringLiteral("scree.svg"));
        window->SavePlotBtn->click();
        QCOMPARE(prompts.saveDialogs, 1);
        QVERIFY(prompts.messages.isEmpty());
        QFile saved(prompts.savePath);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // Looks into the file's content, since a file with the right name could still hold another
        // format.
        QVERIFY(saved.readAll().contains("<svg"));

        // A name without an ending gets the chosen type's; an ending Tarvodex does not write is
        // refused.
        prompts.saveFilter = QStringLiteral("PDF document (*.pdf)");
        prompts.savePath = folder.filePath(QStringLiteral("scree"));
        window->SavePlotBtn->click();
        QVERIFY(prompts.messages.isEmpty());
        QVERIFY(QFile::exists(folder.filePath(QStringLiteral("scree.pdf"))));
        // The PDF type is still chosen here, but an ending that is typed is not overridden by it:
        // the name is refused and no file appears, neither scree.jpg nor one under a changed name.
        prompts.savePath = folder.filePath(QStringLiteral("scree.jpg"));
        window->SavePlotBtn->click();
        QCOMPARE(prompts.messages,
                 QStringList{"Tarvodex saves plots as PNG, SVG or PDF files: \u201cscree.jpg\u201d "
                             "ends in \u201c.jpg\u201d. Give the name the ending .png, .svg or "
                             ".pdf."});
        QVERIFY(!QFile::exists(prompts.savePath));
        // Clears the refusal, so that the message compared below is the only one in the list.
        prompts.Reset();

        prompts.savePath = QStringLiteral("/nonexistent-folder/scree.svg");
        window->SavePlotBtn->click();
        QCOMPARE(prompts.messages,
                 QStringList{"The plot could not be saved to \u201c/nonexistent-folder/scree.svg"
                             "\u201d. The folder does not exist."});
        // A failed save concerns the file alone; the plot stays valid and can be saved elsewhere.
        QVERIFY(!window->Plot->Greyed());
    }

#ifndef _WIN32
    // A full disk says so, where the toolkit said "Unknown error."; a disk that fills up part way
    // leaves the old plot whole, where it was replaced by its first 12,288 bytes.
    void savingThePlotOntoAFullDisk() {
        prompts.Reset();
        prompts.saveFilter = QStringLiteral("PNG image (*.png)");
        prompts.savePath = folder.filePath(QStringLiteral("full.png"));
        // Puts a full device in the place of the chosen file, so that opening it works and writing
        // to it fails. Systems that cannot provide one skip the whole test, the size limit
        // included.
        if (!testing::MakeFullDevice(prompts.savePath.toStdString()))
            QSKIP("This system has no full device.");
        window->SavePlotBtn->click();
        QCOMPARE(prompts.messages,
                 QStringList{QStringLiteral("The plot could not be saved to \u201c%1\u201d. The "
                                            "disk is full.")
                                 .arg(prompts.savePath)});

        prompts.Reset();
        // A folder of its own, so that the listing at the end can be compared with exactly one
        // name.
        QTemporaryDir plots;
        prompts.savePath = plots.filePath(QStringLiteral("scree.png"));
        QFile old(prompts.savePath);
        // The text is 12 bytes long, so comparing the written length with 12 makes sure that the
        // old file is complete before it is put at risk.
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("the old plot") == 12);
        old.close();
        {
            // The limit holds for the life of this object, and the block ends it before anything
            // else is written. The PNG has to be larger than 12,288 bytes, or the save would
            // succeed and the test would fail.
            const testing::FileSizeLimit limit(12288);
            QVERIFY(limit.Applied());
            window->SavePlotBtn->click();
        }
        QCOMPARE(prompts.messages,
                 QStringList{QStringLiteral("The plot could not be saved to \u201c%1\u201d. The "
                                            "file is larger than the system allows.")
                                 .arg(prompts.savePath)});
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("the old plot"));
        // Hidden files are listed too, so that a temporary file left behind by the failed save
        // would be noticed.
        QCOMPARE(QDir(plots.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"scree.png"});
    }
#endif

    // The plot prints on one page through the print dialog; the PDF holds its title and axes.
    void printingThePlot() {
        prompts.Reset();
        prompts.pdfPath = folder.filePath(QStringLiteral("plot.pdf"));
        window->PrintPlotBtn->click();
        QCOMPARE(prompts.printDialogs, 1);
        QVERIFY(prompts.messages.isEmpty());
        QProcess text;
        // The dash sends the extracted text to standard output instead of a file.
        text.start(QStringLiteral("pdftotext"), {prompts.pdfPath, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(30000));
        const QString printed = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY2(printed.contains(QStringLiteral("Worked example")) &&
                     printed.contains(QStringLiteral("Component")) &&
                     printed.contains(QStringLiteral("Eigenvalue")),
                 qPrintable(printed));
        // pdftotext writes a form feed at the end of a page, so one form feed means one page.
        QCOMPARE(printed.count(u'\f'), 1); // one page

        prompts.pdfPath = QStringLiteral("/nonexistent-folder/plot.pdf");
        window->PrintPlotBtn->click();
        QCOMPARE(prompts.messages, QStringList{"The plot could not be printed."});
        // Leaves no path behind, so that a later print in this session would count as cancelled
        // and not write to a stale name.
        prompts.pdfPath.clear();
    }

    void methodsTextStatesTheSettingsAndCounts() {
        // The text of this field goes into the sentence on the comparison.
        // settingsAreRememberedBetweenRuns later expects the same text to come back in a new
        // window.
        window->SourceFld->setText(QStringLiteral("parallel analysis, 95th percentile"));
        window->CopyMethodsBtn->click();
        const QString text = QGuiApplication::clipboard()->text();
        QVERIFY2(text.startsWith(QStringLiteral(
                     "Tarvodex 2.0.0 was used to analyse the eigenvalues of a principal "
                     "components analysis of 9 variables with N = 301 subjects. Confidence "
                     "intervals for the eigenvalues were computed from their "
                     "asymptotic standard errors, SE = \u221a(2\u03bb\u00b2/d) with d = N and N = "
                     "301 subjects, as 95% intervals \u03bb \u00b1 z\u00b7SE, with z = 1.96, an "
                     "approximation after Anderson's (1963) result for the distinct eigenvalues "
                     "of a covariance matrix of normal data. Each observed eigenvalue was "
                     "compared with the random eigenvalue of the same rank from parallel "
                     "analysis, 95th percentile (Horn, 1965);")),
                 qPrintable(text));
        // The counts must be the 2 and 3 of the summary, so that the copied text and the window
        // cannot tell different stories.
        QVERIFY(text.contains(QStringLiteral("By this rule 2 components were retained; parallel "
                                             "analysis alone, which keeps a component while its "
                                             "eigenvalue exceeds the random one, retained 3 "
                                             "components.")));
    }

    // Simulate, the default source: the window fills by itself with the simulation that the same
    // seed gives in the engine, and names it.
    void simulatedRandomEigenvaluesFillTheWindow() {
        window->Simulation->SourceBox->setCurrentIndex(0);
        window->Recompute();
        // The simulation runs in the background and its result arrives through the event loop, so
        // the message is waited for and not read at once.
        QTRY_VERIFY(window->RandomMessage->text().startsWith(
            QStringLiteral("Random eigenvalues: 95th percentile of 1,000 simulations, seed 1.")));
        // Subjects and variables are set and the rest is left at the defaults, which must equal
        // those of the window: 1,000 replications, the 95th percentile and seed 1. The comparison
        // also needs a result that depends on the settings alone and not on the thread that
        // computes it.
        simulation::SimulationSettings settings;
        settings.Subjects = 301;
        settings.Variables = 9;
        const simulation::SimulationResult expected =
            simulation::SimulateParallelAnalysis(settings);
        for (int row = 0; row < 9; ++row)
            QCOMPARE(Cell(window, row, 5), windows::ToQString(engine::FormatPlain(
                                               expected.Criterion[static_cast<std::size_t>(row)])));
        QVERIFY(!window->Plot->Greyed());
        QCOMPARE(window->Plot->Data().RandomSource,
                 QStringLiteral("95th percentile of 1,000 simulations, seed 1"));
        QVERIFY(window->SavePlotBtn->isEnabled());

        // Fewer variables than eigenvalues is refused.
        window->Simulation->VariablesBox->setValue(5);
        window->Recompute();
        QCOMPARE(window->RandomMessage->text(),
                 QStringLiteral("There are 9 eigenvalues, so there are at least as many "
                                "variables: set Variables to 9 or more."));
        QVERIFY(!window->SavePlotBtn->isEnabled());
        // 0 stands for the number of eigenvalues, here 9, so this puts the valid setting back.
        window->Simulation->VariablesBox->setValue(0);

        // The methods text names the simulation and cites the percentile's source.
        window->Recompute();
        QTRY_VERIFY(window->SavePlotBtn->isEnabled());
        window->CopyMethodsBtn->click();
        const QString methods = QGuiApplication::clipboard()->text();
        // The 9 variables named here come from the number of eigenvalues, since the box stands at
        // 0.
        QVERIFY2(methods.contains(QStringLiteral(
                     "from the 95th percentile of 1,000 simulated normal data sets (seed 1) with "
                     "301 subjects and 9 variables (Horn, 1965; Glorfeld, 1995)")),
                 qPrintable(methods));
        QVERIFY(methods.contains(QStringLiteral("\nGlorfeld, L. W. (1995).")));

        // Principal-component eigenvalues under common factor analysis would all stand above the
        // reduced random ones: no statuses, no counts, a message that says what to do.
        // Without the number of variables the sum cannot tell them from the first of a larger
        // reduced matrix's: the message asks for it.
        window->Simulation->AnalysisBox->setCurrentIndex(1);
        window->Recompute();
        QVERIFY2(window->SummaryText->text().startsWith(QStringLiteral(
                     "The eigenvalues add up to 9.0180, about their number (9), as a principal "
                     "components analysis's do when they are all there. If they are, choose "
                     "principal components; if they are the first of a reduced matrix's, give "
                     "the number of variables.")),
                 qPrintable(window->SummaryText->text()));
        // With the number of variables given, the sum of 9.0180 can be judged against it, and the
        // advice changes from a request for the number to a plain refusal.
        window->Simulation->VariablesBox->setValue(9);
        window->Recompute();
        QVERIFY2(window->SummaryText->text().startsWith(QStringLiteral(
                     "The eigenvalues add up to 9.0180, the number of variables (9): these are "
                     "principal-component eigenvalues. Choose principal components, or open the "
                     "data file so that Tarvodex can compute the reduced matrix's.")),
                 qPrintable(window->SummaryText->text()));
        // The refusal is more than a note in the summary: the results cannot be saved while it
        // stands.
        QVERIFY(!window->SavePlotBtn->isEnabled());
        window->Simulation->VariablesBox->setValue(0);

        // Reduced eigenvalues as R's fa.parallel prints them, the last below zero: accepted under
        // common factor analysis, shown without an interval and with the reason.
        const QString typed = window->ObservedFld->toPlainText();
        // These add up to 1.6 + 0.4 + 0.1 − 0.05 − 0.2 = 1.85, far from their number, 5, so the
        // check for principal-component eigenvalues lets them pass.
        window->ObservedFld->setPlainText(QStringLiteral("1.6\n0.4\n0.1\n-0.05\n-0.2\n"));
        window->Recompute();
        QTRY_VERIFY(window->SavePlotBtn->isEnabled());
        // Row 3 is the fourth value, −0.05. Its standard error and lower bound show a dash,
        // because no interval is computed at or below zero.
        QCOMPARE(Cell(window, 3, 2), QStringLiteral("\u2014"));
        QCOMPARE(Cell(window, 3, 3), QStringLiteral("\u2014"));
        QCOMPARE(Cell(window, 3, 8), QStringLiteral("no interval"));
        // The cell has room for the short note; the full reason is in its tip.
        QCOMPARE(window->Table->model()->index(3, 8).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("no interval: eigenvalue at or below zero"));
        // The column of notes must be visible while a row has something to say in it.
        QVERIFY(!window->Table->isColumnHidden(8));
        // Under common factor analysis the rows are called factors, and the header follows the
        // chosen analysis.
        QCOMPARE(window->Table->model()->headerData(0, Qt::Horizontal).toString(),
                 QStringLiteral("Factor"));
        QVERIFY(window->SummaryText->text().contains(QStringLiteral(
            "Eigenvalues 4 and 5 are at or below zero, as the last eigenvalues of a reduced "
            "correlation matrix usually are")));
        QVERIFY(!window->SummaryText->text().contains(QStringLiteral("empirical Kaiser")));
        // No Kaiser line is drawn for factors: its box is off while they are shown.
        QVERIFY(!window->ReferenceLineBox->isEnabled());
        // Puts back the worked example and principal components, then waits for the new results,
        // so that the next test starts from a complete state to return to.
        window->ObservedFld->setPlainText(typed);
        window->Simulation->AnalysisBox->setCurrentIndex(0);
        window->Recompute();
        QTRY_VERIFY(window->SavePlotBtn->isEnabled());
        QVERIFY(window->ReferenceLineBox->isEnabled());
    }

    // A long run shows its progress bar (without waiting for the delay, a seam for tests) and can
    // be cancelled; nothing stale is then offered for saving.
    void longSimulationShowsProgressAndCancels() {
        // progressDelay gives access to a value shared by the windows, not a copy, so the change
        // lasts until the 300 is put back near the end of the test.
        windows::RetentionWnd::progressDelay() = 0;
        // With 100,000 replications of 400 variables the run is long enough to be still going when
        // the bar is checked and Cancel is clicked.
        window->Simulation->ReplicationsBox->setValue(100000);
        window->Simulation->VariablesBox->setValue(400);
        window->Recompute();
        QTRY_VERIFY(window->Simulation->Progress->isVisible());
        QVERIFY(!window->SavePlotBtn->isEnabled());
        // The count stands beside the bar, with thousands separators, not on its fill.
        QVERIFY(!window->Simulation->Progress->isTextVisible());
        QVERIFY(window->Simulation->ProgressLbl->isVisible());
        // The pattern accepts counts such as "0" and "1,250" before the total, since how far the
        // run has come at this moment is not known.
        QVERIFY2(
            QRegularExpression(QStringLiteral("^[0-9]{1,3}(,[0-9]{3})* of 100,000 replications"))
                .match(window->Simulation->ProgressLbl->text())
                .hasMatch(),
            qPrintable(window->Simulation->ProgressLbl->text()));
        window->Simulation->CancelBtn->click();
        QVERIFY(!window->Simulation->Progress->isVisible());
        QCOMPARE(window->RandomMessage->text(),
                 QStringLiteral("The simulation was cancelled: the settings are again those of "
                                "the results shown; Run Again starts it anew."));
        // The fields say what the results shown came from, not what was cancelled.
        QCOMPARE(window->Simulation->ReplicationsBox->value(), 1000);
        QCOMPARE(window->Simulation->VariablesBox->value(), 0);
        QVERIFY(window->Simulation->RunAgainBtn->isVisible());
        // The last complete results come back, with what they allow.
        QVERIFY2(window->SummaryText->text().startsWith(
                     QStringLiteral("The simulation was cancelled; these are the last complete "
                                    "results. The interval rule retains")),
                 qPrintable(window->SummaryText->text()));
        QVERIFY(window->SavePlotBtn->isEnabled());
        QVERIFY(!window->Plot->Greyed());
        // Run Again puts the cancelled settings back and starts that run anew.
        window->Simulation->RunAgainBtn->click();
        QCOMPARE(window->Simulation->ReplicationsBox->value(), 100000);
        QCOMPARE(window->Simulation->VariablesBox->value(), 400);
        QVERIFY(!window->Simulation->RunAgainBtn->isVisible());
        // The run must start again and not be taken as finished, which the returning progress bar
        // shows.
        QTRY_VERIFY(window->Simulation->Progress->isVisible());
        window->Simulation->CancelBtn->click();
        // Cancelling the repeated run goes back to the same complete results, so Run Again has not
        // replaced the settings kept for them.
        QCOMPARE(window->Simulation->ReplicationsBox->value(), 1000);
        windows::RetentionWnd::progressDelay() = 300;
        window->Simulation->VariablesBox->setValue(0);
        window->Recompute();
        QTRY_VERIFY(window->SavePlotBtn->isEnabled());
        // Returns to the pasted eigenvalues, so that the tests after this one do not start
        // simulations of their own.
        window->Simulation->SourceBox->setCurrentIndex(1);
        window->Recompute();
    }

    // Copy Image puts the figure at its export size and resolution, and as SVG.
    void copyImageGivesBitmapAndVectors() {
        window->CopyImageBtn->click();
        // The clipboard owns this object, so it is read here and not deleted.
        const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
        QVERIFY(copied != nullptr);
        // The size is a fixed number of pixels, independent of how large the plot is on the
        // screen.
        QCOMPARE(qvariant_cast<QImage>(copied->imageData()).size(), QSize(1004, 768));
        QVERIFY(copied->data(QStringLiteral("image/svg+xml")).contains("<svg"));
    }

    // How to Read This opens beside the window, whole and scrollable, and leaves the results their
    // room; it explains the table's short notes and MAP.
    void howToReadThisIsAWindowOfItsOwn() {
        // Taken before the help opens, to show that the help does not take its room from the plot.
        const QSize plotBefore = window->Plot->size();
        QTest::mouseClick(window->HelpBtn, Qt::LeftButton);
        // The help window is created on demand, so the pointer is checked before it is used.
        QVERIFY(window->Help && window->Help->isVisible());
        QCOMPARE(window->Help->windowTitle(), QStringLiteral("How to Read This"));
        QCOMPARE(window->Plot->size(), plotBefore);
        const QString text = window->Help->Text->toPlainText();
        QVERIFY(
            text.contains(QStringLiteral("not separated: the bootstrap interval is unreliable")));
        QVERIFY(text.contains(QStringLiteral("no interval: the eigenvalue is at or below zero")));
        QVERIFY(text.contains(QStringLiteral("MAP, Velicer's minimum average partial test")));
        // What the recommendation's probability means and does not, when to weigh the
        // runner-up, and why data outside the study's design get none; with the study's figures.
        QVERIFY(text.contains(
            QStringLiteral("What the probability means: \u201cright in 86%\u201d says that in "
                           "the study's simulated data sets whose criteria looked like these, "
                           "this count was the true number in 86% of them.")));
        QVERIFY(text.contains(QStringLiteral("It is not a guarantee for your data")));
        QVERIFY(text.contains(QStringLiteral("The runner-up is the next most probable count, "
                                             "with its probability. Weigh it where the two are "
                                             "close (45% against 50%, say)")));
        QVERIFY(text.contains(
            QStringLiteral("the recommended number is the count of parallel analysis of the "
                           "full Pearson matrix, with no probability: the learned combination "
                           "was neither trained nor judged on data like them")));
        QVERIFY(text.contains(
            QStringLiteral("trained on %1 simulated data sets of known structure")
                .arg(windows::ToQString(engine::WithThousands(engine::kLearnedTrainingSets)))));
        QVERIFY(text.contains(
            QStringLiteral("On %1 held-out data sets, which it had not seen, its "
                           "count was right in %2, parallel analysis's in %3.")
                .arg(windows::ToQString(engine::WithThousands(engine::kLearnedHeldOutSets)),
                     windows::ToQString(engine::PercentText(engine::kLearnedHeldOutRight)),
                     windows::ToQString(engine::PercentText(engine::kParallelHeldOutRight)))));
        // A brace in the finished text would be a placeholder that was not filled in.
        QVERIFY(!text.contains(u'{'));
        window->Help->close();
        // A closed help must open again from the same button, with the pointer still usable.
        QTest::mouseClick(window->HelpBtn, Qt::LeftButton);
        QVERIFY(window->Help->isVisible());
        window->Help->close();
    }

    // Each catalogued criterion's paragraphs stand in the help under their section's heading.
    void howToReadThisExplainsEveryCatalogedCriterion() {
        const QString html = windows::RetentionHelpHtml();
        // Gives the heading that a section has in the help. The headings are repeated here by
        // hand, so a changed wording has to be changed in both places, and a new section needs a
        // case here.
        const auto heading = [](engine::HelpSection section) {
            switch (section) {
            case engine::HelpSection::Status:
                return QStringLiteral("<h3>Status</h3>");
            case engine::HelpSection::RandomEigenvalues:
                return QStringLiteral("<h3>Random eigenvalues</h3>");
            case engine::HelpSection::OtherCriteria:
                return QStringLiteral("<h3>The other criteria</h3>");
            case engine::HelpSection::FittedModels:
                return QStringLiteral("<h3>Criteria on fitted factor models</h3>");
            }
            return QString();
        };
        for (const engine::CriterionEntry& entry : engine::CriteriaCatalogue()) {
            // Cuts out the part from this heading to the next one. The last section has no heading
            // after it, and a length of -1 then takes the rest of the text.
            const qsizetype start = html.indexOf(heading(entry.Help));
            QVERIFY2(start >= 0, entry.Id.data());
            const qsizetype end = html.indexOf(QStringLiteral("<h3>"), start + 1);
            const QString section = html.mid(start, end < 0 ? -1 : end - start);
            // The paragraphs are looked for letter by letter, markup included. The length is
            // passed along because the text is a pointer with a size and need not end in a null
            // byte.
            QVERIFY2(section.contains(QString::fromUtf8(
                         entry.HelpText.data(), static_cast<qsizetype>(entry.HelpText.size()))),
                     entry.Id.data());
        }
    }

    // The Criteria tab's Recommended row: bold, and each cell's tip and accessible description
    // say what the learned combination's probability means, or why parallel analysis's count
    // outside the study's design has none; the rule before the learned one adds nothing to its
    // note.
    void theRecommendedRowSaysWhatItsProbabilityMeans() {
        // The ordinary case: a probability of 0.86 and a runner-up with 0.1, which the tip gives
        // as 86% and 10%.
        engine::Recommendation learned;
        learned.Count = 5;
        learned.Rule = engine::kLearnedRule;
        learned.Probability = 0.86;
        learned.RunnerUp = 6;
        learned.RunnerUpProbability = 0.1;
        // A count of 1 checks the singular "1 factor", and 0.997 must read "over 99%", since
        // rounding would claim 100%. RunnerUp is still 6 from the copy, but without a number as
        // its probability the tip leaves the runner-up out.
        engine::Recommendation sure = learned;
        sure.Count = 1;
        sure.Probability = 0.997;
        sure.RunnerUpProbability = std::numeric_limits<double>::quiet_NaN(); // said of none
        // No probability is set here. The reason in OutsideDesign is quoted in the tip word for
        // word, in brackets.
        engine::Recommendation outside;
        outside.Count = 3;
        outside.Rule = engine::kRecommendationRule;
        outside.OutsideDesign = "N of 60, below its smallest, 100";
        // Carries a hit rate but neither the learned rule nor a reason for lying outside the
        // design, so its expected tip is empty while the row is still bold.
        engine::Recommendation older;
        older.Count = 2;
        older.HitRate = 0.79;
        older.Items = "continuous variables and N of 100 or 250";
        older.Sets = 29;
        const std::pair<engine::Recommendation, QString> cases[] = {
            {learned,
             QStringLiteral("5 factors, the most probable count of the accuracy study's learned "
                            "combination of the criteria: in its simulated data sets whose "
                            "criteria looked like these, 5 factors was right in 86% and the "
                            "runner-up, 6 factors, in 10%. A calibrated share, not a guarantee "
                            "(How to Read This says more).")},
            {sure, QStringLiteral("1 factor, the most probable count of the accuracy study's "
                                  "learned combination of the criteria: in its simulated data "
                                  "sets whose criteria looked like these, 1 factor was right in "
                                  "over 99%. A calibrated share, not a guarantee (How to Read "
                                  "This says more).")},
            {outside,
             QStringLiteral("3 factors, parallel analysis's count, with no probability: these "
                            "data lie outside what the accuracy study drew (N of 60, below its "
                            "smallest, 100), and its learned combination of the criteria was "
                            "neither trained nor judged on data like them.")},
            {older, QString()}};
        for (const auto& [recommended, tip] : cases) {
            // The items live on the stack and belong to no table, which is enough because fonts,
            // tips and roles are stored in the items themselves.
            QTableWidgetItem name(QStringLiteral("Recommended"));
            QTableWidgetItem count(QString::number(recommended.Count));
            windows::MarkRecommendedRow({&name, &count}, recommended);
            for (const QTableWidgetItem* cell : {&name, &count}) {
                QVERIFY(cell->font().bold());
                QCOMPARE(cell->toolTip(), tip);
                // The tip is also the accessible description, so that a screen reader gets the
                // explanation that otherwise needs the mouse.
                QCOMPARE(cell->data(Qt::AccessibleDescriptionRole).toString(), tip);
            }
        }
    }

    void settingsAreRememberedBetweenRuns() {
        window->RandomFld->setPlainText(kRandomNine);
        // Differs from the index 0 that earlier tests left, so finding 1 in the new window shows a
        // remembered value and not a default. The unchecked box below serves the same purpose.
        window->MethodBox->setCurrentIndex(1);
        window->ReferenceLineBox->setChecked(false);
        window->close();
        // The old window must be gone first; otherwise instance() would return it and its fields
        // would prove nothing about the stored settings.
        QTRY_COMPARE(windows::RetentionWnd::existing(), nullptr);
        window = windows::RetentionWnd::instance();
        QCOMPARE(window->MethodBox->currentIndex(), 1);
        QVERIFY(!window->ReferenceLineBox->isChecked());
        // This text was entered by methodsTextStatesTheSettingsAndCounts, so that test has to run
        // before this one.
        QCOMPARE(window->SourceFld->text(), QStringLiteral("parallel analysis, 95th percentile"));
        QCOMPARE(window->RandomFld->toPlainText(), kRandomNine);
        window->close();
    }

    // A run that finds too little memory ends as a cancelled one, saying why; closing the window
    // during a run cancels it, as Cancel does, and its threads end.
    void aRunEndsWhenMemoryRunsOutOrTheWindowCloses() {
        window = windows::RetentionWnd::instance();
        window->show();
        window->Simulation->SourceBox->setCurrentIndex(0);
        // Large enough that the run is still going when it is ended below.
        window->Simulation->ReplicationsBox->setValue(100000);
        window->Simulation->VariablesBox->setValue(400);
        window->Recompute();
        auto* runner = window->findChild<windows::SimulationRunner*>();
        QVERIFY(runner != nullptr);
        QTRY_VERIFY(runner->Running());
        // The signal is sent by hand, because a real shortage of memory cannot be brought about
        // reliably here. The window must react as it does to Cancel, with the reason added to its
        // message.
        emit runner->OutOfMemory();
        QVERIFY(!runner->Running());
        QCOMPARE(window->RandomMessage->text(),
                 QStringLiteral("The simulation was cancelled (there was not enough memory for "
                                "it): the settings are again those of the results shown; Run "
                                "Again starts it anew."));
        window->Simulation->RunAgainBtn->click();
        QTRY_VERIFY(runner->Running());
        // Both flags are fetched before the window closes, since the runner goes with the window.
        // They are read afterwards, so they must outlive the runner.
        const auto cancel = runner->CancelFlag();
        const auto ended = runner->EndedFlag();
        QVERIFY(!cancel->load());
        window->close();
        // Closing asks the run to stop at once; its end comes later, when the run has noticed the
        // request, so that one is waited for.
        QVERIFY(cancel->load());
        QTRY_COMPARE(windows::RetentionWnd::existing(), nullptr);
        QTRY_VERIFY(ended->load());
        // The window is destroyed, and the remaining tests work with runners of their own.
        window = nullptr;
    }

    // A runner that goes does not wait for its run: the run, cancelled, ends by itself later, and
    // its result goes nowhere.
    void aRunnerThatGoesDoesNotWaitForItsRun() {
        std::mutex mutex;
        std::condition_variable wake;
        // The mutex guards released and timedOut, which this thread and the run both use. started
        // is atomic instead, because it is polled without the lock.
        bool released = false;
        bool timedOut = false;
        std::atomic<bool> started{false};
        auto* runner = new windows::SimulationRunner;
        // The job captures the test's local variables by reference, so the test has to see the run
        // end before it returns.
        runner->Request("simulate held", 1, [&](const simulation::SimulationControl&) {
            started = true;
            std::unique_lock lock(mutex);
            // Held until the runner is gone (a runner that waited would wait out the 10 s).
            timedOut = !wake.wait_for(lock, std::chrono::seconds(10), [&] { return released; });
            return windows::RunResult(simulation::SimulationResult{});
        });
        // The runner is deleted only once the job is executing; deleted earlier, the test might
        // not cover a run in progress.
        QTRY_VERIFY(started.load());
        const auto cancel = runner->CancelFlag();
        const auto ended = runner->EndedFlag();
        // This must return while the job is still held. released becomes true only afterwards, so
        // a destructor that waited for the run would make the 10 seconds pass and set timedOut.
        delete runner;
        QVERIFY(cancel->load());
        {
            // Setting the value under the lock keeps the wake-up from falling between the job's
            // check of released and its going to sleep.
            const std::lock_guard lock(mutex);
            released = true;
        }
        wake.notify_all();
        // The run ends although its runner no longer exists, so nothing it does on the way out may
        // touch the runner.
        QTRY_VERIFY(ended->load());
        // timedOut was written on the other thread under this mutex, so it is read under it too.
        const std::lock_guard lock(mutex);
        QVERIFY(!timedOut);
    }

    // A run whose memory runs out says so to the window, naming itself, and ends.
    void aRunWithoutMemoryTellsTheWindow() {
        windows::SimulationRunner runner;
        QString kind;
        // The kind is asked for inside the slot, while the signal is being delivered: the run must
        // still be named then, because afterwards it has ended.
        connect(&runner, &windows::SimulationRunner::OutOfMemory, this,
                [&] { kind = QString::fromStdString(runner.RunningKind()); });
        runner.Request("permute short", 1,
                       [](const simulation::SimulationControl&) -> windows::RunResult {
                           // Thrown on the run's thread, the exception must be caught there and
                           // passed on as a signal; let out of a thread, it would end the program.
                           throw std::bad_alloc();
                       });
        // The request's key begins with "permute" and the kind reported for it is "permutation".
        QTRY_COMPARE(kind, QStringLiteral("permutation"));
        QVERIFY(!runner.Running());
        // A failed run leaves nothing in the cache, so the same request would be computed again
        // and not answered with an empty result.
        QCOMPARE(runner.Cached<simulation::SimulationResult>("permute short"), nullptr);
    }
};

TARVODEX_GUI_TEST_MAIN(RetentionWindowTest)
#include "retention_window_test.moc"
