// SPDX-License-Identifier: GPL-3.0-or-later
// The retention window's choice of random eigenvalues: simulated here (the default) from N, p
// and the user's settings, pasted from another program, or permuted from the data file opened. The
// simulated side shows Variables, Replications, Criterion, Analysis and Seed, and a progress bar
// with Cancel for a long run.
#pragma once

#include "simulation/parallel_analysis.h"

#include <optional>

#include <QElapsedTimer>
#include <QWidget>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace tarvodex::windows {

class SimulationPanel : public QWidget {
    Q_OBJECT

public:
    explicit SimulationPanel(QWidget* parent = nullptr);

    // SourceBox's items, in order (the permutation only while a data file is behind the inputs).
    enum SourceChoice { SimulateSource, PasteSource, PermuteSource };
    QComboBox* SourceBox = nullptr;   // simulate, or paste from another program
    QSpinBox* VariablesBox = nullptr; // 0: as many as the eigenvalues given
    QSpinBox* ReplicationsBox = nullptr;
    QComboBox* CriterionBox = nullptr;
    QDoubleSpinBox* PercentileBox = nullptr; // for "Other percentile"
    QComboBox* AnalysisBox = nullptr;
    QLineEdit* SeedFld = nullptr;
    QPushButton* NewSeedBtn = nullptr;
    QProgressBar* Progress = nullptr; // the bar alone: its text is ProgressLbl's
    QLabel* ProgressLbl = nullptr;    // "11,843 of 100,000 replications, about 15 s left"
    QPushButton* CancelBtn = nullptr;
    QPushButton* RunAgainBtn = nullptr; // after a cancel: the cancelled run again
    QWidget* Settings = nullptr;        // the simulated side's controls

    // What the fields hold, to put back the settings of the results shown after a cancel and
    // the cancelled ones for Run Again.
    struct Fields {
        int Source = 0;
        int Variables = 0;
        int Replications = 0;
        int Criterion = 0;
        double Percentile = 0.0;
        int Analysis = 0;
        QString Seed;
        bool operator==(const Fields&) const = default;
    };
    Fields CurrentFields() const;
    // Shows `fields` without a Changed signal.
    void ShowFields(const Fields& fields);

    // The random eigenvalues come from a parallel analysis run here: simulated, or (with a data
    // file behind the inputs) by permuting the data.
    bool Simulating() const;
    bool Permuting() const;
    // Offers "Permute the data" while a data file is behind the inputs; without one a chosen
    // permutation falls back to the simulation.
    void OfferPermutation(bool offered);
    // The settings for N subjects and `eigenvalues` typed; Variables as given or that count.
    simulation::SimulationSettings SettingsFor(std::int64_t subjects,
                                               std::size_t eigenvalues) const;
    // The number of variables when it is given; none for "as many as the eigenvalues".
    std::optional<std::size_t> GivenVariables() const;
    // Shows the bar for `done` of `total` (replications or resamples), with the time left once
    // the run has gone two seconds, or hides it when total is 0.
    void ShowProgress(std::size_t done, std::size_t total, const char* unit = "replications");

signals:
    void Changed(); // any setting, or the source

private:
    void ShowSource();
    QElapsedTimer runClock_; // since the run being shown began
    std::size_t runTotal_ = 0;
    QString runUnit_;
};

} // namespace tarvodex::windows
