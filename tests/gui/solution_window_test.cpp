// SPDX-License-Identifier: GPL-3.0-or-later
// The Factor Solution window on the survey fixture: the recommended number of factors taken up,
// the loadings sorted by scale with those below the cut faint, the summary, the exports, a change
// of rotation, bootstrap intervals (those of tarvodex-cli fit --bootstrap 200) and their Cancel,
// the test against one factor more, a χ² too large for the noncentral χ² series, the factor scores
// saved, the full-information fit of data with missing values, WLSMV on ordinal items and their
// empirical Bayes modal scores, how missing values were handled, the lavaan model, and the
// window without data: where the command line writes the same, as it writes it.
#include "analysis/prepared_data.h"
#include "data/data_set.h"
#include "support/gui_test_main.h"
#include "support/recording_prompts.h"
#include "tests/failing_disk.h"
#include "windows/control_wnd.h"
#include "windows/last_calculation.h"
#include "windows/open_data.h"
#include "windows/retention_wnd.h"
#include "windows/solution_bootstrap_panel.h"
#include "windows/solution_wnd.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace tarvodex;

namespace {

std::shared_ptr<const windows::LoadedData> Survey() {
    auto data = std::make_shared<windows::LoadedData>();
    data->Path = QStringLiteral(TARVODEX_FIXTURES_DIR "/data/survey.csv");
    data->Prepared = std::make_shared<const analysis::PreparedData>(
        analysis::PrepareData(data::ReadDataFile(TARVODEX_FIXTURES_DIR "/data/survey.csv", {}),
                              analysis::Correlation::Pearson));
    data->Subjects = QStringLiteral("197");
    return data;
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString Fixture(const char* name) {
    return QStringLiteral(TARVODEX_FIXTURES_DIR "/data/") + QLatin1String(name);
}

// Three blocks of ten variables correlated .95 within and 0 between, given as a matrix with the
// largest N the window takes: one factor leaves a χ² of about 4.9e9.
std::shared_ptr<const windows::LoadedData> ThreeBlocksOfAHundredMillion() {
    constexpr std::size_t p = 30;
    std::vector<std::string> names;
    std::vector<double> matrix(p * p);
    for (std::size_t i = 0; i < p; ++i) {
        names.push_back("v" + std::to_string(i + 1));
        for (std::size_t j = 0; j < p; ++j)
            matrix[i * p + j] = i == j ? 1.0 : i / 10 == j / 10 ? 0.95 : 0.0;
    }
    auto data = std::make_shared<windows::LoadedData>();
    data->Path = QStringLiteral("blocks.csv");
    data->Prepared = std::make_shared<const analysis::PreparedData>(
        analysis::PrepareMatrix(std::move(names), std::move(matrix), 100'000'000));
    data->Subjects = QStringLiteral("100000000");
    return data;
}

// The fixture with values missing at random, read for full-information ML.
std::shared_ptr<const windows::LoadedData> MissingAtRandomFullInformation() {
    auto data = std::make_shared<windows::LoadedData>();
    data->Path = QStringLiteral(TARVODEX_FIXTURES_DIR "/data/missing_at_random.csv");
    data::DataOptions options;
    options.Missing = data::MissingData::FullInformation;
    data->Prepared = std::make_shared<const analysis::PreparedData>(analysis::PrepareData(
        data::ReadDataFile(TARVODEX_FIXTURES_DIR "/data/missing_at_random.csv", options),
        analysis::Correlation::Pearson));
    data->Subjects = QStringLiteral("300");
    return data;
}

// The fixture `name` read as tarvodex-cli fit reads it.
std::shared_ptr<const tarvodex::windows::LoadedData>
Read(const char* name, analysis::Correlation correlation,
     data::MissingData missing = data::MissingData::Listwise,
     std::vector<std::string> columns = {}) {
    auto data = std::make_shared<tarvodex::windows::LoadedData>();
    data->Path = Fixture(name);
    data::DataOptions options;
    options.Missing = missing;
    options.Columns = std::move(columns);
    data->Prepared = std::make_shared<const analysis::PreparedData>(
        analysis::PrepareData(data::ReadDataFile(data->Path.toStdString(), options), correlation));
    data->Subjects = QString::number(data->Prepared->Data.Rows);
    return data;
}

// A file of a golden case of tests/cli: what tarvodex-cli wrote.
QByteArray Golden(const char* file) {
    return ReadAll(QStringLiteral(TARVODEX_FIXTURES_DIR "/../cli/golden/") + QLatin1String(file));
}

// The golden case's note on standard error number `line` (0-based), without its "Note: ".
QString GoldenNote(const char* file, int line) {
    const QByteArray note = Golden(file).split('\n').value(line);
    return note.startsWith("Note: ") ? QString::fromUtf8(note.mid(6)) : QString();
}

// QTableWidget::item() gives null for a cell without an item or outside the table. Returning an
// empty string there makes a missing cell fail its comparison with a readable message instead of
// crashing the run.
QString Cell(const QTableWidget* table, int row, int column) {
    return table->item(row, column) ? table->item(row, column)->text() : QString();
}

} // namespace

class SolutionWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        window = windows::SolutionWnd::instance();
        window->RotationBox->setCurrentIndex(0);
        window->MethodBox->setCurrentIndex(0);
        window->CutBox->setValue(0.30); // the window keeps its last cut: a case may change it
        window->SetData(Survey(), 2);
    }
    void cleanup() {
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void showsTheSortedLoadingsOfTheRecommendedNumber() {
        QCOMPARE(window->FactorsBox->value(), 2);
        QCOMPARE(window->windowTitle(),
                 QStringLiteral("Factor Solution \u2014 survey.csv (N = 197, p = 6)"));
        const QTableWidget* table = window->LoadingsTable;
        QCOMPARE(table->rowCount(), 6);
        QStringList headers;
        for (int c = 0; c < table->columnCount(); ++c)
            headers << table->horizontalHeaderItem(c)->text();
        QCOMPARE(headers,
                 (QStringList{"Item", "F1", "F2", "h\u00b2", "u\u00b2", "Complexity", "Scale"}));
        QCOMPARE((QStringList{Cell(table, 0, 0), Cell(table, 0, 1), Cell(table, 0, 2),
                              Cell(table, 0, 3), Cell(table, 0, 6)}),
                 (QStringList{"Item 2", "0.79", "0.02", "0.63", "F1"}));
        QCOMPARE(Cell(table, 3, 0), QStringLiteral("Item 4"));
        QCOMPARE(Cell(table, 3, 6), QStringLiteral("F2"));
        // Below the cut: faint, and said to a screen reader.
        QCOMPARE(table->item(0, 2)->data(Qt::AccessibleDescriptionRole).toString(),
                 QStringLiteral("below the cut"));
        QVERIFY(!table->item(0, 1)->data(Qt::AccessibleDescriptionRole).isValid());
        QCOMPARE(table->item(0, 2)->foreground().color(),
                 window->palette().color(QPalette::Disabled, QPalette::Text));
        QCOMPARE(window->SummaryText->text(),
                 QStringLiteral("2 factors, the number the Retention window recommends for "
                                "survey.csv. Maximum likelihood factor analysis of the Pearson "
                                "correlations "
                                "(N = 197) with 2 factors, rotated by oblimin from 50 starts (1 "
                                "minimum, the best reached by 50); chi-square(4) = 1.15, p = "
                                ".886; RMSEA = 0.000, 90% CI [0.000, 0.051]; TLI = 1.037; CFI = "
                                "1.000; SRMR = 0.009; BIC = -19.98.\n2 against 3 factors: "
                                "chi-square difference(4) = 1.12, p = .891 (3 factors: "
                                "chi-square(0) = 0.03, 1 Heywood case)."));
        // Raw alpha with Feldt's interval; each item's alpha if deleted and corrected
        // item-total correlation in the tip.
        QCOMPARE(window->ReliabilityText->text(),
                 QStringLiteral("Reliability (standardised alpha; raw alpha from the items' "
                                "covariances; 95% intervals: Feldt's for alpha)\n"
                                "F1: 3 items, alpha = 0.79, raw alpha = 0.79 [0.73, 0.83], omega = "
                                "0.79\n"
                                "F2: 3 items, alpha = 0.74, raw alpha = 0.74 [0.66, 0.79], omega = "
                                "0.75\n"
                                "All items: omega total = 0.78, omega hierarchical = 0.15"));
        QCOMPARE(window->ReliabilityText->toolTip().section(u'\n', 0, 0),
                 QStringLiteral("Item 1: alpha if deleted = 0.74, raw = 0.74; corrected "
                                "item-total r = 0.60"));
        QCOMPARE(Cell(window->CorrelationsTable, 1, 0), QStringLiteral("0.11"));
    }

    void exportsTheTableAndTheMethodsText() {
        window->CopyTsvBtn->click();
        const QString tsv = QGuiApplication::clipboard()->text();
        QCOMPARE(tsv.section(u'\n', 0, 1),
                 QStringLiteral("item\tF1\tF2\th2\tu2\tcomplexity\tscale\n"
                                "Item 2\t0.792\t0.018\t0.631\t0.369\t1.00\tF1"));
        // After the loadings, the factor correlations and the fit, a measure a row, then the
        // reliability: a row per scale, then a row per item.
        QCOMPARE(tsv.section(u'\n', 7),
                 QStringLiteral("\nfactor correlations\tF1\tF2\n"
                                "F1\t1.000\t0.106\n"
                                "F2\t0.106\t1.000\n"
                                "\nfit\tvalue\n"
                                "chi-square\t1.15\ndf\t4\np\t0.886\nRMSEA\t0.000\n"
                                "RMSEA 90% CI lower\t0.000\nRMSEA 90% CI upper\t0.051\n"
                                "TLI\t1.037\nCFI\t1.000\nSRMR\t0.009\nBIC\t-19.98\n"
                                "\n"
                                "scale\titems\tstandardised alpha\traw alpha\talpha lower\talpha "
                                "upper\tomega\tomega lower\tomega upper\n"
                                "F1\t3\t0.787\t0.785\t0.728\t0.833\t0.790\t\t\n"
                                "F2\t3\t0.736\t0.735\t0.664\t0.793\t0.746\t\t\n"
                                "all items\t6\t\t\t\t\t0.784\t\t\n"
                                "omega hierarchical\t6\t\t\t\t\t0.151\t\t\n"
                                "\n"
                                "item\tscale\tstandardised alpha if deleted\traw alpha if "
                                "deleted\tcorrected item-total r\n"
                                "Item 1\tF1\t0.744\t0.744\t0.595\n"
                                "Item 2\tF1\t0.677\t0.677\t0.658\n"
                                "Item 3\tF1\t0.711\t0.709\t0.625\n"
                                "Item 4\tF2\t0.577\t0.576\t0.621\n"
                                "Item 5\tF2\t0.678\t0.678\t0.534\n"
                                "Item 6\tF2\t0.691\t0.691\t0.525\n"));
        // The CSV is the same text, comma-separated, offered beside the data.
        const QTemporaryDir folder;
        prompts.savePath = folder.filePath(QStringLiteral("solution"));
        window->SaveCsvBtn->click();
        QCOMPARE(prompts.suggestedSavePath,
                 QStringLiteral(TARVODEX_FIXTURES_DIR "/data/survey_solution_2_factors.csv"));
        QFile saved(prompts.savePath + QStringLiteral(".csv"));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(saved.readAll()), QString(tsv).replace(u'\t', u','));
        prompts.savePath.clear();
        window->CopyPaperBtn->click();
        const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
        QVERIFY(mime->hasHtml());
        QVERIFY(mime->html().startsWith(QStringLiteral("<table border=\"1\"")));
        QVERIFY(mime->html().contains(QStringLiteral(
            "<tr><td>Item 2</td><td align=\"right\">.79</td><td align=\"right\"></td>")));
        // The scales' reliability under the loadings: raw alpha with Feldt's interval.
        QVERIFY2(mime->html().contains(QStringLiteral(
                     "<tr><td>F1</td><td align=\"right\">3</td><td align=\"right\">.79</td><td "
                     "align=\"right\">.79 [.73, .83]</td><td align=\"right\">.79</td></tr>")),
                 qPrintable(mime->html()));
        QVERIFY(mime->html().contains(
            QStringLiteral("<p>&omega; total = .78, &omega; hierarchical = .15.</p>")));
        window->CopyMethodsBtn->click();
        QVERIFY(QGuiApplication::clipboard()->text().endsWith(
            QStringLiteral("Items were assigned to the factor of their largest loading (at "
                           "least .30); standardised and raw alpha (with Feldt's 95% interval for "
                           "raw alpha) and omega per scale: F1 alpha = .79, raw alpha = .79 "
                           "[.73, .83], omega = .79; F2 alpha = .74, raw alpha = .74 [.66, .79], "
                           "omega = .75.")));
    }

    // Saved whole or not at all: a full disk, or one that fills up part way, keeps the old file
    // and says why.
    void savesTheTableAsCsv() {
        testing::RecordingPrompts prompts;
        QTemporaryDir folder;
        prompts.savePath = folder.filePath(QStringLiteral("loadings"));
        window->SaveCsvBtn->click();
        QVERIFY(prompts.messages.isEmpty());
        const QString saved = folder.filePath(QStringLiteral("loadings.csv"));
        QVERIFY(ReadAll(saved).startsWith("item,F1,F2,h2,u2,complexity,scale\n"
                                          "Item 2,0.792,0.018,0.631,0.369,1.00,F1\n"));
#ifndef _WIN32
        prompts.savePath = folder.filePath(QStringLiteral("full.csv"));
        if (!testing::MakeFullDevice(prompts.savePath.toStdString()))
            QSKIP("This system has no full device.");
        window->SaveCsvBtn->click();
        QCOMPARE(prompts.messages,
                 QStringList{"Tarvodex could not save \u201cfull.csv\u201d. The disk is full."});
        prompts.messages.clear();
        QFile::remove(prompts.savePath);

        QFile old(saved);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("the old table") == 13);
        old.close();
        prompts.savePath = saved;
        {
            const testing::FileSizeLimit limit(100);
            QVERIFY(limit.Applied());
            window->SaveCsvBtn->click();
        }
        QCOMPARE(prompts.messages, QStringList{"Tarvodex could not save \u201cloadings.csv\u201d. "
                                               "The file is larger than the system allows."});
        QCOMPARE(ReadAll(saved), QByteArray("the old table"));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"loadings.csv"});
#endif
    }

    // The data's scores by the chosen method, a row for every row of the file (row 17 misses an
    // item), then what they are in a message and in the methods text; a full disk keeps the old
    // file.
    void savesTheFactorScores() {
        testing::RecordingPrompts prompts;
        QTemporaryDir folder;
        prompts.savePath = folder.filePath(QStringLiteral("scores"));
        QCOMPARE(window->SaveScoresBtn->accessibleName(),
                 QStringLiteral("Save Factor Scores\u2026"));
        window->ScoreMethodBox->setCurrentIndex(window->ScoreMethodBox->findData("tenberge"));
        window->SaveScoresBtn->click();
        QCOMPARE(
            prompts.suggestedSavePath,
            QStringLiteral(TARVODEX_FIXTURES_DIR "/data/survey_scores_tenberge_2_factors.csv"));
        const QByteArray saved = ReadAll(folder.filePath(QStringLiteral("scores.csv")));
        QVERIFY(saved.startsWith("ID,F1,F2,left out\n1,-0.565003,0.658927,\n"));
        QVERIFY(saved.contains("\n16,1.268111,0.184710,\n17,,,missing values\n18,"));
        QCOMPARE(saved.count('\n'), 201);
        QCOMPARE(prompts.messages,
                 QStringList{"Saved \u201cscores.csv\u201d. Factor scores by ten Berge, Krijnen, "
                             "Wansbeek and Shapiro's (1999) correlation-preserving method for "
                             "197 rows; 3 rows left out for missing values. They are the items' "
                             "values standardised with their means and standard deviations (n - "
                             "1). Correlation of the scores with the factors: F1 0.893, F2 0.879. "
                             "Correlations of the scores: F1-F2 0.106."});
        window->CopyMethodsBtn->click();
        QVERIFY(QGuiApplication::clipboard()->text().endsWith(QStringLiteral(
            " Factor scores were estimated by ten Berge, Krijnen, Wansbeek and Shapiro's (1999) "
            "correlation-preserving method; their correlations with the factors were .89 (F1) "
            "and .88 (F2).")));
#ifndef _WIN32
        prompts.messages.clear();
        prompts.savePath = folder.filePath(QStringLiteral("full.csv"));
        if (!testing::MakeFullDevice(prompts.savePath.toStdString()))
            QSKIP("This system has no full device.");
        window->SaveScoresBtn->click();
        QCOMPARE(prompts.messages,
                 QStringList{"Tarvodex could not save \u201cfull.csv\u201d. The disk is full."});
#endif
    }

    // Data read for full-information ML are fitted by it, to the command line's last bit
    // (tarvodex-cli fit --data missing_at_random.csv --missing fiml --factors 2 --format json);
    // minimum residual, factor scores and the bootstrap say why they do not apply.
    void fitsByFullInformationAsTheCommandLineDoes() {
        testing::RecordingPrompts prompts;
        window->SetData(MissingAtRandomFullInformation(), 2);
        QCOMPARE(window->windowTitle(),
                 QStringLiteral("Factor Solution — missing_at_random.csv (N = 300, p = 9)"));
        const analysis::SolutionReport* report = window->Report();
        QVERIFY(report != nullptr);
        QVERIFY(report->FullInformation);
        QCOMPARE(report->Rows, std::size_t{300});
        QCOMPARE(report->Solution.Fit.ChiSquare, 71.9324715227358);
        QCOMPARE(report->Solution.Fit.Rmsea, 0.09636596138035808);
        QCOMPARE(report->Solution.Fit.Srmr, 0.0618040034163877);
        QCOMPARE(report->Solution.Rotated.Pattern(3, 0), 0.841873320014979);
        QCOMPARE(report->Solution.Rotated.Pattern(3, 1), 0.015122398156826644);
        QCOMPARE(report->Solution.Rotated.FactorCorrelations(0, 1), 0.44394658479557486);
        QCOMPARE(window->SummaryText->text(),
                 QStringLiteral(
                     "2 factors, the number the Retention window recommends for "
                     "missing_at_random.csv. Full-information maximum likelihood factor analysis "
                     "(Arbuckle, 1996; Enders, 2010) of every row with a value (N = 300), missing "
                     "values included, tested against the means and covariances estimated by EM "
                     "(Dempster, Laird & Rubin, 1977; 28 iterations), with 2 factors, rotated by "
                     "oblimin from 50 starts (1 minimum, the best reached by 50); chi-square(19) "
                     "= 71.93, p < .001; RMSEA = 0.096, 90% CI [0.073, 0.121]; TLI = 0.726; CFI "
                     "= 0.856; SRMR = 0.062; BIC = -36.44."));
        QVERIFY(!window->Bootstrap->BootstrapBox->isEnabled());
        window->SaveScoresBtn->click();
        QCOMPARE(prompts.messages,
                 QStringList{"Factor scores are not computed from a full-information fit: its "
                             "rows with missing values would need scores of their own from the "
                             "items they have. Choose listwise deletion to save scores of the "
                             "complete rows."});
        window->MethodBox->setCurrentIndex(window->MethodBox->findData(QStringLiteral("minres")));
        QCOMPARE(window->Report(), nullptr);
        QVERIFY(window->SummaryText->text().startsWith(
            QStringLiteral("The full-information fit is maximum likelihood: choose Maximum "
                           "likelihood in Method, or reopen the data with listwise or pairwise "
                           "deletion for minimum residual.")));
    }

    void anOrthogonalRotationHasUncorrelatedFactors() {
        // Looked up by item data, so the order and wording of the entries do not matter. The
        // summary is read straight afterwards, so the new solution must be in place when
        // setCurrentIndex() returns.
        window->RotationBox->setCurrentIndex(
            window->RotationBox->findData(QStringLiteral("varimax")));
        QVERIFY(window->SummaryText->text().contains(
            QStringLiteral("rotated by varimax with Kaiser normalisation from 50 starts")));
        QCOMPARE(Cell(window->CorrelationsTable, 1, 0), QStringLiteral("0.00"));
    }

    // The intervals come from a run off the event thread; the cells, exports and methods text
    // then carry them, and a change of the cut shows them again without a new run.
    void showsBootstrapIntervalsOnceTheyAreComputed() {
        windows::SolutionBootstrapPanel* panel = window->Bootstrap;
        panel->ResamplesBox->setValue(200);
        QSignalSpy finished(panel, &windows::SolutionBootstrapPanel::Finished);
        panel->BootstrapBox->setChecked(true);
        QCOMPARE(Cell(window->LoadingsTable, 0, 1), QStringLiteral("0.79"));
        QVERIFY(finished.wait(60000));
        QCOMPARE(Cell(window->LoadingsTable, 0, 1), QStringLiteral("0.79 [0.70, 0.87]"));
        QCOMPARE(Cell(window->LoadingsTable, 4, 1), QStringLiteral("-0.12 [-0.22, -0.02]"));
        QCOMPARE(Cell(window->CorrelationsTable, 1, 0), QStringLiteral("0.11 [-0.07, 0.27]"));
        QCOMPARE(Cell(window->CorrelationsTable, 0, 0), QStringLiteral("1.00"));
        // The kind of the factor correlations' intervals said once, their coverage after it.
        QVERIFY2(window->SummaryText->text().contains(QStringLiteral(
                     "95% intervals came from 200 bootstrap resamples of the rows (seed 1), each "
                     "refitted and rotated from the full sample's solution and matched to it "
                     "(basic bootstrap intervals, the resamples reflected about the estimate, "
                     "which correct the rotation's underestimate of the factor correlations; "
                     "Davison & Hinkley, 1997). On data of known structure (3 or 4 factors "
                     "correlating .3 to .7, loadings .4 to .8) the factor correlations' intervals "
                     "held the population's value in 88 to 93% of data sets at N = 300 and 92 to "
                     "95% at N = 1,000, short of 95% where N is small.")),
                 qPrintable(window->SummaryText->text()));
        QCOMPARE(window->SummaryText->text().count(QStringLiteral("basic bootstrap")), 1);
        // The scales' raw alpha and omega get the same resamples' percentile intervals.
        QCOMPARE(window->ReliabilityText->text().section(u'\n', 0, 1),
                 QStringLiteral("Reliability (standardised alpha; raw alpha from the items' "
                                "covariances; 95% intervals: bootstrap percentile)\n"
                                "F1: 3 items, alpha = 0.79, raw alpha = 0.79 [0.74, 0.83], omega = "
                                "0.79 [0.74, 0.84]"));
        window->CopyTsvBtn->click();
        QCOMPARE(QGuiApplication::clipboard()->text().section(u'\n', 0, 1),
                 QStringLiteral("item\tF1\tF2\th2\tu2\tcomplexity\tscale\tF1 lower\tF1 "
                                "upper\tF2 lower\tF2 upper\n"
                                "Item 2\t0.792\t0.018\t0.631\t0.369\t1.00\tF1\t0.701\t0.871\t"
                                "-0.045\t0.086"));
        // The factor correlations' intervals beside them, none on the diagonal.
        QCOMPARE(QGuiApplication::clipboard()->text().section(u'\n', 8, 10),
                 QStringLiteral("factor correlations\tF1\tF2\tF1 lower\tF1 upper\tF2 lower\tF2 "
                                "upper\n"
                                "F1\t1.000\t0.106\t\t\t-0.070\t0.274\n"
                                "F2\t0.106\t1.000\t-0.070\t0.274\t\t"));
        window->CutBox->setValue(0.5);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(Cell(window->LoadingsTable, 0, 1), QStringLiteral("0.79 [0.70, 0.87]"));
        // At .50 the scales stay as they were and keep their intervals; at .70 the cut forms
        // other scales than the resamples kept: Feldt's interval again, and no new run.
        QVERIFY(window->ReliabilityText->text().contains(
            QStringLiteral("F2: 3 items, alpha = 0.74, raw alpha = 0.74 [0.66, 0.79], omega = "
                           "0.75 [0.68, 0.80]")));
        window->CutBox->setValue(0.7);
        QCOMPARE(finished.count(), 1);
        QVERIFY2(window->ReliabilityText->text().startsWith(QStringLiteral(
                     "Reliability (standardised alpha; raw alpha from the items' covariances; "
                     "95% intervals: Feldt's for alpha)\nF1: 2 items,")),
                 qPrintable(window->ReliabilityText->text()));
        window->CutBox->setValue(0.5);
        panel->BootstrapBox->setChecked(false);
        QCOMPARE(Cell(window->LoadingsTable, 0, 1), QStringLiteral("0.79"));
        panel->ResamplesBox->setValue(1000);
    }

    void cancellingTheBootstrapLeavesNoIntervalsAndUnticksTheBox() {
        windows::SolutionBootstrapPanel* panel = window->Bootstrap;
        panel->ResamplesBox->setValue(100000);
        panel->BootstrapBox->setChecked(true);
        QVERIFY(panel->Running());
        panel->CancelBtn->click();
        QVERIFY(!panel->Running());
        QVERIFY(!panel->BootstrapBox->isChecked());
        QCOMPARE(panel->ProgressLbl->text(),
                 QStringLiteral("Bootstrap cancelled; no intervals are shown."));
        QCOMPARE(Cell(window->LoadingsTable, 0, 1), QStringLiteral("0.79"));
        panel->ResamplesBox->setValue(1000);
    }

    // The RMSEA interval's noncentral χ² aborted the program on a χ² above about 4.3e9.
    void aHugeChiSquareGetsAFiniteRmseaInterval() {
        window->SetData(ThreeBlocksOfAHundredMillion(), 1);
        QVERIFY2(window->SummaryText->text().contains(QStringLiteral(
                     "chi-square(405) = 4941009243.87, p < .001; RMSEA = 0.349, 90% CI [0.349, "
                     "0.349]")),
                 qPrintable(window->SummaryText->text()));
    }

    // WLSMV on ordinal items: the robust fit in the summary, each loading's robust standard error
    // beside it; on Pearson correlations the fit is refused with the reason.
    void fitsOrdinalItemsByWlsmv() {
        auto data = std::make_shared<windows::LoadedData>();
        data->Path = Fixture("skewed4.csv");
        data->Prepared = std::make_shared<const analysis::PreparedData>(
            analysis::PrepareData(data::ReadDataFile(TARVODEX_FIXTURES_DIR "/data/skewed4.csv", {}),
                                  analysis::Correlation::Polychoric));
        data->Subjects = QStringLiteral("600");
        window->SetData(data, 2);
        window->MethodBox->setCurrentIndex(window->MethodBox->findData(QStringLiteral("wlsmv")));
        const QString summary = window->SummaryText->text();
        QVERIFY2(summary.contains(QStringLiteral(
                     "Diagonally weighted least squares (WLSMV) factor analysis of the polychoric "
                     "correlations (N = 600) with 2 factors")),
                 qPrintable(summary));
        QVERIFY2(summary.contains(QStringLiteral("scaled CFI = ")), qPrintable(summary));
        QCOMPARE(window->LoadingsTable->item(0, 1)->toolTip().left(23),
                 QStringLiteral("Robust standard error 0"));
        window->SetData(Survey(), 2);
        QCOMPARE(window->SummaryText->text(),
                 QStringLiteral("WLSMV and ULSMV fit ordinal items by their polychoric "
                                "correlations: choose polychoric correlations for the data, or "
                                "another fit."));
        QCOMPARE(window->LoadingsTable->rowCount(), 0);
    }

    // Empirical Bayes modal scores of a WLSMV or ULSMV fit, the file tarvodex-cli fit --scores F
    // --score-method ebm writes to the byte (rows with missing values marked as there), and its
    // note in the message; the methods text names them.
    void savesEbmScoresAsTheCommandLineDoes_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("fit");
        QTest::addColumn<int>("factors");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<QString>("note");
        // fit --data skewed4.csv --factors 2 --estimator wlsmv --rotate oblimin
        QTest::newRow("WLSMV") << "skewed4.csv"
                               << "wlsmv" << 2 << Golden("fit_wlsmv_skewed4_ebm_scores/output_file")
                               << GoldenNote("fit_wlsmv_skewed4_ebm_scores/stderr", 2);
        // fit --data ebm_skewed4_rows.csv --factors 1 --estimator ulsmv: four rows miss an item.
        QTest::newRow("ULSMV, rows left out")
            << "ebm_skewed4_rows.csv"
            << "ulsmv" << 1 << ReadAll(Fixture("ebm_skewed4_rows_ulsmv_scores.csv"))
            << QStringLiteral("Empirical Bayes modal factor scores for 56 rows; 4 rows left out "
                              "for missing values. Each is the mode of the factors' posterior "
                              "given the row's responses, under the solution's loadings, factor "
                              "correlations and the items' thresholds (as lavaan's "
                              "lavPredict(method = \"EBM\") gives them).");
    }
    void savesEbmScoresAsTheCommandLineDoes() {
        QFETCH(QString, file);
        QFETCH(QString, fit);
        QFETCH(int, factors);
        QFETCH(QByteArray, expected);
        QFETCH(QString, note);
        QVERIFY(!expected.isEmpty() && !note.isEmpty());
        testing::RecordingPrompts prompts;
        QTemporaryDir folder;
        prompts.savePath = folder.filePath(QStringLiteral("ebm"));
        window->MethodBox->setCurrentIndex(window->MethodBox->findData(fit));
        window->SetData(Read(file.toLatin1().constData(), analysis::Correlation::Polychoric),
                        static_cast<std::size_t>(factors));
        QVERIFY(window->Report() != nullptr);
        window->ScoreMethodBox->setCurrentIndex(window->ScoreMethodBox->findData("ebm"));
        QCOMPARE(window->ScoreMethodBox->currentText(), QStringLiteral("Empirical Bayes modal"));
        window->SaveScoresBtn->click();
        QCOMPARE(prompts.suggestedSavePath, Fixture("") + QFileInfo(file).completeBaseName() +
                                                QStringLiteral("_scores_ebm_%1_%2.csv")
                                                    .arg(factors)
                                                    .arg(factors == 1 ? "factor" : "factors"));
        QCOMPARE(ReadAll(folder.filePath(QStringLiteral("ebm.csv"))), expected);
        QCOMPARE(prompts.messages,
                 QStringList{QStringLiteral("Saved \u201cebm.csv\u201d. ") + note});
        window->CopyMethodsBtn->click();
        QVERIFY(QGuiApplication::clipboard()->text().endsWith(
            QStringLiteral(" Factor scores were estimated as the empirical Bayes modal estimates "
                           "of each respondent's factors (the mode of their posterior given the "
                           "ordinal responses under the fitted model).")));
        // Regression scores saved after them take their place in the methods text.
        window->ScoreMethodBox->setCurrentIndex(window->ScoreMethodBox->findData("regression"));
        window->SaveScoresBtn->click();
        window->CopyMethodsBtn->click();
        QVERIFY(QGuiApplication::clipboard()->text().contains(
            QStringLiteral(" Factor scores were estimated by regression (Thurstone, 1935)")));
        QVERIFY(!QGuiApplication::clipboard()->text().contains(QStringLiteral("Bayes")));
    }

    // Offered for WLSMV and ULSMV only; otherwise greyed with the reason the command line gives,
    // and a choice of it left for regression when the fit changes. A Heywood case has none.
    void offersEbmScoresForOrdinalFitsOnly() {
        testing::RecordingPrompts prompts;
        const QString why = QStringLiteral("Empirical Bayes modal scores score ordinal items by "
                                           "the thresholds and loadings of a WLSMV or ULSMV "
                                           "solution: choose WLSMV or ULSMV in Fit.");
        const int ebm = window->ScoreMethodBox->findData("ebm");
        const auto* model =
            qobject_cast<const QStandardItemModel*>(window->ScoreMethodBox->model());
        QVERIFY(!model->item(ebm)->isEnabled());
        QCOMPARE(model->item(ebm)->toolTip(), why);
        const QString forThem = QStringLiteral(
            "empirical Bayes modal scores, of a WLSMV or ULSMV fit, are each row's most likely "
            "factors given its responses. For them, choose WLSMV or ULSMV in Fit.");
        QVERIFY(window->ScoreMethodBox->toolTip().endsWith(forThem));
        // Chosen all the same (a script may): the same reason, and nothing saved.
        window->ScoreMethodBox->setCurrentIndex(ebm);
        window->SaveScoresBtn->click();
        QCOMPARE(prompts.messages, QStringList{why});
        QVERIFY(prompts.suggestedSavePath.isEmpty());

        window->MethodBox->setCurrentIndex(window->MethodBox->findData(QStringLiteral("ulsmv")));
        QVERIFY(model->item(ebm)->isEnabled());
        QVERIFY(model->item(ebm)->toolTip().isEmpty());
        QVERIFY(window->ScoreMethodBox->toolTip().endsWith(QStringLiteral("given its responses.")));
        window->ScoreMethodBox->setCurrentIndex(ebm);
        window->MethodBox->setCurrentIndex(window->MethodBox->findData(QStringLiteral("minres")));
        QCOMPARE(window->ScoreMethodBox->currentData().toString(), QStringLiteral("regression"));
        QVERIFY(!model->item(ebm)->isEnabled());

        // fit --data ebm_skewed4_rows.csv --factors 2 --estimator ulsmv --score-method ebm
        prompts.messages.clear();
        window->MethodBox->setCurrentIndex(window->MethodBox->findData(QStringLiteral("ulsmv")));
        window->SetData(Read("ebm_skewed4_rows.csv", analysis::Correlation::Polychoric), 2);
        window->ScoreMethodBox->setCurrentIndex(ebm);
        window->SaveScoresBtn->click();
        QCOMPARE(prompts.messages,
                 QStringList{"The factor scores could not be estimated: \"s10\" has no residual "
                             "variance left (a Heywood case)."});
        QVERIFY(prompts.suggestedSavePath.isEmpty());
    }

    // Above the summary, where rows had missing values, the command line's note on the rows read
    // and how their missing values were handled;
    // with pairwise deletion N says so, in the summary and the methods text; WLSMV refuses
    // pairwise deletion as the command line does.
    void saysHowMissingValuesWereHandledAsTheCommandLineDoes() {
        // init's survey.csv, listwise: fit --data survey.csv
        QCOMPARE(window->DataText->text(), GoldenNote("fit_lavaan_names_it_cannot_hold/stderr", 0));
        QVERIFY(window->DataText->text().contains(
            QStringLiteral("3 rows with missing values left out")));
        QVERIFY(
            window->SummaryText->text().contains(QStringLiteral("correlations (N = 197) with")));

        // fit --data survey.csv --missing pairwise --factors 2
        window->SetData(
            Read("survey.csv", analysis::Correlation::Pearson, data::MissingData::Pairwise), 2);
        QCOMPARE(window->DataText->text(), GoldenNote("fit_missing_pairwise/stderr", 0));
        const QString pairwise = QStringLiteral(
            "Pearson correlations (N = 197; pairwise deletion: the fewest rows two variables "
            "share) with 2 factors");
        QVERIFY2(window->SummaryText->text().contains(pairwise),
                 qPrintable(window->SummaryText->text()));
        QVERIFY(Golden("fit_missing_pairwise/stdout")
                    .startsWith("Maximum likelihood, 2 factors, oblimin rotation; N = 197 "
                                "(pairwise deletion: the fewest rows two variables share), "
                                "Pearson correlations\n"));
        window->CopyMethodsBtn->click();
        QVERIFY(QGuiApplication::clipboard()->text().contains(pairwise));

        // WLSMV on ordinal items with missing values: fit --data ability.csv --factors 4
        // --estimator wlsmv notes the rows left out.
        window->MethodBox->setCurrentIndex(window->MethodBox->findData(QStringLiteral("wlsmv")));
        window->SetData(Read("ability.csv", analysis::Correlation::Polychoric), 4);
        QCOMPARE(window->DataText->text(), GoldenNote("fit_wlsmv_ability_scores/stderr", 0));
        QCOMPARE(window->DataText->text(),
                 QStringLiteral("Data: 1,248 rows of 16 variables (comma-separated); 277 rows "
                                "with missing values left out."));
        QVERIFY(window->SummaryText->text().contains(
            QStringLiteral("tetrachoric correlations (N = 1,248) with 4 factors")));
        // Pairwise deletion is refused, as --estimator wlsmv --missing pairwise is.
        window->SetData(
            Read("ability.csv", analysis::Correlation::Polychoric, data::MissingData::Pairwise), 4);
        QCOMPARE(window->SummaryText->text(),
                 QStringLiteral("WLSMV and ULSMV need complete rows: choose listwise deletion."));
        QCOMPARE(window->DataText->text(),
                 QStringLiteral("Data: 1,396 rows of 16 variables (comma-separated); pairwise "
                                "deletion: N is the fewest rows two variables share; 277 rows "
                                "with missing values kept."));
        // Complete rows: the title's N says it all.
        window->SetData(Read("skewed4.csv", analysis::Correlation::Polychoric), 2);
        QVERIFY(window->DataText->text().isEmpty());
        QVERIFY(window->DataText->isHidden());
    }

    // The clipboard holds what tarvodex-cli fit --format lavaan prints, at the window's cut; a
    // name lavaan cannot hold gets the command line's message and leaves the clipboard alone.
    void copiesTheLavaanModelAsTheCommandLineDoes() {
        testing::RecordingPrompts prompts;
        QCOMPARE(window->CopyLavaanBtn->accessibleName(), QStringLiteral("Copy lavaan Model"));
        QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
        window->CopyLavaanBtn->click();
        QCOMPARE(prompts.messages,
                 QStringList{QString::fromUtf8(
                     Golden("fit_lavaan_names_it_cannot_hold/stderr").split('\n').value(1))});
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));

        // fit --data bfi500.csv --columns A1,…,O2 --factors 2 --format lavaan
        window->SetData(
            Read("bfi500.csv", analysis::Correlation::Pearson, data::MissingData::Listwise,
                 {"A1", "A2", "A3", "A4", "A5", "E1", "E2", "E3", "E4", "E5", "O1", "O2"}),
            2);
        window->CopyLavaanBtn->click();
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QString::fromUtf8(Golden("fit_lavaan_model/stdout")));
        // --cut 0.6
        window->CutBox->setValue(0.6);
        window->CopyLavaanBtn->click();
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("# 2 factors: each item on the factor of its largest absolute "
                                "loading, if .60 or more\n"
                                "F1 =~ E2 + E1\n"
                                "F2 =~ A3 + A2\n"
                                "# Left out, no loading of .60 or more: A1, A4, A5, E3, E4, E5, "
                                "O1, O2\n"));
        QCOMPARE(prompts.messages.size(), 1);
    }

    void withoutDataSaysWhereToGetThem() {
        // init() has already loaded the survey, so this also checks that a filled window is
        // emptied.
        window->SetData(nullptr, std::nullopt);
        QCOMPARE(window->SummaryText->text(),
                 QStringLiteral("No data yet. The solution needs the data's correlations: open a "
                                "data file with File > Open Data."));
        QCOMPARE(window->LoadingsTable->rowCount(), 0);
        QVERIFY(!window->CopyTsvBtn->isEnabled());
        QCOMPARE(window->windowTitle(), QStringLiteral("Factor Solution"));
    }

    // The window follows the data opened: a new file waits for its own recommended number, from
    // the retention window's run (a window built unseen for it), and is never fitted with the
    // last file's; a number chosen for a file comes back with it, and the retention window's
    // Factor Solution button gives the recommended number again. Last: it leaves data behind the
    // main window.
    void followsTheDataOpened() {
        QVERIFY(windows::RetentionWnd::existing() == nullptr);
        const QString waiting = QStringLiteral("Waiting for the number of factors the Retention "
                                               "window recommends for %1; or choose one in "
                                               "Factors.");
        QCOMPARE(windows::FillMainWindowFromData(Fixture("survey.csv"), {}), QString());
        QCOMPARE(window->SummaryText->text(), waiting.arg(QStringLiteral("survey.csv")));
        QCOMPARE(window->FactorsBox->text(), QStringLiteral("\u2013"));
        QCOMPARE(window->LoadingsTable->rowCount(), 0);
        QVERIFY(!window->CopyTsvBtn->isEnabled());
        windows::RetentionWnd* retention = windows::RetentionWnd::existing();
        QVERIFY(retention != nullptr && !retention->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(window->FactorsBox->value(), 2, 20000);
        QVERIFY(window->SummaryText->text().startsWith(
            QStringLiteral("2 factors, the number the Retention window recommends for "
                           "survey.csv. Maximum likelihood factor analysis of the Pearson "
                           "correlations (N = 197) with 2 factors")));

        // Another file: no fit with the survey's 2 while its own number is being computed.
        QCOMPARE(windows::FillMainWindowFromData(Fixture("binary_smoothed.csv"), {}), QString());
        QCOMPARE(window->SummaryText->text(), waiting.arg(QStringLiteral("binary_smoothed.csv")));
        QCOMPARE(window->FactorsBox->text(), QStringLiteral("\u2013"));
        QCOMPARE(window->LoadingsTable->rowCount(), 0);
        QCOMPARE(window->windowTitle(),
                 QStringLiteral("Factor Solution \u2014 binary_smoothed.csv (N = 250, p = 18)"));
        QTRY_COMPARE_WITH_TIMEOUT(window->FactorsBox->value(), 3, 20000);
        QVERIFY2(window->SummaryText->text().startsWith(QStringLiteral(
                     "3 factors, the number the Retention window recommends for "
                     "binary_smoothed.csv. Maximum likelihood factor analysis of the Pearson "
                     "correlations (N = 250) with 3 factors")),
                 qPrintable(window->SummaryText->text()));
        QCOMPARE(window->LoadingsTable->rowCount(), 18);

        // A number chosen: said with the recommended one; its one-item scale in the singular.
        window->FactorsBox->setValue(4);
        const QString chosen = QStringLiteral("4 factors, the number you chose for "
                                              "binary_smoothed.csv (the Retention window "
                                              "recommends 3). Maximum likelihood");
        QVERIFY(window->SummaryText->text().startsWith(chosen));
        QVERIFY2(window->ReliabilityText->text().contains(
                     QStringLiteral("\nF4: 1 item, alpha = -, omega = 0.73\n")),
                 qPrintable(window->ReliabilityText->text()));

        // The survey again takes its recommended number; the binary items again their chosen
        // one at once, and the recommended one joins the summary when the run has it.
        QCOMPARE(windows::FillMainWindowFromData(Fixture("survey.csv"), {}), QString());
        QTRY_COMPARE_WITH_TIMEOUT(window->FactorsBox->value(), 2, 20000);
        QCOMPARE(windows::FillMainWindowFromData(Fixture("binary_smoothed.csv"), {}), QString());
        QCOMPARE(window->FactorsBox->value(), 4);
        QVERIFY2(window->SummaryText->text().startsWith(
                     QStringLiteral("4 factors, the number you chose for binary_smoothed.csv. "
                                    "Maximum likelihood")),
                 qPrintable(window->SummaryText->text()));
        QTRY_VERIFY_WITH_TIMEOUT(window->SummaryText->text().startsWith(chosen), 20000);
        QCOMPARE(window->FactorsBox->value(), 4);

        // The retention window's button: the recommended number, the choice set aside.
        QCOMPARE(retention->SolutionBtn->accessibleName(), QStringLiteral("Factor Solution\u2026"));
        QVERIFY(retention->SolutionBtn->isEnabled());
        retention->SolutionBtn->click();
        QCOMPARE(window->FactorsBox->value(), 3);
        QVERIFY(window->SummaryText->text().startsWith(QStringLiteral(
            "3 factors, the number the Retention window recommends for binary_smoothed.csv.")));
        QVERIFY(window->isVisible());
        // On the screen (the window shrank to it), with every factor correlation in view.
        QVERIFY(window->screen()->availableGeometry().contains(window->frameGeometry()));
        const QTableWidget* correlations = window->CorrelationsTable;
        QCOMPARE(correlations->rowCount(), 3);
        QVERIFY(correlations->rowViewportPosition(2) + correlations->rowHeight(2) <=
                correlations->viewport()->height());
        // The 18 items' every row too: the screen has room for them.
        const QTableWidget* loadings = window->LoadingsTable;
        QVERIFY(loadings->rowViewportPosition(17) + loadings->rowHeight(17) <=
                loadings->viewport()->height());
        retention->close();
    }

private:
    testing::RecordingPrompts prompts;
    windows::SolutionWnd* window = nullptr;
};

TARVODEX_GUI_TEST_MAIN(SolutionWindowTest)
#include "solution_window_test.moc"
