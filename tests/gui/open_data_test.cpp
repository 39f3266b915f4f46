// SPDX-License-Identifier: GPL-3.0-or-later
// File > Open Data…: a data file fills the main window's fields and its report as if typed; a bad
// file leaves them as they were; the variables dialog shows N and p as the choice changes.
#include "engine/criteria_catalogue.h"
#include "support/gui_test_main.h"
#include "support/recording_prompts.h"
#include "support/sav_file.h"
#include "support/window_helpers.h"
#include "windows/control_wnd.h"
#include "windows/data_variables_dialog.h"
#include "windows/filtered_text_area.h"
#include "windows/frozen_column_table.h"
#include "windows/last_calculation.h"
#include "windows/open_data.h"
#include "windows/qt_text.h"
#include "windows/retention_wnd.h"
#include "windows/scree_plot_widget.h"
#include "windows/show_window.h"
#include "windows/simulation_panel.h"

#include <cmath>
#include <memory>

#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace tarvodex;

namespace {

QString Fixture(const char* name) {
    return QStringLiteral(TARVODEX_FIXTURES_DIR "/data/") + QLatin1String(name);
}

} // namespace

class OpenDataTest : public QObject {
    Q_OBJECT

    testing::RecordingPrompts prompts;
    windows::ControlWnd* window = nullptr;

private slots:
    void initTestCase() {
        window = testing::ActiveMainWindow();
        QVERIFY(window != nullptr);
    }

    // The survey: 200 rows, 3 with a missing value; ID and Region left out; six items.
    void dataFillTheFieldsAndTheReport() {
        QCOMPARE(windows::FillMainWindowFromData(Fixture("survey.csv"), {}), QString());
        QCOMPARE(window->NVarsFld->text(), QStringLiteral("197"));
        const QString report = window->EigenFld->toPlainText();
        QVERIFY2(report.contains(QStringLiteral("+2.2150      +0.2232      1.7775 \u2013 2.6524")),
                 qPrintable(report));
        QVERIFY(report.contains(QStringLiteral("+0.3859      +0.0389      0.3097 \u2013 0.4621")));
        QVERIFY(prompts.messages.isEmpty());
    }

    // The survey saved as SPSS gives the same subject count and report as its CSV.
    void anSpssFileFillsTheSameReport() {
        const data::RawColumns raw =
            data::ReadColumnsFromFile(Fixture("survey.csv").toStdString(), {});
        std::vector<std::vector<std::string>> texts(raw.Names.size());
        for (std::size_t j = 0; j < raw.Names.size(); ++j)
            if (raw.Text[j])
                texts[j].assign(raw.Columns[0].size(), "region");
        const QString path = QDir::temp().filePath(QStringLiteral("tarvodex-survey.sav"));
        QVERIFY(testing::WriteSav(path.toStdString(), raw, texts));
        QCOMPARE(windows::FillMainWindowFromData(path, {}), QString());
        QFile::remove(path);
        QCOMPARE(window->NVarsFld->text(), QStringLiteral("197"));
        QVERIFY(window->EigenFld->toPlainText().contains(
            QStringLiteral("+2.2150      +0.2232      1.7775 \u2013 2.6524")));
    }

    // With the data behind the inputs, the retention window permutes them and bootstraps the
    // intervals: the two separated components get the bootstrap's bounds, the rest are marked.
    void theRetentionWindowPermutesAndBootstraps() {
        QCOMPARE(windows::FillMainWindowFromData(Fixture("survey.csv"), {}), QString());
        windows::RetentionWnd* retention = windows::RetentionWnd::instance();
        windows::ShowWindow(retention);
        retention->Recompute();
        QCOMPARE(retention->windowTitle(),
                 QStringLiteral("Retention \u2014 survey.csv (N = 197, p = 6)"));
        QCOMPARE(retention->Simulation->SourceBox->count(), 3);
        retention->Simulation->SourceBox->setCurrentIndex(2);
        retention->Simulation->SeedFld->setText(QStringLiteral("1"));
        retention->MethodBox->setCurrentIndex(
            retention->MethodBox->findData(static_cast<int>(engine::IntervalMethod::Bootstrap)));
        // At 90% the survey's first two eigenvalues stand apart in every resampling tried; at
        // 95% their intervals touch.
        retention->LevelBox->setCurrentIndex(retention->LevelBox->findData(90.0));
        QTRY_VERIFY_WITH_TIMEOUT(retention->SavePlotBtn->isEnabled(), 20000);
        QVERIFY(retention->ResamplesBox->isVisible());
        QVERIFY2(retention->RandomMessage->text().startsWith(QStringLiteral(
                     "Random eigenvalues: 95th percentile of 1,000 permutations, seed 1.")),
                 qPrintable(retention->RandomMessage->text()));
        const engine::RetentionAnalysis& analysis = retention->Analysis();
        QCOMPARE(analysis.Components.size(), std::size_t{6});
        QVERIFY(analysis.Components[0].Bootstrapped && analysis.Components[1].Bootstrapped);
        QVERIFY(analysis.Components[2].NotSeparated);
        QCOMPARE(retention->Table->model()->index(2, 6).data().toString(), QStringLiteral("drop"));
        QCOMPARE(retention->Table->model()->index(2, 8).data().toString(),
                 QStringLiteral("not separated"));
        QCOMPARE(retention->Table->model()->index(2, 8).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("not separated: bootstrap interval unreliable"));
        QVERIFY(!retention->Table->isColumnHidden(8));
        // Every column, the note's too, fits at the window's default size.
        QCOMPARE(retention->size(), QSize(1100, 760));
        QVERIFY(!retention->Table->horizontalScrollBar()->isVisible());
        // Narrower, the table scrolls sideways and the Component column stays in view.
        auto* table = qobject_cast<windows::FrozenColumnTable*>(retention->Table);
        QVERIFY(table && !table->Frozen->isVisible());
        retention->resize(820, 760);
        QTRY_VERIFY(table->horizontalScrollBar()->isVisible());
        table->horizontalScrollBar()->setValue(table->horizontalScrollBar()->maximum());
        QVERIFY(table->Frozen->isVisible());
        QCOMPARE(table->Frozen->geometry().left(), table->frameWidth());
        QCOMPARE(table->Frozen->columnWidth(0), table->columnWidth(0));
        QCOMPARE(table->Frozen->horizontalHeader()->isSectionHidden(1), true);
        QCOMPARE(table->Frozen->model()->headerData(0, Qt::Horizontal).toString(),
                 QStringLiteral("Component"));
        table->horizontalScrollBar()->setValue(0);
        QVERIFY(!table->Frozen->isVisible());
        retention->resize(1100, 760);
        QCOMPARE(retention->Plot->Data().IntervalCaption,
                 QStringLiteral("90% bootstrap (else asymptotic) interval"));
        QVERIFY2(retention->SummaryText->text().contains(QStringLiteral("MAP 2 (fourth power 2)")),
                 qPrintable(retention->SummaryText->text()));

        // A long bootstrap cancelled: named as such, the last complete results shown again.
        windows::RetentionWnd::progressDelay() = 0;
        retention->ResamplesBox->setValue(100000);
        retention->Recompute();
        QTRY_VERIFY(retention->Simulation->Progress->isVisible());
        retention->Simulation->CancelBtn->click();
        QCOMPARE(retention->RandomMessage->text(),
                 QStringLiteral("The bootstrap was cancelled: the settings are again those of the "
                                "results shown; Run Again starts it anew."));
        QCOMPARE(retention->ResamplesBox->value(), 1000);
        QVERIFY2(retention->SummaryText->text().startsWith(QStringLiteral(
                     "The bootstrap was cancelled; these are the last complete results.")),
                 qPrintable(retention->SummaryText->text()));
        QVERIFY(retention->SavePlotBtn->isEnabled());
        windows::RetentionWnd::progressDelay() = 300;
        retention->ResamplesBox->setValue(1000);

        // Typed numbers of its own: the data are no longer behind them.
        retention->SubjectsFld->setText(QStringLiteral("198"));
        retention->Recompute();
        QCOMPARE(retention->windowTitle(), QStringLiteral("Retention"));
        QTRY_VERIFY(retention->Table->isColumnHidden(8));
        retention->LevelBox->setCurrentIndex(retention->LevelBox->findData(95.0));

        // Pairwise deletion keeps incomplete rows, which cannot be shuffled or resampled whole.
        data::DataOptions pairwise;
        pairwise.Missing = data::MissingData::Pairwise;
        QCOMPARE(windows::FillMainWindowFromData(Fixture("survey.csv"), pairwise), QString());
        retention->Recompute();
        QCOMPARE(retention->windowTitle(),
                 QStringLiteral("Retention \u2014 survey.csv (N = 197, p = 6)"));
        QCOMPARE(retention->Simulation->SourceBox->count(), 2);
        QCOMPARE(
            retention->MethodBox->findData(static_cast<int>(engine::IntervalMethod::Bootstrap)),
            -1);
        QCOMPARE(retention->Simulation->SourceBox->count(), 2);
        QCOMPARE(retention->Simulation->SourceBox->currentIndex(), 0);
        QCOMPARE(
            retention->MethodBox->findData(static_cast<int>(engine::IntervalMethod::Bootstrap)),
            -1);
        retention->close();
    }

    // NEST, comparison data, Hull and SMT run after the results are shown, without holding them
    // up; their counts and the recommended number join the summary and the Criteria tab when the
    // run ends.
    void theRetentionWindowAddsTheModelCriteria() {
        QCOMPARE(windows::FillMainWindowFromData(Fixture("survey.csv"), {}), QString());
        windows::RetentionWnd* retention = windows::RetentionWnd::instance();
        windows::ShowWindow(retention);
        retention->Simulation->SourceBox->setCurrentIndex(0); // simulated
        retention->Simulation->SeedFld->setText(QStringLiteral("1"));
        retention->Recompute();
        QTRY_VERIFY_WITH_TIMEOUT(retention->SummaryText->text().endsWith(QStringLiteral("SMT 2.")),
                                 20000);
        QVERIFY(retention->SavePlotBtn->isEnabled());
        QVERIFY2(retention->SummaryText->text().endsWith(
                     QStringLiteral("MAP 2 (fourth power 2), NEST 2, comparison data 2, Hull 2, "
                                    "SMT 2.")),
                 qPrintable(retention->SummaryText->text()));
        // Every catalogued criterion has its count in the summary.
        for (const engine::CriterionEntry& entry : engine::CriteriaCatalogue())
            QVERIFY2(retention->SummaryText->text().contains(
                         QRegularExpression(QStringLiteral("[:,] %1 \\d")
                                                .arg(QRegularExpression::escape(windows::ToQString(
                                                    std::string(entry.ShortName)))))),
                     entry.Id.data());
        // Every count in one table, the recommended number first.
        QStringList rows;
        const QTableWidget* criteria = retention->CriteriaTable;
        for (int r = 0; r < criteria->rowCount(); ++r)
            rows << criteria->item(r, 0)->text() + u' ' + criteria->item(r, 1)->text();
        QCOMPARE(rows, (QStringList{"Recommended 2", "Interval rule 2", "Parallel analysis 2",
                                    "Kaiser 2", "Empirical Kaiser 2", "Optimal coordinates 0",
                                    "Acceleration factor 2", "MAP 2", "NEST 2", "Comparison data 2",
                                    "Hull 2", "SMT 2"}));
        // The learned recommendation and each criterion's held-out figure (their percentages
        // come with the trained model, so only their form is fixed here).
        const QString learned =
            QStringLiteral("the accuracy study's learned combination of the criteria; in its "
                           "simulated data sets whose criteria looked like these, this count was "
                           "right in ");
        QVERIFY2(criteria->item(0, 2)->text().startsWith(learned),
                 qPrintable(criteria->item(0, 2)->text()));
        QVERIFY(criteria->item(0, 0)->font().bold());
        const QRegularExpression figure(QStringLiteral("^right in \\d+% of the same data sets; "));
        QVERIFY2(figure.match(criteria->item(7, 2)->text()).hasMatch() &&
                     criteria->item(7, 2)->text().endsWith(QStringLiteral("; fourth power: 2")),
                 qPrintable(criteria->item(7, 2)->text()));
        QVERIFY2(figure.match(criteria->item(9, 2)->text()).hasMatch() &&
                     criteria->item(9, 2)->text().endsWith(QStringLiteral(
                         "; the same in each of 3 runs; where they agreed, another seed kept the "
                         "count on 97% of the accuracy study's data sets")),
                 qPrintable(criteria->item(9, 2)->text()));
        // The recommended number comes first, with the accuracy study's evidence.
        QVERIFY2(retention->SummaryText->text().startsWith(
                     QStringLiteral("Recommended: 2 factors (") + learned),
                 qPrintable(retention->SummaryText->text()));

        // With seed 2 comparison data's three runs differ (2, 3, 2): the summary and the
        // Criteria tab give their range beside the median.
        retention->Simulation->SeedFld->setText(QStringLiteral("2"));
        retention->Recompute();
        QTRY_VERIFY_WITH_TIMEOUT(retention->SummaryText->text().contains(QStringLiteral(
                                     "comparison data 2 (2 to 3 over 3 runs), Hull 2, SMT 2.")),
                                 20000);
        QVERIFY2(figure.match(criteria->item(9, 2)->text()).hasMatch() &&
                     criteria->item(9, 2)->text().endsWith(QStringLiteral(
                         "; the median of 3 runs (they gave 2 to 3); where they differed, another "
                         "seed changed the median on 51% of the accuracy study's data sets")),
                 qPrintable(criteria->item(9, 2)->text()));
        retention->Simulation->SeedFld->setText(QStringLiteral("1"));

        // Pairwise deletion leaves no whole rows for comparison data's samples.
        data::DataOptions pairwise;
        pairwise.Missing = data::MissingData::Pairwise;
        QCOMPARE(windows::FillMainWindowFromData(Fixture("survey.csv"), pairwise), QString());
        retention->Recompute();
        QTRY_VERIFY_WITH_TIMEOUT(retention->SummaryText->text().endsWith(QStringLiteral(
                                     "NEST 2, Hull 2, SMT 2, comparison data needs whole rows "
                                     "(not pairwise deletion).")),
                                 20000);
        QCOMPARE(retention->CriteriaTable->item(9, 2)->text(),
                 QStringLiteral("needs whole rows (not pairwise deletion)"));
        retention->close();
    }

    void aBadFileLeavesTheFieldsAsTheyWere() {
        window->NVarsFld->setText(QStringLiteral("301"));
        const QString before = window->EigenFld->toPlainText();
        QCOMPARE(windows::FillMainWindowFromData(Fixture("constant_variable.csv"), {}),
                 QStringLiteral("The variable \u201cb\u201d has the same value in every row: its "
                                "correlations are undefined. Leave it out."));
        QCOMPARE(window->NVarsFld->text(), QStringLiteral("301"));
        QCOMPARE(window->EigenFld->toPlainText(), before);
    }

    void theOpenDialogCanBeCancelled() {
        prompts.openPath.clear();
        window->OpenDataMenuItem()->trigger();
        QCOMPARE(prompts.openDialogs, 1);
        QCOMPARE(window->NVarsFld->text(), QStringLiteral("301"));
    }

    // A correlation matrix and the N asked for go in as the data would: the same eigenvalues as
    // the survey's data, and data behind them that cannot be resampled.
    void aCorrelationMatrixGoesInAsTheDataWould() {
        windows::FillMainWindowFromData(Fixture("survey.csv"), {});
        const QString fromData = window->EigenFld->toPlainText();
        prompts.openPath = Fixture("survey_matrix.csv");
        prompts.number = 197;
        window->OpenMatrixMenuItem()->trigger();
        QCOMPARE(prompts.numberLabels.last(),
                 QStringLiteral("survey_matrix.csv has 6 variables. Number of subjects it came "
                                "from:"));
        QCOMPARE(prompts.numberRanges.last(), QStringLiteral("7 to 100000000"));
        QCOMPARE(window->NVarsFld->text(), QStringLiteral("197"));
        const QStringList data = fromData.split(u'\n', Qt::SkipEmptyParts);
        const QStringList matrix = window->EigenFld->toPlainText().split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(matrix.size(), data.size());
        for (qsizetype i = 0; i < data.size(); ++i)
            QVERIFY(std::abs(matrix[i].toDouble() - data[i].toDouble()) < 1e-12);
        const auto& loaded = windows::LastCalculation::instance()->Data();
        QVERIFY(loaded && loaded->Prepared->FromMatrix);
        QVERIFY(!loaded->Prepared->Resamplable());
        // The retention window offers no permutation or bootstrap and runs every criterion but
        // comparison data, which needs the rows.
        windows::RetentionWnd* retention = windows::RetentionWnd::instance();
        windows::ShowWindow(retention);
        QCOMPARE(retention->Simulation->SourceBox->count(), 2);
        QCOMPARE(
            retention->MethodBox->findData(static_cast<int>(engine::IntervalMethod::Bootstrap)),
            -1);
        retention->Simulation->SourceBox->setCurrentIndex(0);
        retention->Simulation->SeedFld->setText(QStringLiteral("1"));
        retention->Recompute();
        QTRY_VERIFY_WITH_TIMEOUT(retention->SummaryText->text().contains(QStringLiteral("SMT 2")),
                                 20000);
        // Comparison data cannot run, so the learned combination has no count of it to read.
        QVERIFY2(retention->SummaryText->text().startsWith(QStringLiteral(
                     "Recommended: 2 factors (parallel analysis of the full Pearson correlation "
                     "matrix; no probability: the accuracy study had no data sets like these (a "
                     "correlation matrix: the study's criteria ran on the data's rows)). The "
                     "interval rule retains")),
                 qPrintable(retention->SummaryText->text()));
        QVERIFY2(retention->SummaryText->text().contains(
                     QStringLiteral("comparison data needs the data's rows")),
                 qPrintable(retention->SummaryText->text()));
        retention->close();
        // A matrix that is not one: its fault, and the fields as they were.
        prompts.openPath = Fixture("survey.csv");
        window->OpenMatrixMenuItem()->trigger();
        QCOMPARE(prompts.messages.last(),
                 QStringLiteral("The header names 8 variables but the file has 200 rows: a "
                                "correlation matrix is square."));
        QCOMPARE(window->NVarsFld->text(), QStringLiteral("197"));
        prompts.number.reset();
        prompts.openDialogs = 0;
    }

    // Data far outside what the accuracy study drew (N of 20): the Criteria tab's Recommended row
    // says, in its tip and to screen readers, that parallel analysis's count has no probability
    // and why.
    void theRecommendedRowSaysWhyDataOutsideTheStudyGetNoProbability() {
        prompts.openPath = Fixture("survey_matrix.csv");
        prompts.number = 20;
        window->OpenMatrixMenuItem()->trigger();
        prompts.number.reset();
        QCOMPARE(window->NVarsFld->text(), QStringLiteral("20"));
        windows::RetentionWnd* retention = windows::RetentionWnd::instance();
        windows::ShowWindow(retention);
        retention->Simulation->SourceBox->setCurrentIndex(0);
        retention->Simulation->SeedFld->setText(QStringLiteral("1"));
        retention->Recompute();
        QTRY_VERIFY_WITH_TIMEOUT(retention->SummaryText->text().startsWith(u"Recommended"), 20000);
        const QTableWidget* criteria = retention->CriteriaTable;
        QCOMPARE(criteria->item(0, 0)->text() + u' ' + criteria->item(0, 1)->text(),
                 QStringLiteral("Recommended 2"));
        const QString tip = QStringLiteral(
            "2 factors, parallel analysis's count, with no probability: these data lie outside "
            "what the accuracy study drew (N of 20, below its smallest, 50; a correlation matrix: "
            "the study's criteria ran on the data's rows), and its learned combination of the "
            "criteria was neither trained nor judged on data like them.");
        for (int column = 0; column < 3; ++column) {
            QCOMPARE(criteria->item(0, column)->toolTip(), tip);
            QCOMPARE(criteria->item(0, column)->data(Qt::AccessibleDescriptionRole).toString(),
                     tip);
        }
        // The other rows have no tip.
        QCOMPARE(criteria->item(1, 2)->toolTip(), QString());
        retention->close();
    }

    // A square whose first row holds a missing-value code is no matrix of the other rows under a
    // header: the cell is named, nothing is asked, the fields stay.
    void aMatrixWithNoNumberInItsFirstRowIsRefused() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("first_row_na.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("1,0.5,NA\n0.5,1,0.3\nNA,0.3,1\n");
        file.close();
        const QString subjects = window->NVarsFld->text();
        const QString eigenvalues = window->EigenFld->toPlainText();
        const qsizetype asked = prompts.numberLabels.size();
        prompts.openPath = path;
        prompts.number = 100;
        window->OpenMatrixMenuItem()->trigger();
        QCOMPARE(prompts.messages.last(),
                 QStringLiteral("Row 1, column 3 holds \"NA\", which is not a number."));
        QCOMPARE(prompts.numberLabels.size(), asked);
        QCOMPARE(window->NVarsFld->text(), subjects);
        QCOMPARE(window->EigenFld->toPlainText(), eigenvalues);
        prompts.number.reset();
        prompts.openDialogs = 0;
    }

    // An SPSS file's value labels show on its variables in the list; its string variable is
    // named as left out.
    void valueLabelsShowInTheVariablesList() {
        const QString path = QStringLiteral(TARVODEX_FIXTURES_DIR "/packages/pspp_plain.sav");
        windows::DataVariablesDialog dialog(path,
                                            data::ReadColumnsFromFile(path.toStdString(), {}));
        QCOMPARE(dialog.Variables->count(), 5);
        QCOMPARE(dialog.Variables->item(1)->text(),
                 QStringLiteral("item_one \u2014 Erste Frage: Gr\u00f6\u00dfe"));
        QCOMPARE(dialog.Variables->item(1)->toolTip(),
                 QStringLiteral("1 = trifft nicht zu; 5 = trifft v\u00f6llig zu; 9 = wei\u00df "
                                "nicht"));
        QCOMPARE(dialog.Variables->item(4)->toolTip(), QString());
        QCOMPARE(dialog.LeftOut->text(), QStringLiteral("Left out, as they hold text: town."));
    }

    // A column of numbers with one cell that is not a number is left out with that cell named,
    // and the other variables are ticked as usual.
    void aBadCellIsNamedInTheVariablesDialog() {
        windows::DataVariablesDialog dialog(
            Fixture("bad_cell.csv"),
            data::ReadColumnsFromFile(Fixture("bad_cell.csv").toStdString(), {}));
        QCOMPARE(dialog.Variables->count(), 2);
        QCOMPARE(dialog.Chosen(), (std::vector<std::string>{"Item 1", "Item 2"}));
        QCOMPARE(dialog.LeftOut->text(),
                 QStringLiteral("The variable \u201cItem 3\u201d holds numbers, but line 10 holds "
                                "\u201c1..5\u201d, which is not a number. Correct it in the file, "
                                "or leave the cell empty if the value is missing."));
        QVERIFY(dialog.Summary->text().startsWith(QStringLiteral("N = 12, p = 2: ")));
    }

    // The file is read once; ticking variables and choosing pairwise deletion update N and p.
    void variablesDialogShowsNAndP() {
        windows::DataVariablesDialog dialog(
            Fixture("survey.csv"),
            data::ReadColumnsFromFile(Fixture("survey.csv").toStdString(), {}));
        QCOMPARE(dialog.Variables->count(), 7);
        QCOMPARE(dialog.Variables->item(0)->checkState(), Qt::Unchecked);
        QCOMPARE(dialog.Variables->item(0)->text(),
                 QStringLiteral("ID (counts 1, 2, 3 \u2026: row numbers, left out)"));
        QCOMPARE(dialog.LeftOut->text(), QStringLiteral("Left out, as they hold text: Region."));
        QCOMPARE(dialog.Summary->text(),
                 QStringLiteral("N = 197, p = 6: 197 rows of 6 variables (comma-separated); 3 rows "
                                "with missing values left out; left out: \u201cRegion\u201d "
                                "(text)."));
        for (int i = 4; i < dialog.Variables->count(); ++i)
            dialog.Variables->item(i)->setCheckState(Qt::Unchecked);
        QCOMPARE(dialog.Chosen(), (std::vector<std::string>{"Item 1", "Item 2", "Item 3"}));
        QCOMPARE(dialog.Summary->text(),
                 QStringLiteral("N = 198, p = 3: 198 rows of 3 variables (comma-separated); 2 rows "
                                "with missing values left out; left out: \u201cRegion\u201d "
                                "(text)."));
        dialog.MissingBox->setCurrentIndex(1);
        QVERIFY2(dialog.Summary->text().startsWith(QStringLiteral(
                     "N = 198, p = 3: 198 rows of 3 variables (comma-separated); pairwise")),
                 qPrintable(dialog.Summary->text()));
        // Full-information ML: N is every row with a value; Pearson's correlations alone.
        QCOMPARE(dialog.MissingBox->accessibleName(), QStringLiteral("Missing values"));
        QCOMPARE(dialog.MissingBox->itemText(2),
                 QStringLiteral("Full-information ML: every row with a value (continuous data)"));
        dialog.MissingBox->setCurrentIndex(2);
        QCOMPARE(dialog.Options().Missing, data::MissingData::FullInformation);
        QCOMPARE(dialog.Summary->text(),
                 QStringLiteral("N = 200, p = 3: 200 rows of 3 variables (comma-separated); "
                                "full-information maximum likelihood: N is the rows with any "
                                "value; 2 rows with missing values kept; left out: "
                                "\u201cRegion\u201d (text)."));
        QPushButton* accept = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        QVERIFY(accept->isEnabled());
        dialog.CorrelationBox->setCurrentIndex(
            dialog.CorrelationBox->findData(static_cast<int>(analysis::Correlation::Polychoric)));
        QCOMPARE(dialog.Summary->text(), QString::fromUtf8(analysis::kFullInformationOrdinal));
        QVERIFY(!accept->isEnabled());
        dialog.CorrelationBox->setCurrentIndex(0);
        dialog.MissingBox->setCurrentIndex(1);
        // One variable has no correlation matrix; none has nothing at all.
        const QString tooFew =
            QStringLiteral("Choose at least 2 variables: a correlation matrix needs two, and one "
                           "variable has the single eigenvalue 1.");
        QPushButton* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        for (int i = 2; i < dialog.Variables->count(); ++i)
            dialog.Variables->item(i)->setCheckState(Qt::Unchecked);
        QCOMPARE(dialog.Chosen(), (std::vector<std::string>{"Item 1"}));
        QCOMPARE(dialog.Summary->text(), tooFew);
        QVERIFY(!ok->isEnabled());
        for (int i = 0; i < dialog.Variables->count(); ++i)
            dialog.Variables->item(i)->setCheckState(Qt::Unchecked);
        QCOMPARE(dialog.Summary->text(), tooFew);
        QVERIFY(!ok->isEnabled());
    }

    // Choosing among many variables: a filter, Select All and None for the rows shown, Space and
    // a click on a selected box for every selected row; the choice comes back with the file.
    void variablesDialogChoosesManyAtOnce() {
        const QString path = Fixture("survey.csv");
        const auto open = [&path] {
            return std::make_unique<windows::DataVariablesDialog>(
                path, data::ReadColumnsFromFile(path.toStdString(), {}));
        };
        auto dialog = open();
        QListWidget* list = dialog->Variables;
        dialog->SelectNoneBtn->click();
        QVERIFY(dialog->Chosen().empty());
        dialog->FilterFld->setText(QStringLiteral("item 1"));
        QCOMPARE(list->item(1)->isHidden(), false); // "Item 1"
        QCOMPARE(list->item(2)->isHidden(), true);
        dialog->SelectAllBtn->click(); // ticks only what the filter shows
        QCOMPARE(dialog->Chosen(), (std::vector<std::string>{"Item 1"}));
        dialog->FilterFld->clear();
        QVERIFY(!list->item(2)->isHidden());

        // Rows 3 to 5 selected (Item 2 to Item 4): Space ticks them all, again unticks them.
        list->setCurrentRow(2);
        list->item(3)->setSelected(true);
        list->item(4)->setSelected(true);
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Space);
        QCOMPARE(dialog->Chosen(),
                 (std::vector<std::string>{"Item 1", "Item 2", "Item 3", "Item 4"}));
        QTest::keyClick(list, Qt::Key_Space);
        QCOMPARE(dialog->Chosen(), (std::vector<std::string>{"Item 1"}));
        // A click on one selected box (here its check state set) ticks every selected row.
        list->item(3)->setCheckState(Qt::Checked);
        QCOMPARE(dialog->Chosen(),
                 (std::vector<std::string>{"Item 1", "Item 2", "Item 3", "Item 4"}));
        QCOMPARE(dialog->Summary->text(),
                 QStringLiteral("N = 198, p = 4: 198 rows of 4 variables (comma-separated); 2 "
                                "rows with missing values left out; left out: \u201cRegion\u201d "
                                "(text)."));
        // Ctrl+A selects every row (in the dialog as the user has it: shown and active, so that
        // no other window's shortcut takes the key).
        dialog->show();
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(list->selectedItems().size(), list->count());

        dialog->accept();
        QCOMPARE(open()->Chosen(),
                 (std::vector<std::string>{"Item 1", "Item 2", "Item 3", "Item 4"}));
        windows::RememberChoice(path, {});
        QCOMPARE(open()->Chosen().size(), std::size_t{6}); // nothing remembered: the defaults
    }

    // Rating-scale items: the dialog says what the accuracy study found and offers polychoric
    // correlations; numbers with more than ten values are refused for them before OK.
    void variablesDialogAdvisesPolychoricForOrdinalItems() {
        windows::DataVariablesDialog ordinal(
            Fixture("ordinal.csv"),
            data::ReadColumnsFromFile(Fixture("ordinal.csv").toStdString(), {}));
        QCOMPARE(ordinal.Advice->text(),
                 QStringLiteral("6 items with 2 to 6 categories: ordinal; for the number of "
                                "factors, polychoric and Pearson correlations did about as well "
                                "in Tarvodex's accuracy study (right in 73% and 74% of data "
                                "sets)."));
        QCOMPARE(ordinal.CorrelationBox->itemText(2), QStringLiteral("Polychoric (ordinal items)"));
        QCOMPARE(ordinal.Correlation(), analysis::Correlation::Pearson); // earlier results stand
        ordinal.CorrelationBox->setCurrentIndex(2);
        QCOMPARE(ordinal.Correlation(), analysis::Correlation::Polychoric);

        windows::DataVariablesDialog survey(
            Fixture("survey.csv"),
            data::ReadColumnsFromFile(Fixture("survey.csv").toStdString(), {}));
        QVERIFY(survey.Advice->text().isEmpty());
        survey.CorrelationBox->setCurrentIndex(2);
        QVERIFY2(survey.Summary->text().endsWith(QStringLiteral(
                     "polychoric correlations are for ordinal items with at most 10 categories. "
                     "Leave it out, or choose Pearson correlations.")),
                 qPrintable(survey.Summary->text()));
        QVERIFY(!survey.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->isEnabled());
    }

    // Items with background variables beside them (gender, age): the items' advice comes with
    // them ticked and names the two that describe the subject; one click leaves them out, and the
    // advice is what a screen reader reads too. Wrapped lines never cover the list.
    void variablesDialogSeesItemsBesideBackgroundVariables() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("items_and_age.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QByteArray text = "q1,q2,q3,gender,age\n";
        for (int i = 0; i < 40; ++i)
            text += QByteArray::number(1 + i % 5) + ',' + QByteArray::number(1 + (i * 3) % 5) +
                    ',' + QByteArray::number(1 + (i * 7) % 4) + ',' +
                    QByteArray::number(1 + i % 2) + ',' + QByteArray::number(18 + i) + '\n';
        file.write(text);
        file.close();
        windows::DataVariablesDialog dialog(path,
                                            data::ReadColumnsFromFile(path.toStdString(), {}));
        const QString advice = QStringLiteral(
            "3 of 5 variables look like items with 4 to 5 categories: ordinal; for the number of "
            "factors, polychoric and Pearson correlations did about as well in Tarvodex's "
            "accuracy study (right in 73% and 74% of data sets); the other 2 look like "
            "background variables (\u201cgender\u201d, \u201cage\u201d: their names say they "
            "describe the subject): leave them out to analyse the items alone.");
        QCOMPARE(dialog.Advice->text(), advice);
        QCOMPARE(dialog.Advice->accessibleDescription(), advice);
        dialog.CorrelationBox->setCurrentIndex(2);
        QCOMPARE(dialog.Summary->text(),
                 QStringLiteral("\u201cage\u201d takes 40 different values: polychoric "
                                "correlations are for ordinal items with at most 10 categories. "
                                "Leave it out, or choose Pearson correlations."));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(dialog.LeaveOutBtn->isVisible());
        QCOMPARE(dialog.LeaveOutBtn->text(),
                 QStringLiteral("Leave Out the 2 Background Variables"));
        QCOMPARE(dialog.LeaveOutBtn->accessibleName(), dialog.LeaveOutBtn->text());
        // However small the user makes it, the labels stay below the list.
        dialog.resize(360, 200);
        QCoreApplication::processEvents();
        QVERIFY(dialog.Variables->geometry().bottom() < dialog.Advice->geometry().top());
        QVERIFY(dialog.Advice->geometry().bottom() < dialog.LeaveOutBtn->geometry().top());
        QVERIFY(dialog.LeaveOutBtn->geometry().bottom() < dialog.Summary->geometry().top());
        dialog.LeaveOutBtn->click();
        QCOMPARE(dialog.Chosen(), (std::vector<std::string>{"q1", "q2", "q3"}));
        QVERIFY(!dialog.LeaveOutBtn->isVisible());
        QVERIFY(dialog.Summary->text().startsWith(QStringLiteral("N = 40, p = 3")));
        QVERIFY(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->isEnabled());
    }

    // A test battery with its pupils' ID (with gaps), sex, age in years and months, school and
    // grade, as lavaan's HolzingerSwineford1939 has them: the advice names the five background
    // variables and why, and its button keeps the nine tests, not the other way round.
    void variablesDialogKeepsTheTestsBesideBackgroundVariables() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("HolzingerSwineford1939.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QByteArray text = "id,sex,ageyr,agemo,school,grade,x1,x2,x3,x4,x5,x6,x7,x8,x9\n";
        for (int i = 0; i < 301; ++i) {
            text += QByteArray::number(i + 1 + i / 6) + ',' + QByteArray::number(1 + (i * 7) % 2) +
                    ',' + QByteArray::number(11 + (i * 5) % 6) + ',' +
                    QByteArray::number((i * 7) % 12) + ',' +
                    (i < 156 ? "Pasteur," : "Grant-White,") +
                    (i == 200 ? QByteArray() : QByteArray::number(7 + (i / 3) % 2));
            for (int k = 1; k <= 9; ++k)
                text +=
                    ',' + QByteArray::number(1.0 / 6 + ((i * (k + 3) + k * k) % 41) / 6.0, 'f', 3);
            text += '\n';
        }
        file.write(text);
        file.close();
        windows::DataVariablesDialog dialog(path,
                                            data::ReadColumnsFromFile(path.toStdString(), {}));
        QCOMPARE(dialog.Advice->text(),
                 QStringLiteral(
                     "9 of 14 variables look like continuous scores; the other 5 look like "
                     "background variables (\u201cid\u201d: a different value on every row; "
                     "\u201csex\u201d, \u201cageyr\u201d, \u201cagemo\u201d, \u201cgrade\u201d: "
                     "their names say they describe the subject): leave them out to analyse the "
                     "scores alone."));
        QCOMPARE(dialog.LeftOut->text(), QStringLiteral("Left out, as they hold text: school."));
        QVERIFY(dialog.Summary->text().startsWith(QStringLiteral("N = 300, p = 14")));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.LeaveOutBtn->text(),
                 QStringLiteral("Leave Out the 5 Background Variables"));
        dialog.LeaveOutBtn->click();
        QCOMPARE(dialog.Chosen(),
                 (std::vector<std::string>{"x1", "x2", "x3", "x4", "x5", "x6", "x7", "x8", "x9"}));
        // The tests alone: nothing more to advise.
        QVERIFY(!dialog.Advice->isVisible());
        QVERIFY(!dialog.LeaveOutBtn->isVisible());
        QVERIFY(dialog.Summary->text().startsWith(QStringLiteral("N = 301, p = 9")));
    }

    // Common factor analysis with the data behind the inputs: the observed eigenvalues become the
    // reduced matrix's (R: eigen() of the correlation matrix with squared multiple correlations on
    // its diagonal), so the random ones are compared like with like and not every one is kept.
    void factorAnalysisFromDataUsesTheReducedMatrix() {
        QCOMPARE(windows::FillMainWindowFromData(Fixture("survey.csv"), {}), QString());
        windows::RetentionWnd* retention = windows::RetentionWnd::instance();
        windows::ShowWindow(retention);
        retention->Simulation->SourceBox->setCurrentIndex(2); // permute
        retention->Simulation->AnalysisBox->setCurrentIndex(1);
        retention->Simulation->ReplicationsBox->setValue(200);
        retention->MethodBox->setCurrentIndex(0);
        retention->Recompute();
        QTRY_VERIFY_WITH_TIMEOUT(retention->SavePlotBtn->isEnabled(), 20000);
        const engine::RetentionAnalysis& analysis = retention->Analysis();
        // All six, the last four negative: counted, without interval (a dash) or status.
        QCOMPARE(analysis.Components.size(), std::size_t{6});
        QVERIFY(std::abs(analysis.Components[0].Interval.Eigenvalue - 1.606093718863560) < 1e-12);
        QVERIFY(std::abs(analysis.Components[1].Interval.Eigenvalue - 1.234567189504437) < 1e-12);
        QVERIFY(std::abs(analysis.Components[5].Interval.Eigenvalue + 0.220933212204001) < 1e-12);
        QCOMPARE(retention->Table->model()->index(2, 2).data().toString(),
                 QStringLiteral("\u2014"));
        QVERIFY2(retention->SummaryText->text().startsWith(
                     QStringLiteral("The interval rule retains 2 factors; parallel analysis "
                                    "alone retains 2 factors.")),
                 qPrintable(retention->SummaryText->text()));
        QCOMPARE(retention->Table->model()->headerData(0, Qt::Horizontal).toString(),
                 QStringLiteral("Factor"));
        QVERIFY(!retention->Plot->Data().ReferenceLine);
        QCOMPARE(retention->Plot->Data().IntervalCaption,
                 QStringLiteral("95% asymptotic interval (approximate)"));
        // The field keeps the full matrix's eigenvalues, which its box now says.
        QCOMPARE(retention->ObservedGroup->title(),
                 QStringLiteral("Observed eigenvalues of the full matrix"));
        retention->Simulation->AnalysisBox->setCurrentIndex(0);
        retention->Recompute();
        QTRY_COMPARE(retention->ObservedGroup->title(), QStringLiteral("Observed eigenvalues"));
        retention->Simulation->SourceBox->setCurrentIndex(0);
        retention->close();
    }

    // Newest first, each file once, at most five; the submenu lists them by name.
    // Data opened from the retention window fill the main window, which comes forward while it
    // calculates; the retention window then goes back in front, where the user's next click
    // belongs.
    void theWindowThatOpensTheDataStaysInFront() {
        windows::RetentionWnd* retention = windows::RetentionWnd::instance();
        windows::ShowWindow(retention);
        QVERIFY(QTest::qWaitForWindowActive(retention));
        prompts.openPath = Fixture("survey_matrix.csv");
        prompts.number = 197;
        retention->OpenMatrixMenuItem()->trigger();
        QCOMPARE(window->NVarsFld->text(), QStringLiteral("197"));
        QTest::qWait(100); // activation is asynchronous
        QCOMPARE(QApplication::activeWindow(), retention);
        retention->close();
        // From the main window, the main window stays in front.
        QVERIFY(testing::ActiveMainWindow() != nullptr);
        window->OpenMatrixMenuItem()->trigger();
        QTest::qWait(100);
        QCOMPARE(QApplication::activeWindow(), window);
    }

    // Data read for full-information ML: the retention window offers neither permutations nor
    // bootstrap intervals, runs the rest on the EM estimate's matrix and says so in the methods.
    void theRetentionWindowRunsOnTheEmEstimate() {
        data::DataOptions options;
        options.Missing = data::MissingData::FullInformation;
        QCOMPARE(windows::FillMainWindowFromData(Fixture("missing_at_random.csv"), options),
                 QString());
        QCOMPARE(window->NVarsFld->text(), QStringLiteral("300"));
        windows::RetentionWnd* retention = windows::RetentionWnd::instance();
        windows::ShowWindow(retention);
        retention->Simulation->SourceBox->setCurrentIndex(0);
        retention->Simulation->AnalysisBox->setCurrentIndex(0);
        retention->Recompute();
        QCOMPARE(retention->windowTitle(),
                 QStringLiteral("Retention \u2014 missing_at_random.csv (N = 300, p = 9)"));
        QCOMPARE(retention->Simulation->SourceBox->count(), 2);
        QCOMPARE(
            retention->MethodBox->findData(static_cast<int>(engine::IntervalMethod::Bootstrap)),
            -1);
        QTRY_VERIFY_WITH_TIMEOUT(retention->SavePlotBtn->isEnabled(), 20000);
        // The command line's eigenvalues (tarvodex-cli --data missing_at_random.csv --missing
        // fiml --format csv).
        QCOMPARE(retention->Analysis().Components[0].Interval.Eigenvalue, 2.6899288442935156);
        QCOMPARE(retention->Analysis().Components[8].Interval.Eigenvalue, 0.3569446796813363);
        QGuiApplication::clipboard()->clear();
        QTRY_VERIFY_WITH_TIMEOUT(retention->CopyMethodsBtn->isEnabled(), 20000);
        retention->CopyMethodsBtn->click();
        const QString methods = QGuiApplication::clipboard()->text();
        QVERIFY2(methods.contains(QStringLiteral(
                     "(N = 300 rows with any value, with full-information maximum likelihood; "
                     "178 of 300 rows have missing values, 11.3% of the values). The means and "
                     "covariances were estimated by maximum likelihood from every row with a "
                     "value, missing values included, by the EM algorithm (Dempster, Laird & "
                     "Rubin, 1977; converged in 28 iterations)")),
                 qPrintable(methods));
        QVERIFY(methods.contains(QStringLiteral("\nEnders, C. K. (2010). Applied missing data "
                                                "analysis. New York: Guilford Press.\n")));
        retention->close();
    }

    // A file opened again starts from what was chosen for it: correlation and missing values in
    // the dialog, the analysis and random source in the retention window, so that clicking OK
    // gives what was analysed before and the first run is the one wanted.
    void aFileOpenedAgainKeepsItsChoices() {
        const QString path = Fixture("ordinal.csv");
        {
            windows::DataVariablesDialog first(path,
                                               data::ReadColumnsFromFile(path.toStdString(), {}));
            QCOMPARE(first.Correlation(), analysis::Correlation::Pearson);
            first.CorrelationBox->setCurrentIndex(2);
            first.MissingBox->setCurrentIndex(1);
            // The retention window's choices, made before its first run.
            first.AnalysisBox->setCurrentIndex(1);
            first.RandomSourceBox->setCurrentIndex(1);
            first.accept();
        }
        windows::DataVariablesDialog again(path, data::ReadColumnsFromFile(path.toStdString(), {}));
        QCOMPARE(again.Correlation(), analysis::Correlation::Polychoric);
        QCOMPARE(again.MissingBox->currentIndex(), 1);
        QCOMPARE(again.AnalysisBox->currentText(), QStringLiteral("Common factor"));
        QCOMPARE(again.RandomSourceBox->currentText(),
                 QStringLiteral("Permuted data (complete rows only)"));

        windows::RetentionWnd* retention = windows::RetentionWnd::instance();
        windows::ShowWindow(retention);
        QCOMPARE(windows::FillMainWindowFromData(path, {}), QString());
        QCOMPARE(retention->Simulation->AnalysisBox->currentIndex(), 1);
        QCOMPARE(retention->Simulation->SourceBox->currentIndex(),
                 int{windows::SimulationPanel::PermuteSource});
        QTRY_VERIFY_WITH_TIMEOUT(retention->SavePlotBtn->isEnabled(), 20000);
        QVERIFY(retention->RandomMessage->text().contains(QStringLiteral("permutations")));
        QCOMPARE(windows::FillMainWindowFromData(Fixture("survey.csv"), {}), QString());
        retention->Simulation->AnalysisBox->setCurrentIndex(0);
        retention->Recompute();
        QTRY_VERIFY_WITH_TIMEOUT(retention->SavePlotBtn->isEnabled(), 20000);
        QCOMPARE(windows::FillMainWindowFromData(path, {}), QString());
        retention->Recompute();
        QCOMPARE(retention->Simulation->AnalysisBox->currentIndex(), 1);
        QCOMPARE(windows::FillMainWindowFromData(Fixture("survey.csv"), {}), QString());
        retention->Recompute();
        QCOMPARE(retention->Simulation->AnalysisBox->currentIndex(), 0);
        retention->close();
    }

    void recentFilesKeepTheLastFive() {
        for (int i = 1; i <= 6; ++i)
            windows::RememberDataFile(QStringLiteral("/data/file%1.csv").arg(i));
        windows::RememberDataFile(QStringLiteral("/data/file4.csv"));
        QCOMPARE(windows::RecentDataFiles(),
                 (QStringList{"/data/file4.csv", "/data/file6.csv", "/data/file5.csv",
                              "/data/file3.csv", "/data/file2.csv"}));
        QMenu* recent = window->OpenRecentDataMenuItem()->menu();
        QVERIFY(recent != nullptr);
        emit recent->aboutToShow();
        QCOMPARE(recent->actions().size(), 5);
        QCOMPARE(recent->actions().first()->text(), QStringLiteral("file4.csv"));
    }
};

TARVODEX_GUI_TEST_MAIN(OpenDataTest)
#include "open_data_test.moc"
