// SPDX-License-Identifier: GPL-3.0-or-later
// The retention window's runs: a simulation, a permutation, a bootstrap or the model criteria
// started off the event thread, their progress, and Cancel.
#include "analysis/recommendation.h"
#include "analysis/request_checks.h"
#include "engine/criteria_catalogue.h"
#include "windows/qt_text.h"
#include "windows/retention_wnd.h"
#include "windows/scree_plot_widget.h"
#include "windows/simulation_panel.h"
#include "windows/simulation_runner.h"
#include "windows/status_controls.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>

namespace tarvodex::windows {

void RetentionWnd::AnalyseAndShow(const analysis::Request& request,
                                  const analysis::ObservedValues& observed,
                                  const simulation::SimulationResult* random) {
    if (!observed.FailureMessage.empty()) {
        ShowError(ToQString(observed.FailureMessage));
        return;
    }
    const simulation::BootstrapResult* bootstrap = nullptr;
    if (analysis::WantsBootstrap(request)) {
        const simulation::BootstrapSettings settings = analysis::BootstrapFor(request);
        const std::string key = BootstrapKey(settings);
        bootstrap = runner_->Cached<simulation::BootstrapResult>(key);
        if (bootstrap == nullptr) {
            runner_->Request(key, settings.Resamples,
                             [request](const simulation::SimulationControl& control) {
                                 return RunResult(analysis::RunBootstrap(request, control));
                             });
            runClock_.start();
            progressTimer_->start();
            MarkResultsBeingReplaced(
                QStringLiteral("Resampling the data %1 times\u2026")
                    .arg(QLocale(QLocale::English)
                             .toString(static_cast<qulonglong>(settings.Resamples))));
            SetResultsCurrent(false);
            return;
        }
    }
    analysis::Result result = analysis::Assemble(request, observed, random, bootstrap);
    if (!result.FailureMessage.empty()) {
        ShowError(ToQString(result.FailureMessage));
        return;
    }
    request_ = request;
    AddModelCriteria(request, result);
    ShowAnalysis(std::move(result));
}

void RetentionWnd::AddModelCriteria(const analysis::Request& request, analysis::Result& result) {
    analysis::Request criteriaRequest = request;
    criteriaRequest.ModelCriteria = analysis::ModelCriteriaChoice::All();
    if (!request.Data) {
        analysis::ApplyModelCriteria(analysis::RunModelCriteriaFor(criteriaRequest, result),
                                     result.Criteria);
        return;
    }
    engine::ModelCriteriaSettings settings = criteriaRequest.ModelSettings;
    settings.Seed = criteriaRequest.Simulation.Seed;
    const std::optional<std::size_t> parallel = analysis::ParallelCount(result);
    // The recommendation among them reads the run's parallel analysis too.
    const std::string key =
        analysis::ModelCriteriaKey(criteriaRequest.ModelCriteria, settings, parallel) + " " +
        analysis::RecommendationKey(criteriaRequest);
    if (const auto* cached = runner_->Cached<analysis::ModelCriteriaResult>(key)) {
        analysis::ApplyModelCriteria(*cached, result.Criteria);
        return;
    }
    // Chosen, with neither a count nor a reason: being computed.
    for (const engine::CriterionEntry& entry : engine::CriteriaCatalogue())
        if (entry.Model != nullptr)
            (result.Criteria.*entry.Model).Chosen = true;
    const std::size_t work = analysis::ModelCriteriaWork(
        *request.Data, criteriaRequest.ModelCriteria, settings, parallel);
    runner_->Request(
        key, work, [criteriaRequest, result](const simulation::SimulationControl& control) {
            return RunResult(analysis::RunModelCriteriaFor(criteriaRequest, result, control));
        });
    runClock_.start();
    progressTimer_->start();
}

// The simulated random eigenvalues: from the cache at once, else a run in the background that
// calls this again when it ends.
void RetentionWnd::RecomputeSimulated(const engine::ObservedInput& typed) {
    analysis::Request request = BaseRequest(typed);
    const simulation::SimulationSettings chosen =
        Simulation->SettingsFor(typed.Subjects, typed.Eigenvalues.size());
    request.Simulation = chosen;
    request.Analysis = chosen.Analysis;
    request.Variables = Simulation->GivenVariables();
    request.Source = Simulation->Permuting() ? analysis::RandomSource::Permute
                                             : analysis::RandomSource::Simulate;
    const analysis::ObservedValues observed = analysis::ObservedFor(request);
    if (!observed.FailureMessage.empty()) {
        runner_->Cancel();
        Announce(RandomMessage, QString());
        ShowError(ToQString(observed.FailureMessage));
        return;
    }
    const simulation::SimulationSettings settings = analysis::SimulationFor(request, observed);
    const std::string problem = analysis::RandomSourceProblem(settings, observed.Eigenvalues.size(),
                                                              analysis::Asker::Window);
    if (!problem.empty()) {
        runner_->Cancel();
        Announce(RandomMessage, ToQString(problem));
        ShowError(ToQString(problem));
        return;
    }
    const bool permute = analysis::Permutes(request);
    const std::string key = SimulationKey(settings, permute, analysis::OrdinalReference(request));
    const simulation::SimulationResult* result = runner_->Cached<simulation::SimulationResult>(key);
    if (result == nullptr) {
        runner_->Request(key, settings.Replications,
                         [request, settings](const simulation::SimulationControl& control) {
                             return RunResult(
                                 analysis::RunRandomSource(request, settings, control));
                         });
        runClock_.start();
        progressTimer_->start();
        const QString running =
            (permute ? QStringLiteral("Permuting the data %1 times\u2026")
                     : QStringLiteral("Simulating %1 data sets\u2026"))
                .arg(QLocale(QLocale::English)
                         .toString(static_cast<qulonglong>(settings.Replications)));
        Announce(RandomMessage, running);
        MarkResultsBeingReplaced(running);
        SetResultsCurrent(false);
        return;
    }
    randomSource_ = ToQString(analysis::DescribeRandomSource(request, settings));
    Announce(RandomMessage, QStringLiteral("Random eigenvalues: %1.").arg(randomSource_));
    AnalyseAndShow(request, observed, result);
}

void RetentionWnd::CancelRun(bool outOfMemory) {
    QString kind = ToQString(runner_->RunningKind().empty() ? std::string("simulation")
                                                            : runner_->RunningKind());
    // The model criteria run together: name every one that had no count yet.
    QStringList criteria;
    for (const engine::CriterionEntry& entry : engine::CriteriaCatalogue()) {
        if (entry.Model == nullptr)
            continue;
        engine::ModelCriterion& criterion = result_.Criteria.*entry.Model;
        if (criterion.Chosen && !criterion.Count && criterion.Unavailable.empty()) {
            criteria << ToQString(std::string(entry.ShortName));
            criterion.Unavailable = "cancelled"; // the results are complete otherwise
        }
    }
    if (runner_->RunningModelCriteria() && !criteria.isEmpty()) {
        const QString last = criteria.takeLast();
        kind = QStringLiteral("run of ") +
               (criteria.isEmpty()
                    ? last
                    : criteria.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last);
    }
    runner_->Cancel();
    progressTimer_->stop();
    Simulation->ShowProgress(0, 0);
    cancelledFields_ = CurrentRunFields();
    const QString cancelled =
        QStringLiteral("The %1 was cancelled").arg(kind) +
        (outOfMemory ? QStringLiteral(" (there was not enough memory for it)") : QString());
    if (result_.Analysis.Components.empty()) {
        GreySummary(false);
        Announce(RandomMessage, cancelled + QStringLiteral(": Run Again starts it anew."));
        Announce(SummaryText, cancelled + QStringLiteral(", and there are no complete results yet: "
                                                         "Run Again starts it anew."));
        Simulation->RunAgainBtn->show();
        return;
    }
    // The last complete results, which the exports may use again, with the settings they came
    // from in the fields.
    if (shownFields_)
        ShowRunFields(*shownFields_);
    ShowAnalysis(result_);
    Simulation->RunAgainBtn->show();
    Announce(RandomMessage,
             cancelled + QStringLiteral(": the settings are again those of the results shown; Run "
                                        "Again starts it anew."));
    Announce(SummaryText, cancelled + QStringLiteral("; these are the last complete results. ") +
                              SummaryText->text());
}

void RetentionWnd::RunAgain() {
    if (cancelledFields_)
        ShowRunFields(*cancelledFields_);
    cancelledFields_.reset();
    Recompute();
}

RetentionWnd::RunFields RetentionWnd::CurrentRunFields() const {
    return {Simulation->CurrentFields(), MethodBox->currentIndex(), LevelBox->currentIndex(),
            DivisorBox->currentIndex(), ResamplesBox->value()};
}

void RetentionWnd::ShowRunFields(const RunFields& fields) {
    Simulation->ShowFields(fields.Simulation);
    const QSignalBlocker method(MethodBox), level(LevelBox), divisor(DivisorBox),
        resamples(ResamplesBox);
    MethodBox->setCurrentIndex(fields.Method);
    LevelBox->setCurrentIndex(fields.Level);
    DivisorBox->setCurrentIndex(fields.Divisor);
    ResamplesBox->setValue(fields.Resamples);
    ShowBootstrapSettings();
}

void RetentionWnd::ShowRandomSource() {
    PasteArea->setVisible(!Simulation->Simulating());
}

void RetentionWnd::ShowSimulationProgress() {
    if (!runner_->Running()) {
        progressTimer_->stop();
        Simulation->ShowProgress(0, 0);
        return;
    }
    // A short run shows no bar at all.
    if (runClock_.elapsed() >= progressDelay())
        Simulation->ShowProgress(std::min(runner_->Done(), runner_->Total()), runner_->Total(),
                                 runner_->RunningBootstrap() ? "resamples"
                                 : runner_->RunningModelCriteria()
                                     ? "draws for NEST and comparison data"
                                     : "replications");
}

int& RetentionWnd::progressDelay() {
    static int milliseconds = 300;
    return milliseconds;
}

} // namespace tarvodex::windows
