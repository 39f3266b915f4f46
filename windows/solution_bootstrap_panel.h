// SPDX-License-Identifier: GPL-3.0-or-later
// The Factor Solution window's bootstrap row: whether to compute intervals, how many resamples and
// from which seed, and the progress of a run with its Cancel button. Runs off the event thread and
// keeps each finished run, so that going back to earlier settings costs nothing.
#pragma once

#include "analysis/prepared_data.h"
#include "analysis/solution_report.h"

#include <memory>
#include <optional>
#include <string>

#include <QElapsedTimer>
#include <QWidget>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTimer;

namespace tarvodex::windows {

class SimulationRunner;

class SolutionBootstrapPanel : public QWidget {
    Q_OBJECT

public:
    explicit SolutionBootstrapPanel(QWidget* parent = nullptr);

    QCheckBox* BootstrapBox = nullptr;
    QSpinBox* ResamplesBox = nullptr;
    QSpinBox* SeedBox = nullptr;
    QProgressBar* Progress = nullptr; // the bar alone: its text is ProgressLbl's
    QLabel* ProgressLbl = nullptr;    // progress while running; afterwards why there are none
    QPushButton* CancelBtn = nullptr;

    // The data whose rows are resampled; none, or data without rows, turns the bootstrap off
    // with the reason as the box's tooltip. New data drop the runs kept.
    void SetData(std::shared_ptr<const analysis::PreparedData> data);
    // The intervals of `report` when they are asked for and computed; when asked for and not yet
    // computed, starts computing them (Finished follows) and gives none.
    std::optional<factor::SolutionBootstrap> IntervalsFor(const analysis::SolutionReport& report);
    bool Running() const;
    void Cancel();

signals:
    void SettingsChanged(); // the box, resamples or seed changed
    void Finished();        // a run ended: the intervals of the settings shown are ready

private:
    void ShowProgress();
    std::string Key(const analysis::SolutionReport& report) const;

    std::shared_ptr<const analysis::PreparedData> data_;
    SimulationRunner* runner_ = nullptr;
    QTimer* progressTimer_ = nullptr;
    QElapsedTimer runClock_;
};

} // namespace tarvodex::windows
