// SPDX-License-Identifier: GPL-3.0-or-later
// The Factor Solution window's exports: the solution as TSV or CSV, the table for a paper, the
// methods text, the structure as lavaan model syntax and the data's factor scores.
#include "analysis/factor_scores_export.h"
#include "analysis/lavaan_model.h"
#include "plot/whole_file_saving.h"
#include "windows/last_calculation.h"
#include "windows/named.h"
#include "windows/prompts.h"
#include "windows/qt_text.h"
#include "windows/solution_wnd.h"
#include "windows/status_controls.h"

#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QStandardItemModel>

namespace tarvodex::windows {

namespace {

// The score method's name in the list for empirical Bayes modal scores, which have no weights.
const QString kEbm = QStringLiteral("ebm");

// Why the list offers no empirical Bayes modal scores, as tarvodex-cli fit refuses them.
const QString kEbmNeedsOrdinalFit =
    QStringLiteral("Empirical Bayes modal scores score ordinal items by the thresholds and "
                   "loadings of a WLSMV or ULSMV solution: choose WLSMV or ULSMV in Fit.");

// Shown as it stands while the fit is ordinal; OfferScoreMethods appends a sentence to it
// otherwise, so the text has to end as a complete sentence.
const QString kScoreMethodsTip = QStringLiteral(
    "Regression (Thurstone) scores correlate best with the factors; Bartlett's are unbiased; "
    "ten Berge's keep the factors' correlations; empirical Bayes modal scores, of a WLSMV or "
    "ULSMV fit, are each row's most likely factors given its responses.");

} // namespace

// Without a solution the clipboard keeps what it held. The text comes from the same writer as
// SaveCsv, with a tab in place of the comma.
void SolutionWnd::CopyTsv() {
    if (report_)
        QGuiApplication::clipboard()->setText(
            ToQString(analysis::SolutionDelimited(*report_, '\t')));
}

// The check for a report comes first because SuggestedFileName reads report_ without testing it.
void SolutionWnd::SaveCsv() {
    if (!report_)
        return;
    QString filter;
    QString path =
        Prompts().ChooseSaveFile(QStringLiteral("Save Solution as CSV"),
                                 QStringLiteral("CSV files (*.csv)"), filter, SuggestedFileName());
    // An empty path means no file was chosen, so nothing is written and no message appears.
    if (path.isEmpty())
        return;
    // A name typed without a suffix gets one: "results" becomes "results.csv", while "results.txt"
    // is kept as typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".csv");
    // Written whole or not at all: an existing file is replaced only once the new one is complete.
    const std::string text = analysis::SolutionDelimited(*report_, ',');
    // SaveWholeFile answers with the reason for a failure, so an empty string means the file was
    // saved. Success is silent here, unlike in SaveFactorScores.
    if (const QString reason = plot::SaveWholeFile(path, text); !reason.isEmpty())
        Prompts().ShowMessage(QStringLiteral("Tarvodex could not save \u201c%1\u201d. %2")
                                  .arg(QFileInfo(path).fileName(), reason));
}

void SolutionWnd::CopyForPaper() {
    if (!report_)
        return;
    // One QMimeData carries both forms, so a word processor can take the HTML table and a plain
    // text editor the tab-separated values. Two separate clipboard calls would not do, as the
    // second would replace the first.
    auto* mime = new QMimeData;
    mime->setHtml(ToQString(analysis::SolutionHtml(*report_)));
    mime->setText(ToQString(analysis::SolutionDelimited(*report_, '\t')));
    // The clipboard takes ownership of the object, so it must not be deleted here.
    QGuiApplication::clipboard()->setMimeData(mime);
}

void SolutionWnd::CopyMethodsText() {
    if (report_)
        QGuiApplication::clipboard()->setText(ToQString(analysis::SolutionMethodsText(*report_)));
}

void SolutionWnd::CopyLavaanModel() {
    if (!report_)
        return;
    // The command line's --cut is the window's cut: both start at the same default.
    const analysis::LavaanModel model = analysis::WriteLavaanModel(
        report_->Names, report_->Solution.Rotated.Pattern, report_->LoadingCut);
    // On failure the message is shown and the clipboard is left as it was.
    if (!model.FailureMessage.empty()) {
        Prompts().ShowMessage(ToQString(model.FailureMessage));
        return;
    }
    QGuiApplication::clipboard()->setText(ToQString(model.Text));
}

// Each entry's data, not its visible label, is what the other methods look up, so labels can be
// reworded freely while the keys must stay in step with findData and ScoreMethodFromName.
void SolutionWnd::CreateScoresControls(QHBoxLayout* row) {
    ScoreMethodBox = Named(new QComboBox, "ScoreMethodBox", QStringLiteral("Factor score method"));
    ScoreMethodBox->addItem(QStringLiteral("Regression"), QStringLiteral("regression"));
    ScoreMethodBox->addItem(QStringLiteral("Bartlett"), QStringLiteral("bartlett"));
    ScoreMethodBox->addItem(QStringLiteral("ten Berge"), QStringLiteral("tenberge"));
    ScoreMethodBox->addItem(QStringLiteral("Empirical Bayes modal"), kEbm);
    SaveScoresBtn = Button("SaveScoresBtn", QStringLiteral("Save Factor Sc&ores\u2026"));
    SaveScoresBtn->setToolTip(QStringLiteral(
        "The factor scores of the data's rows as CSV, a row for every row of the data file."));
    auto* label = new QLabel(QStringLiteral("Scores:"));
    label->setBuddy(ScoreMethodBox);
    row->addWidget(label);
    row->addWidget(ScoreMethodBox);
    row->addWidget(SaveScoresBtn);
    connect(SaveScoresBtn, &QPushButton::clicked, this, &SolutionWnd::SaveFactorScores);
}

// Reads MethodBox and changes ScoreMethodBox, so both must have been created before it is called.
void SolutionWnd::OfferScoreMethods() {
    // Offered, as on the command line, for the ordinal estimators only; otherwise shown greyed
    // with the reason in its tip and the list's.
    const bool ordinal =
        factor::OrdinalEstimatorFromName(ToStdString(MethodBox->currentData().toString()))
            .has_value();
    const int index = ScoreMethodBox->findData(kEbm);
    // The combo box has no call of its own to disable one entry, so this goes through its model.
    // The cast relies on the QStandardItemModel that QComboBox has by default; giving the box
    // another model would make it null.
    QStandardItem* ebm = qobject_cast<QStandardItemModel*>(ScoreMethodBox->model())->item(index);
    ebm->setEnabled(ordinal);
    ebm->setToolTip(ordinal ? QString() : kEbmNeedsOrdinalFit);
    ScoreMethodBox->setToolTip(
        ordinal ? kScoreMethodsTip
                : kScoreMethodsTip + QStringLiteral(" For them, choose WLSMV or ULSMV in Fit."));
    // Disabling an entry does not deselect it, so a current empirical Bayes choice is moved to
    // regression. Returning to an ordinal estimator enables the entry again but does not reselect
    // it.
    if (!ordinal && ScoreMethodBox->currentIndex() == index)
        ScoreMethodBox->setCurrentIndex(ScoreMethodBox->findData(QStringLiteral("regression")));
}

void SolutionWnd::SaveFactorScores() {
    if (!report_ || !data_ || !data_->Prepared)
        return;
    const analysis::PreparedData& data = *data_->Prepared;
    const QString chosen = ScoreMethodBox->currentData().toString();
    const bool ebm = chosen == kEbm;
    // Tests the estimator of the solution being exported, whereas the list is greyed by what
    // MethodBox currently shows.
    if (ebm && !factor::IsOrdinalEstimator(report_->Solution.Method)) {
        Prompts().ShowMessage(kEbmNeedsOrdinalFit);
        return;
    }
    // A name that is not recognised falls back to regression. For empirical Bayes scores this
    // value goes unused: the export and the file name below both branch on ebm first.
    const auto method =
        factor::ScoreMethodFromName(ToStdString(chosen)).value_or(factor::ScoreMethod::Regression);
    const analysis::FactorScoresExport scores =
        ebm ? analysis::ExportEbmFactorScores(data, *report_)
            : analysis::ExportFactorScores(data, *report_, method);
    // Scores are computed before a file is asked for, so a failure is reported without a needless
    // save dialog.
    if (!scores.FailureMessage.empty()) {
        Prompts().ShowMessage(ToQString(scores.FailureMessage));
        return;
    }
    // Beside the data: "bfi_scores_regression_5_factors.csv".
    const QFileInfo file(data_->Path);
    const int k = report_->Solution.Factors;
    // The base name drops just the last suffix, and one factor takes the singular: empirical Bayes
    // scores of "bfi.csv" with one factor suggest "bfi_scores_ebm_1_factor.csv".
    const QString suggested = file.absoluteDir().filePath(
        QStringLiteral("%1_scores_%2_%3_%4.csv")
            .arg(file.completeBaseName(), ebm ? kEbm : ToQString(factor::ScoreMethodName(method)))
            .arg(k)
            .arg(k == 1 ? QStringLiteral("factor") : QStringLiteral("factors")));
    QString filter;
    QString path = Prompts().ChooseSaveFile(QStringLiteral("Save Factor Scores"),
                                            QStringLiteral("CSV files (*.csv)"), filter, suggested);
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".csv");
    if (const QString reason = plot::SaveWholeFile(path, scores.Text); !reason.isEmpty()) {
        Prompts().ShowMessage(QStringLiteral("Tarvodex could not save \u201c%1\u201d. %2")
                                  .arg(QFileInfo(path).fileName(), reason));
        // Leaving here keeps the report's record of the scores saved earlier, since no new file
        // was completed.
        return;
    }
    // The methods text names the scores last saved from now on.
    if (ebm)
        report_->Scores.reset();
    else
        report_->Scores = scores.Weights;
    // Set on both paths, so a later regression save clears the mark of an earlier empirical Bayes
    // one, and weights are never kept alongside a set flag by this method.
    report_->EbmScoresSaved = ebm;
    Prompts().ShowMessage(QStringLiteral("Saved \u201c%1\u201d. %2")
                              .arg(QFileInfo(path).fileName(),
                                   ToQString(ebm ? analysis::EbmScoresSummary(scores)
                                                 : analysis::FactorScoresSummary(data, scores))));
}

// Both data_ and report_ must be set, as they are dereferenced unchecked. With one factor the
// example's ending becomes "1_factor.csv".
QString SolutionWnd::SuggestedFileName() const {
    // Beside the data: "bfi_solution_5_factors.csv".
    const QFileInfo file(data_->Path);
    return file.absoluteDir().filePath(QStringLiteral("%1_solution_%2_%3.csv")
                                           .arg(file.completeBaseName())
                                           .arg(report_->Solution.Factors)
                                           .arg(report_->Solution.Factors == 1
                                                    ? QStringLiteral("factor")
                                                    : QStringLiteral("factors")));
}

} // namespace tarvodex::windows
