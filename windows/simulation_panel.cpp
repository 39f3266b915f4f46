// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/simulation_panel.h"

#include "engine/progress_text.h"
#include "windows/named.h"
#include "windows/qt_text.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpressionValidator>
#include <QSpinBox>

namespace tarvodex::windows {

namespace {

enum CriterionChoice { Percentile95, MeanChoice, CrawfordChoice, OtherPercentile };

} // namespace

SimulationPanel::SimulationPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SimulationPanel"));
    SourceBox = Named(new QComboBox, "SourceBox", QStringLiteral("Source of random eigenvalues"));
    SourceBox->addItem(QStringLiteral("Simulate (parallel analysis)"));
    SourceBox->addItem(QStringLiteral("Paste from another program"));

    VariablesBox = Named(new QSpinBox, "VariablesBox", QStringLiteral("Variables"));
    VariablesBox->setRange(0, 5000);
    VariablesBox->setSpecialValueText(QStringLiteral("as many as the eigenvalues"));
    ReplicationsBox = Named(new QSpinBox, "ReplicationsBox", QStringLiteral("Replications"));
    ReplicationsBox->setRange(static_cast<int>(simulation::kFewestReplications),
                              static_cast<int>(simulation::kMostReplications));
    ReplicationsBox->setValue(1000);
    ReplicationsBox->setGroupSeparatorShown(true);
    CriterionBox = Named(new QComboBox, "CriterionBox", QStringLiteral("Criterion"));
    CriterionBox->addItems({QStringLiteral("95th percentile"), QStringLiteral("Mean"),
                            QStringLiteral("Crawford: 95th, then mean"),
                            QStringLiteral("Other percentile")});
    PercentileBox = Named(new QDoubleSpinBox, "PercentileBox", QStringLiteral("Percentile"));
    PercentileBox->setRange(50.0, 99.9);
    PercentileBox->setDecimals(1);
    PercentileBox->setValue(99.0);
    PercentileBox->setVisible(false);
    AnalysisBox = Named(new QComboBox, "AnalysisBox", QStringLiteral("Analysis"));
    AnalysisBox->addItem(QStringLiteral("Principal components"));
    AnalysisBox->addItem(QStringLiteral("Common factor"));
    AnalysisBox->setToolTip(QStringLiteral(
        "Principal components compare the full correlation matrix's eigenvalues; common factor "
        "analysis the reduced matrix's. For the number of factors, the full matrix's parallel "
        "analysis was right more often in Tarvodex's accuracy study (73% of data sets against "
        "62%; with minor factors 64% against 26%)."));
    SeedFld = Named(new QLineEdit(QStringLiteral("1")), "SeedFld", QStringLiteral("Seed"));
    SeedFld->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{1,20}")), SeedFld));
    NewSeedBtn = Named(new QPushButton(QStringLiteral("New")), "NewSeedBtn",
                       QStringLiteral("New random seed"));
    NewSeedBtn->setAutoDefault(false);
    Progress = Named(new QProgressBar, "SimulationProgress", QStringLiteral("Simulation progress"));
    // The text stands beside the bar, not on it, where styles draw it in two colours that the
    // fill cuts through.
    Progress->setTextVisible(false);
    ProgressLbl = Named(new QLabel, "SimulationProgressText", QStringLiteral("Progress"));
    ProgressLbl->setWordWrap(true);
    CancelBtn = Named(new QPushButton(QStringLiteral("Cancel")), "CancelSimulationBtn",
                      QStringLiteral("Cancel the simulation"));
    CancelBtn->setAutoDefault(false);
    RunAgainBtn = Named(new QPushButton(QStringLiteral("Run Again")), "RunAgainBtn",
                        QStringLiteral("Run the cancelled run again"));
    RunAgainBtn->setAutoDefault(false);
    RunAgainBtn->hide();

    auto* seedRow = new QHBoxLayout;
    seedRow->setContentsMargins(0, 0, 0, 0);
    seedRow->addWidget(SeedFld, 1);
    seedRow->addWidget(NewSeedBtn);
    auto* criterionRow = new QHBoxLayout;
    criterionRow->setContentsMargins(0, 0, 0, 0);
    criterionRow->addWidget(CriterionBox, 1);
    criterionRow->addWidget(PercentileBox);
    auto* progressRow = new QHBoxLayout;
    progressRow->setContentsMargins(0, 0, 0, 0);
    progressRow->addWidget(Progress, 1);
    progressRow->addWidget(CancelBtn);

    Settings = new QWidget;
    Settings->setObjectName(QStringLiteral("SimulationSettings"));
    auto* form = new QFormLayout(Settings);
    form->setContentsMargins(0, 0, 0, 0);
    form->addRow(QStringLiteral("Variables:"), VariablesBox);
    form->addRow(QStringLiteral("Replications:"), ReplicationsBox);
    form->addRow(QStringLiteral("Criterion:"), criterionRow);
    form->addRow(QStringLiteral("Analysis:"), AnalysisBox);
    form->addRow(QStringLiteral("Seed:"), seedRow);
    form->addRow(progressRow);
    form->addRow(ProgressLbl);
    form->addRow(RunAgainBtn);
    ShowProgress(0, 0);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(SourceBox);
    layout->addWidget(Settings);

    const auto changed = [this] { emit Changed(); };
    connect(SourceBox, &QComboBox::currentIndexChanged, this, [this] {
        ShowSource();
        emit Changed();
    });
    connect(CriterionBox, &QComboBox::currentIndexChanged, this, [this] {
        PercentileBox->setVisible(CriterionBox->currentIndex() == OtherPercentile);
        emit Changed();
    });
    for (QSpinBox* box : {VariablesBox, ReplicationsBox})
        connect(box, &QSpinBox::valueChanged, this, changed);
    connect(PercentileBox, &QDoubleSpinBox::valueChanged, this, changed);
    connect(AnalysisBox, &QComboBox::currentIndexChanged, this, changed);
    connect(SeedFld, &QLineEdit::textChanged, this, changed);
    connect(NewSeedBtn, &QPushButton::clicked, this, [this] {
        // A fresh seed, shown, so that the run can be repeated from it.
        SeedFld->setText(QString::number(QRandomGenerator::global()->bounded(1u, 1'000'000'000u)));
    });
}

SimulationPanel::Fields SimulationPanel::CurrentFields() const {
    return {SourceBox->currentIndex(),
            VariablesBox->value(),
            ReplicationsBox->value(),
            CriterionBox->currentIndex(),
            PercentileBox->value(),
            AnalysisBox->currentIndex(),
            SeedFld->text()};
}

void SimulationPanel::ShowFields(const Fields& fields) {
    const QSignalBlocker source(SourceBox), variables(VariablesBox), replications(ReplicationsBox),
        criterion(CriterionBox), percentile(PercentileBox), analysis(AnalysisBox), seed(SeedFld);
    SourceBox->setCurrentIndex(fields.Source);
    VariablesBox->setValue(fields.Variables);
    ReplicationsBox->setValue(fields.Replications);
    CriterionBox->setCurrentIndex(fields.Criterion);
    PercentileBox->setValue(fields.Percentile);
    PercentileBox->setVisible(fields.Criterion == OtherPercentile);
    AnalysisBox->setCurrentIndex(fields.Analysis);
    SeedFld->setText(fields.Seed);
    ShowSource();
}

bool SimulationPanel::Simulating() const {
    return SourceBox->currentIndex() != PasteSource;
}

bool SimulationPanel::Permuting() const {
    return SourceBox->currentIndex() == PermuteSource;
}

void SimulationPanel::OfferPermutation(bool offered) {
    if (offered == (SourceBox->count() > PermuteSource))
        return;
    const QSignalBlocker blocker(SourceBox);
    if (offered) {
        SourceBox->addItem(QStringLiteral("Permute the data (parallel analysis)"));
    } else {
        if (Permuting())
            SourceBox->setCurrentIndex(SimulateSource);
        SourceBox->removeItem(PermuteSource);
    }
    ShowSource();
}

void SimulationPanel::ShowSource() {
    Settings->setVisible(Simulating());
    // A permutation has the data's own variables.
    VariablesBox->setEnabled(!Permuting());
}

std::optional<std::size_t> SimulationPanel::GivenVariables() const {
    if (VariablesBox->value() == 0)
        return std::nullopt;
    return static_cast<std::size_t>(VariablesBox->value());
}

simulation::SimulationSettings SimulationPanel::SettingsFor(std::int64_t subjects,
                                                            std::size_t eigenvalues) const {
    simulation::SimulationSettings settings;
    settings.Subjects = subjects;
    settings.Variables =
        VariablesBox->value() == 0 ? eigenvalues : static_cast<std::size_t>(VariablesBox->value());
    settings.Replications = static_cast<std::size_t>(ReplicationsBox->value());
    switch (CriterionBox->currentIndex()) {
    case MeanChoice:
        settings.Criterion = simulation::PaCriterion::Mean;
        break;
    case CrawfordChoice:
        settings.Criterion = simulation::PaCriterion::Crawford;
        break;
    case OtherPercentile:
        settings.Percentile = PercentileBox->value();
        break;
    default:
        break;
    }
    settings.Analysis = AnalysisBox->currentIndex() == 1 ? simulation::PaAnalysis::Factor
                                                         : simulation::PaAnalysis::Pca;
    settings.Seed = SeedFld->text().toULongLong();
    return settings;
}

void SimulationPanel::ShowProgress(std::size_t done, std::size_t total, const char* unit) {
    const bool shown = total > 0;
    Progress->setVisible(shown);
    ProgressLbl->setVisible(shown);
    CancelBtn->setVisible(shown);
    if (!shown) {
        runTotal_ = 0;
        return;
    }
    // A new run (or the bootstrap after the simulation) starts the clock again.
    const QString unitText = QString::fromUtf8(unit);
    if (total != runTotal_ || unitText != runUnit_ || !runClock_.isValid() ||
        static_cast<int>(done) < Progress->value()) {
        runClock_.start();
        runTotal_ = total;
        runUnit_ = unitText;
    }
    Progress->setRange(0, static_cast<int>(total));
    Progress->setValue(static_cast<int>(done));
    const QString text = ToQString(
        engine::ProgressText(done, total, unit, static_cast<double>(runClock_.elapsed()) / 1000.0));
    ProgressLbl->setText(text);
    Progress->setAccessibleDescription(text);
}

} // namespace tarvodex::windows
