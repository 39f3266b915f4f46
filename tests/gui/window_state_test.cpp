// SPDX-License-Identifier: GPL-3.0-or-later
// What the windows of our own keep and show around a run and an opened file: the results a run
// replaces marked as such, the criteria's notes whole and read from the top, thousands grouped in
// N, the window the data were opened from kept in front, a matrix's N and the solution window's
// bootstrap tick remembered.
#include "support/gui_test_main.h"
#include "support/recording_prompts.h"
#include "support/window_helpers.h"
#include "windows/control_wnd.h"
#include "windows/data_variables_dialog.h"
#include "windows/last_calculation.h"
#include "windows/open_data.h"
#include "windows/retention_wnd.h"
#include "windows/scree_plot_widget.h"
#include "windows/show_window.h"
#include "windows/simulation_panel.h"
#include "windows/solution_bootstrap_panel.h"
#include "windows/solution_wnd.h"

#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace tarvodex;

namespace {

QString Fixture(const char* name) {
    return QStringLiteral(TARVODEX_FIXTURES_DIR "/data/") + QLatin1String(name);
}

// Whether the widget's text is drawn in its disabled colour.
bool Greyed(const QWidget* widget, QPalette::ColorRole role) {
    return widget->palette().color(QPalette::Active, role) ==
           widget->palette().color(QPalette::Disabled, role);
}

// Counts the times a window becomes the active one.
class ActivationCounter : public QObject {
public:
    explicit ActivationCounter(QWidget* window) : window_(window) {
        window->installEventFilter(this);
    }
    ~ActivationCounter() override { window_->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::WindowActivate)
            ++count;
        return false;
    }

private:
    QWidget* window_;
};

// Accepts the variables dialog that the next Open Data shows, as a click on OK would, once the
// file has been read and the dialog is up.
void AcceptTheNextDialog() {
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer] {
        if (auto* dialog =
                qobject_cast<windows::DataVariablesDialog*>(QApplication::activeModalWidget())) {
            dialog->accept();
            timer->deleteLater();
        }
    });
    timer->start();
}

} // namespace

class WindowStateTest : public QObject {
    Q_OBJECT

    testing::RecordingPrompts prompts;
    QTemporaryDir folder;
    windows::ControlWnd* main = nullptr;

    windows::RetentionWnd* RetentionOnSurvey() {
        windows::RetentionWnd* retention = windows::RetentionWnd::instance();
        windows::ShowWindow(retention);
        retention->Simulation->SourceBox->setCurrentIndex(0);
        retention->Simulation->SeedFld->setText(QStringLiteral("1"));
        retention->Simulation->ReplicationsBox->setValue(1000);
        if (windows::FillMainWindowFromData(Fixture("survey.csv"), {}) != QString())
            return nullptr;
        retention->Recompute();
        return retention;
    }

private slots:
    void initTestCase() {
        main = testing::ActiveMainWindow();
        QVERIFY(main != nullptr);
        QVERIFY(folder.isValid());
    }

    // A new run greys the results it will replace and says so above them; the mark goes when
    // the new results arrive, and when the run is cancelled.
    void aNewRunMarksTheResultsItReplaces() {
        windows::RetentionWnd* retention = RetentionOnSurvey();
        QVERIFY(retention != nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(retention->SummaryText->text().endsWith(QStringLiteral("SMT 2.")),
                                 20000);
        const QString shown = retention->SummaryText->text();
        QVERIFY(!Greyed(retention->SummaryText, QPalette::WindowText));
        QVERIFY(!Greyed(retention->CriteriaTable, QPalette::Text));
        QCOMPARE(retention->CriteriaTable->accessibleDescription(), QString());

        retention->Simulation->ReplicationsBox->setValue(100000);
        retention->Recompute();
        QCOMPARE(retention->RunNote->text(),
                 QStringLiteral("Simulating 100,000 data sets\u2026 Until it ends, the greyed "
                                "results below are the previous ones."));
        QVERIFY(retention->RunNote->isVisible());
        QVERIFY(!Greyed(retention->RunNote, QPalette::WindowText));
        QCOMPARE(retention->SummaryText->text(), shown);
        QVERIFY(Greyed(retention->SummaryText, QPalette::WindowText));
        QCOMPARE(retention->SummaryText->accessibleDescription(),
                 QStringLiteral("Summary of the previous results, greyed"));
        QVERIFY(Greyed(retention->CriteriaTable, QPalette::Text));
        QCOMPARE(retention->CriteriaTable->accessibleDescription(),
                 QStringLiteral("Greyed: the results of the previous inputs"));
        QVERIFY(retention->Plot->Greyed());
        // A second change during the run: still the same results greyed below its note.
        retention->Simulation->ReplicationsBox->setValue(90000);
        retention->Recompute();
        QCOMPARE(retention->RunNote->text(),
                 QStringLiteral("Simulating 90,000 data sets\u2026 Until it ends, the greyed "
                                "results below are the previous ones."));
        QCOMPARE(retention->SummaryText->text(), shown);

        retention->Simulation->CancelBtn->click();
        QCOMPARE(retention->SummaryText->text(),
                 QStringLiteral("The simulation was cancelled; these are the last complete "
                                "results. ") +
                     shown);
        QVERIFY(!retention->RunNote->isVisible());
        QVERIFY(!Greyed(retention->SummaryText, QPalette::WindowText));
        QVERIFY(!Greyed(retention->CriteriaTable, QPalette::Text));
        QCOMPARE(retention->SummaryText->accessibleDescription(), QStringLiteral("Summary"));

        // A run that ends: its results in full colour, unmarked.
        retention->Simulation->ReplicationsBox->setValue(1000);
        retention->Simulation->SeedFld->setText(QStringLiteral("3"));
        retention->Recompute();
        QVERIFY(retention->RunNote->isVisible());
        QCOMPARE(retention->RunNote->text(),
                 QStringLiteral("Simulating 1,000 data sets\u2026 Until it ends, the greyed "
                                "results below are the previous ones."));
        QTRY_VERIFY_WITH_TIMEOUT(!retention->Plot->Greyed(), 20000);
        QVERIFY2(retention->SummaryText->text().startsWith(
                     QStringLiteral("The interval rule retains 2 components")),
                 qPrintable(retention->SummaryText->text()));
        QVERIFY(!retention->RunNote->isVisible());
        QVERIFY(!Greyed(retention->SummaryText, QPalette::WindowText));
        QVERIFY(!Greyed(retention->CriteriaTable, QPalette::Text));
        retention->Simulation->SeedFld->setText(QStringLiteral("1"));
        retention->close();
        QTRY_COMPARE(windows::RetentionWnd::existing(), nullptr);
    }

    // At the window's default size the recommended number's long note wraps in a row as high as
    // its lines; new results start at the table's top, wherever the last were scrolled to.
    void criteriaNotesShowWholeFromTheTop() {
        windows::RetentionWnd* retention = RetentionOnSurvey();
        QVERIFY(retention != nullptr);
        QCOMPARE(retention->size(), QSize(1100, 760));
        retention->ResultsTabs->setCurrentWidget(retention->CriteriaTable);
        QTRY_VERIFY_WITH_TIMEOUT(retention->SummaryText->text().endsWith(QStringLiteral("SMT 2.")),
                                 20000);
        QTableWidget* criteria = retention->CriteriaTable;
        QTest::qWait(0); // the rows take their heights with the next layout
        const QString note = criteria->item(0, 2)->text();
        // The learned recommendation's evidence (its figures come with the trained model).
        QVERIFY2(note.startsWith(QStringLiteral(
                     "the accuracy study's learned combination of the criteria; in its simulated "
                     "data sets whose criteria looked like these, this count was right in ")),
                 qPrintable(note));
        const QFontMetrics bold(criteria->item(0, 2)->font());
        const int width = criteria->columnWidth(2);
        QVERIFY2(bold.horizontalAdvance(note) > width, "the note needs more than one line");
        const int needed =
            bold.boundingRect(QRect(0, 0, width - 8, 10000), Qt::TextWordWrap, note).height();
        QVERIFY2(criteria->rowHeight(0) >= needed,
                 qPrintable(QStringLiteral("%1 < %2").arg(criteria->rowHeight(0)).arg(needed)));
        QVERIFY(criteria->rowHeight(0) > criteria->rowHeight(1));
        QCOMPARE(criteria->textElideMode(), Qt::ElideNone);

        QScrollBar* scroll = criteria->verticalScrollBar();
        QVERIFY(scroll->maximum() > 0);
        scroll->setValue(scroll->maximum());
        retention->Simulation->SeedFld->setText(QStringLiteral("4"));
        retention->Recompute();
        QTRY_VERIFY_WITH_TIMEOUT(!retention->Plot->Greyed(), 20000);
        QCOMPARE(scroll->value(), 0);
        retention->Simulation->SeedFld->setText(QStringLiteral("1"));
        retention->close();
        QTRY_COMPARE(windows::RetentionWnd::existing(), nullptr);
    }

    // N and p with thousands grouped, in the retention window's title as in the variables
    // dialog's summary.
    void nGroupsItsThousands() {
        const QString path = folder.filePath(QStringLiteral("large.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x,y,z\n");
        for (int row = 0; row < 1200; ++row)
            file.write(QStringLiteral("%1,%2,%3\n")
                           .arg(std::sin(row * 1.7), 0, 'f', 6)
                           .arg(std::cos(row * 0.3) + std::sin(row * 1.7), 0, 'f', 6)
                           .arg(std::sin(row * 0.11), 0, 'f', 6)
                           .toUtf8());
        file.close();
        windows::DataVariablesDialog dialog(path,
                                            data::ReadColumnsFromFile(path.toStdString(), {}));
        QCOMPARE(dialog.Summary->text(),
                 QStringLiteral("N = 1,200, p = 3: 1,200 rows of 3 variables (comma-separated)."));
        windows::RetentionWnd* retention = windows::RetentionWnd::instance();
        windows::ShowWindow(retention);
        QCOMPARE(windows::FillMainWindowFromData(path, {}), QString());
        retention->Recompute();
        QCOMPARE(retention->windowTitle(),
                 QStringLiteral("Retention \u2014 large.csv (N = 1,200, p = 3)"));
        QCOMPARE(retention->accessibleName(), retention->windowTitle());
        retention->close();
        QTRY_COMPARE(windows::RetentionWnd::existing(), nullptr);
    }

    // A matrix opened again offers the N given for it last time (the first time, the smallest
    // allowed); Open Recent Data reopens it as a matrix, with that N, and a data file as data.
    void aMatrixKeepsItsNAndReopensFromRecent() {
        const QString matrix = Fixture("survey_matrix.csv");
        prompts.openPath = matrix;
        prompts.number = 7;
        main->OpenMatrixMenuItem()->trigger();
        prompts.number = 240;
        main->OpenMatrixMenuItem()->trigger();
        QCOMPARE(prompts.numberOffered.last(), 7);
        main->OpenMatrixMenuItem()->trigger();
        QCOMPARE(prompts.numberOffered.last(), 240);
        QCOMPARE(windows::RecentDataFiles().first(), QFileInfo(matrix).absoluteFilePath());

        // A data file opened since; the matrix from Open Recent Data.
        prompts.openPath = Fixture("survey.csv");
        AcceptTheNextDialog();
        main->OpenDataMenuItem()->trigger();
        QVERIFY(!windows::LastCalculation::instance()->Data()->Prepared->FromMatrix);
        QMenu* recent = main->OpenRecentDataMenuItem()->menu();
        emit recent->aboutToShow();
        QCOMPARE(recent->actions().at(0)->text(), QStringLiteral("survey.csv"));
        QCOMPARE(recent->actions().at(1)->text(), QStringLiteral("survey_matrix.csv"));
        const qsizetype asked = prompts.numberLabels.size();
        prompts.number = 321;
        recent->actions().at(1)->trigger();
        QCOMPARE(prompts.numberLabels.size(), asked + 1);
        QCOMPARE(prompts.numberLabels.last(),
                 QStringLiteral("survey_matrix.csv has 6 variables. Number of subjects it came "
                                "from:"));
        QCOMPARE(prompts.numberOffered.last(), 240);
        QCOMPARE(main->NVarsFld->text(), QStringLiteral("321"));
        QVERIFY(windows::LastCalculation::instance()->Data()->Prepared->FromMatrix);
        // And the data file from it as data: the variables dialog, no N asked.
        emit recent->aboutToShow();
        QCOMPARE(recent->actions().at(0)->text(), QStringLiteral("survey_matrix.csv"));
        AcceptTheNextDialog();
        recent->actions().at(1)->trigger();
        QCOMPARE(prompts.numberLabels.size(), asked + 1);
        QCOMPARE(main->NVarsFld->text(), QStringLiteral("197"));
        QVERIFY(!windows::LastCalculation::instance()->Data()->Prepared->FromMatrix);
        prompts.number.reset();
    }

    // Data opened from the retention window fill the main window behind it: the main window is
    // never activated, and the retention window stays the active one. From the main window, the
    // main window stays in front.
    void dataOpenedFromTheRetentionWindowLeaveItInFront() {
        windows::RetentionWnd* retention = windows::RetentionWnd::instance();
        windows::ShowWindow(retention);
        QVERIFY(QTest::qWaitForWindowActive(retention));
        {
            const ActivationCounter activations(main);
            prompts.openPath = Fixture("survey.csv");
            AcceptTheNextDialog();
            retention->OpenDataMenuItem()->trigger();
            QCOMPARE(main->NVarsFld->text(), QStringLiteral("197"));
            QTest::qWait(100);
            QCOMPARE(activations.count, 0);
            prompts.openPath = Fixture("survey_matrix.csv");
            prompts.number = 150;
            retention->OpenMatrixMenuItem()->trigger();
            QCOMPARE(main->NVarsFld->text(), QStringLiteral("150"));
            QTest::qWait(100); // activation is asynchronous
            QCOMPARE(activations.count, 0);
            QCOMPARE(QApplication::activeWindow(), retention);
        }
        retention->close();
        QTRY_COMPARE(windows::RetentionWnd::existing(), nullptr);
        QVERIFY(testing::ActiveMainWindow() != nullptr);
        prompts.openPath = Fixture("survey.csv");
        AcceptTheNextDialog();
        main->OpenDataMenuItem()->trigger();
        QTest::qWait(100);
        QCOMPARE(QApplication::activeWindow(), main);
        prompts.number.reset();
    }

    // The solution window's Bootstrap tick, resamples and seed come back with the window.
    void theBootstrapTickIsRemembered() {
        windows::SolutionWnd* solution = windows::SolutionWnd::instance();
        QVERIFY(!solution->Bootstrap->BootstrapBox->isChecked());
        solution->Bootstrap->BootstrapBox->setChecked(true);
        solution->Bootstrap->ResamplesBox->setValue(2000);
        solution->Bootstrap->SeedBox->setValue(7);
        solution->close();
        QTRY_COMPARE(windows::SolutionWnd::existing(), nullptr);
        solution = windows::SolutionWnd::instance();
        QVERIFY(solution->Bootstrap->BootstrapBox->isChecked());
        QCOMPARE(solution->Bootstrap->ResamplesBox->value(), 2000);
        QCOMPARE(solution->Bootstrap->SeedBox->value(), 7);
        solution->Bootstrap->BootstrapBox->setChecked(false);
        solution->close();
        QTRY_COMPARE(windows::SolutionWnd::existing(), nullptr);
        QVERIFY(!windows::SolutionWnd::instance()->Bootstrap->BootstrapBox->isChecked());
        windows::SolutionWnd::existing()->close();
    }
};

TARVODEX_GUI_TEST_MAIN(WindowStateTest)
#include "window_state_test.moc"
