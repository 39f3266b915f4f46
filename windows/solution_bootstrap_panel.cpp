// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/solution_bootstrap_panel.h"

#include "analysis/solution_intervals.h"
#include "engine/progress_text.h"
#include "windows/named.h"
#include "windows/qt_text.h"
#include "windows/simulation_runner.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

namespace tarvodex::windows {

namespace {

// A run shorter than this shows no bar at all.
constexpr qint64 kProgressDelayMs = 300;
constexpr int kDefaultResamples = 1000;

} // namespace

SolutionBootstrapPanel::SolutionBootstrapPanel(QWidget* parent)
    : QWidget(parent), runner_(new SimulationRunner(this)), progressTimer_(new QTimer(this)) {
    BootstrapBox = Named(new QCheckBox(QStringLiteral("&Bootstrap intervals")), "BootstrapBox",
                         QStringLiteral("Bootstrap intervals"));
    BootstrapBox->setToolTip(QStringLiteral(
        "95% percentile intervals of the loadings and factor correlations: the rows resampled, "
        "their correlations estimated as the data's were, each resample fitted and rotated "
        "towards this solution."));
    ResamplesBox = Named(new QSpinBox, "ResamplesBox", QStringLiteral("Resamples"));
    ResamplesBox->setRange(100, 100000);
    ResamplesBox->setSingleStep(100);
    ResamplesBox->setValue(kDefaultResamples);
    ResamplesBox->setGroupSeparatorShown(true);
    SeedBox = Named(new QSpinBox, "BootstrapSeedBox", QStringLiteral("Seed"));
    SeedBox->setRange(1, 999999999);
    SeedBox->setValue(1);
    Progress = Named(new QProgressBar, "BootstrapProgress", QStringLiteral("Bootstrap progress"));
    Progress->setTextVisible(false);
    ProgressLbl = Named(new QLabel, "BootstrapProgressText", QStringLiteral("Bootstrap status"));
    ProgressLbl->setWordWrap(true);
    CancelBtn = Named(new QPushButton(QStringLiteral("Cancel")), "CancelBootstrapBtn",
                      QStringLiteral("Cancel the bootstrap"));
    CancelBtn->setAutoDefault(false);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(BootstrapBox);
    layout->addSpacing(12);
    for (const auto& [caption, control] :
         {std::pair<const char*, QWidget*>{"Resa&mples:", ResamplesBox}, {"S&eed:", SeedBox}}) {
        auto* label = new QLabel(QLatin1String(caption));
        label->setBuddy(control);
        layout->addWidget(label);
        layout->addWidget(control);
        layout->addSpacing(12);
    }
    layout->addWidget(Progress, 1);
    layout->addWidget(ProgressLbl, 2);
    layout->addWidget(CancelBtn);
    Progress->hide();
    CancelBtn->hide();

    progressTimer_->setInterval(50);
    connect(progressTimer_, &QTimer::timeout, this, &SolutionBootstrapPanel::ShowProgress);
    connect(runner_, &SimulationRunner::OutOfMemory, this, [this] {
        Cancel();
        ProgressLbl->setText(
            QStringLiteral("Not enough memory for the bootstrap; no intervals are shown."));
    });
    connect(runner_, &SimulationRunner::Finished, this, [this] {
        ShowProgress();
        emit Finished();
    });
    connect(CancelBtn, &QPushButton::clicked, this, &SolutionBootstrapPanel::Cancel);
    connect(BootstrapBox, &QCheckBox::toggled, this, &SolutionBootstrapPanel::SettingsChanged);
    connect(ResamplesBox, &QSpinBox::valueChanged, this, &SolutionBootstrapPanel::SettingsChanged);
    connect(SeedBox, &QSpinBox::valueChanged, this, &SolutionBootstrapPanel::SettingsChanged);
}

void SolutionBootstrapPanel::SetData(std::shared_ptr<const analysis::PreparedData> data) {
    if (data != data_)
        runner_->Forget();
    data_ = std::move(data);
    const std::optional<std::string> refusal =
        data_ ? analysis::SolutionBootstrapRefusal(*data_)
              : std::optional<std::string>("The bootstrap needs a data file's rows.");
    BootstrapBox->setEnabled(!refusal);
    ResamplesBox->setEnabled(!refusal);
    SeedBox->setEnabled(!refusal);
    ProgressLbl->setText(refusal && BootstrapBox->isChecked() ? ToQString(*refusal) : QString());
}

std::string SolutionBootstrapPanel::Key(const analysis::SolutionReport& report) const {
    const factor::RotationSettings& rotation = report.Rotation;
    return "solution " + std::to_string(report.Solution.Factors) + ' ' +
           std::to_string(static_cast<int>(report.Solution.Method)) + ' ' +
           std::to_string(static_cast<int>(rotation.Method)) + ' ' +
           std::to_string(rotation.ObliminGamma) + ' ' +
           std::to_string(!rotation.KaiserNormalisation   ? -1
                          : *rotation.KaiserNormalisation ? 1
                                                          : 0) +
           ' ' + std::to_string(ResamplesBox->value()) + ' ' + std::to_string(SeedBox->value());
}

std::optional<factor::SolutionBootstrap>
SolutionBootstrapPanel::IntervalsFor(const analysis::SolutionReport& report) {
    if (!data_ || !BootstrapBox->isChecked() || !BootstrapBox->isEnabled() ||
        report.Solution.Factors < 1)
        return std::nullopt;
    if (factor::IsOrdinalEstimator(report.Solution.Method)) {
        ProgressLbl->setText(QStringLiteral("The bootstrap refits by maximum likelihood or "
                                            "minimum residual; WLSMV and ULSMV give robust "
                                            "standard errors instead."));
        return std::nullopt;
    }
    const std::string key = Key(report);
    if (const auto* done = runner_->Cached<factor::SolutionBootstrap>(key)) {
        ProgressLbl->setText(ToQString(done->FailureMessage));
        if (!done->FailureMessage.empty())
            return std::nullopt;
        return *done;
    }
    const factor::SolutionBootstrapSettings settings = analysis::SolutionBootstrapSettingsFor(
        *data_, static_cast<std::size_t>(ResamplesBox->value()),
        static_cast<std::uint64_t>(SeedBox->value()));
    runner_->Request(
        key, settings.Resamples,
        [data = data_, report, settings](const simulation::SimulationControl& control) {
            return RunResult(analysis::BootstrapReport(*data, report, settings, control));
        });
    runClock_.start();
    progressTimer_->start();
    return std::nullopt;
}

bool SolutionBootstrapPanel::Running() const {
    return runner_->Running();
}

void SolutionBootstrapPanel::Cancel() {
    runner_->Cancel();
    // The box says what the table shows: no intervals.
    const QSignalBlocker blocker(BootstrapBox);
    BootstrapBox->setChecked(false);
    ShowProgress();
    ProgressLbl->setText(QStringLiteral("Bootstrap cancelled; no intervals are shown."));
}

void SolutionBootstrapPanel::ShowProgress() {
    if (!runner_->Running()) {
        progressTimer_->stop();
        Progress->hide();
        CancelBtn->hide();
        return;
    }
    if (runClock_.elapsed() < kProgressDelayMs)
        return;
    const std::size_t total = runner_->Total();
    const std::size_t done = std::min(runner_->Done(), total);
    Progress->show();
    CancelBtn->show();
    Progress->setRange(0, static_cast<int>(total));
    Progress->setValue(static_cast<int>(done));
    const QString text = ToQString(engine::ProgressText(
        done, total, "resamples", static_cast<double>(runClock_.elapsed()) / 1000.0));
    ProgressLbl->setText(text);
    Progress->setAccessibleDescription(text);
}

} // namespace tarvodex::windows
