// SPDX-License-Identifier: GPL-3.0-or-later
// The Factor Solution window's exports: the solution as TSV or CSV, the table for a paper, the
// methods text and the data's factor scores.
#include "analysis/factor_scores_export.h"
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

namespace tarvodex::windows {

void SolutionWnd::CopyTsv() {
    if (report_)
        QGuiApplication::clipboard()->setText(
            ToQString(analysis::SolutionDelimited(*report_, '\t')));
}

void SolutionWnd::SaveCsv() {
    if (!report_)
        return;
    QString filter;
    QString path =
        Prompts().ChooseSaveFile(QStringLiteral("Save Solution as CSV"),
                                 QStringLiteral("CSV files (*.csv)"), filter, SuggestedFileName());
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".csv");
    // Written whole or not at all: an existing file is replaced only once the new one is complete.
    const std::string text = analysis::SolutionDelimited(*report_, ',');
    if (const QString reason = plot::SaveWholeFile(path, text); !reason.isEmpty())
        Prompts().ShowMessage(QStringLiteral("Tarvodex could not save \u201c%1\u201d. %2")
                                  .arg(QFileInfo(path).fileName(), reason));
}

void SolutionWnd::CopyForPaper() {
    if (!report_)
        return;
    auto* mime = new QMimeData;
    mime->setHtml(ToQString(analysis::SolutionHtml(*report_)));
    mime->setText(ToQString(analysis::SolutionDelimited(*report_, '\t')));
    QGuiApplication::clipboard()->setMimeData(mime);
}

void SolutionWnd::CopyMethodsText() {
    if (report_)
        QGuiApplication::clipboard()->setText(ToQString(analysis::SolutionMethodsText(*report_)));
}

void SolutionWnd::CreateScoresControls(QHBoxLayout* exports) {
    ScoreMethodBox = Named(new QComboBox, "ScoreMethodBox", QStringLiteral("Factor score method"));
    ScoreMethodBox->addItem(QStringLiteral("Regression"), QStringLiteral("regression"));
    ScoreMethodBox->addItem(QStringLiteral("Bartlett"), QStringLiteral("bartlett"));
    ScoreMethodBox->addItem(QStringLiteral("ten Berge"), QStringLiteral("tenberge"));
    ScoreMethodBox->setToolTip(
        QStringLiteral("Regression (Thurstone) scores correlate best with the factors; "
                       "Bartlett's are unbiased; ten Berge's keep the factors' correlations."));
    SaveScoresBtn = Button("SaveScoresBtn", QStringLiteral("Save Factor Sc&ores\u2026"));
    SaveScoresBtn->setToolTip(QStringLiteral(
        "The factor scores of the data's rows as CSV, a row for every row of the data file."));
    exports->addSpacing(12);
    auto* label = new QLabel(QStringLiteral("Scores:"));
    label->setBuddy(ScoreMethodBox);
    exports->addWidget(label);
    exports->addWidget(ScoreMethodBox);
    exports->addWidget(SaveScoresBtn);
    connect(SaveScoresBtn, &QPushButton::clicked, this, &SolutionWnd::SaveFactorScores);
}

void SolutionWnd::SaveFactorScores() {
    if (!report_ || !data_ || !data_->Prepared)
        return;
    const analysis::PreparedData& data = *data_->Prepared;
    const auto method =
        factor::ScoreMethodFromName(ScoreMethodBox->currentData().toString().toStdString())
            .value_or(factor::ScoreMethod::Regression);
    const analysis::FactorScoresExport scores =
        analysis::ExportFactorScores(data, *report_, method);
    if (!scores.FailureMessage.empty()) {
        Prompts().ShowMessage(ToQString(scores.FailureMessage));
        return;
    }
    // Beside the data: "bfi_scores_regression_5_factors.csv".
    const QFileInfo file(data_->Path);
    const int k = report_->Solution.Factors;
    const QString suggested = file.absoluteDir().filePath(
        QStringLiteral("%1_scores_%2_%3_%4.csv")
            .arg(file.completeBaseName(), ToQString(factor::ScoreMethodName(method)))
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
        return;
    }
    // The methods text names the scores from now on.
    report_->Scores = scores.Weights;
    Prompts().ShowMessage(QStringLiteral("Saved \u201c%1\u201d. %2")
                              .arg(QFileInfo(path).fileName(),
                                   ToQString(analysis::FactorScoresSummary(data, scores))));
}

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
