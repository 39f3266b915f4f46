// SPDX-License-Identifier: GPL-3.0-or-later
// The retention window's runs: the analysis's stages through one analysis::Runner, each long one
// (a simulation, a permutation, a bootstrap or the model criteria) from the cache or else started
// off the event thread, their progress, and Cancel.
#include "analysis/runner.h"
#include "engine/criteria_catalogue.h"
#include "windows/qt_text.h"
#include "windows/retention_wnd.h"
#include "windows/simulation_panel.h"
#include "windows/simulation_runner.h"
#include "windows/status_controls.h"

#include <QComboBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

namespace tarvodex::windows {

namespace {

QString Thousands(std::size_t count) {
    return QLocale(QLocale::English).toString(static_cast<qulonglong>(count));
}

} // namespace

void RetentionWnd::RecomputeSimulated(const engine::ObservedInput& typed) {
    analysis::Request request = BaseRequest(typed);
    const simulation::SimulationSettings chosen =
        Simulation->SettingsFor(typed.Subjects, typed.Eigenvalues.size());
    request.Simulation = chosen;
    request.Analysis = chosen.Analysis;
    request.Variables = Simulation->GivenVariables();
    request.Source = Simulation->Permuting() ? analysis::RandomSource::Permute
                                             : analysis::RandomSource::Simulate;
    RunStages(std::move(request));
}

void RetentionWnd::RunStages(analysis::Request request) {
    analysis::Runner runner(std::move(request), analysis::Asker::Window);
    if (const std::string problem = runner.Prepare(); !problem.empty()) {
        // A refused random source stops the run of the one before; its own refusal stands beside
        // its settings.
        if (runner.NeedsRandom()) {
            runner_->Cancel();
            Announce(RandomMessage,
                     runner.Observed().FailureMessage.empty() ? ToQString(problem) : QString());
        }
        ShowError(ToQString(problem));
        return;
    }
    if (runner.NeedsRandom()) {
        const simulation::SimulationSettings& settings = runner.RandomSettings();
        const std::string key = runner.RandomKey();
        const auto* random = runner_->Cached<simulation::SimulationResult>(key);
        if (random == nullptr) {
            runner_->Request(key, settings.Replications,
                             [runner](const simulation::SimulationControl& c) {
                                 return RunResult(runner.ComputeRandom(c));
                             });
            runClock_.start();
            progressTimer_->start();
            const QString running = (analysis::Permutes(runner.Requested())
                                         ? QStringLiteral("Permuting the data %1 times\u2026")
                                         : QStringLiteral("Simulating %1 data sets\u2026"))
                                        .arg(Thousands(settings.Replications));
            Announce(RandomMessage, running);
            MarkResultsBeingReplaced(running);
            SetResultsCurrent(false);
            return;
        }
        runner.UseRandom(*random);
        randomSource_ = ToQString(analysis::DescribeRandomSource(runner.Requested(), settings));
        Announce(RandomMessage, QStringLiteral("Random eigenvalues: %1.").arg(randomSource_));
    }
    if (runner.NeedsBootstrap()) {
        const std::string key = runner.BootstrapKey();
        const auto* bootstrap = runner_->Cached<simulation::BootstrapResult>(key);
        if (bootstrap == nullptr) {
            const std::size_t resamples = runner.Requested().Resamples;
            runner_->Request(key, resamples, [runner](const simulation::SimulationControl& c) {
                return RunResult(runner.ComputeBootstrap(c));
            });
            runClock_.start();
            progressTimer_->start();
            MarkResultsBeingReplaced(
                QStringLiteral("Resampling the data %1 times\u2026").arg(Thousands(resamples)));
            SetResultsCurrent(false);
            return;
        }
        runner.UseBootstrap(*bootstrap);
    }
    analysis::Result& result = runner.Assemble();
    if (!result.FailureMessage.empty()) {
        ShowError(ToQString(result.FailureMessage));
        return;
    }
    request_ = runner.Requested();
    if (!runner.CriteriaFitModels()) {
        runner.Criteria(); // each says at once what it needs
    } else if (const std::string key = runner.CriteriaKey();
               const auto* criteria = runner_->Cached<analysis::ModelCriteriaResult>(key)) {
        runner.UseCriteria(*criteria);
    } else {
        // Shown without holding up the rest: chosen, with neither a count nor a reason, while
        // they are computed.
        runner_->Request(key, runner.CriteriaWork(),
                         [runner](const simulation::SimulationControl& c) {
                             return RunResult(runner.ComputeCriteria(c));
                         });
        runClock_.start();
        progressTimer_->start();
        for (const engine::CriterionEntry& entry : engine::CriteriaCatalogue())
            if (entry.Model != nullptr)
                (result.Criteria.*entry.Model).Chosen = true;
    }
    ShowAnalysis(std::move(result));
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
