// SPDX-License-Identifier: GPL-3.0-or-later
// The Factor Solution window: the open data file's rotated solution for a chosen number of
// factors (the retention window's recommended number to begin with), its fit and the reliability
// of its scales, with exports for a paper. An ordinary resizable window of our own.
#pragma once

#include "analysis/solution_report.h"
#include "windows/menu_item_accessors.h"
#include "windows/single_instance.h"

#include <memory>
#include <optional>

#include <QMainWindow>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace tarvodex {

struct LoadedData;
class SolutionBootstrapPanel;

class SolutionWnd : public QMainWindow,
                    public MenuItemAccessors,
                    public SingleInstance<SolutionWnd> {
    Q_OBJECT
    friend class SingleInstance<SolutionWnd>;

public:
    // The single window, built hidden when there is none; callers show it.
    static SolutionWnd* instance();

    QSpinBox* FactorsBox = nullptr;
    QComboBox* MethodBox = nullptr;   // maximum likelihood or minimum residual
    QComboBox* RotationBox = nullptr; // oblimin first
    QDoubleSpinBox* CutBox = nullptr; // the smallest loading that puts an item in a scale
    SolutionBootstrapPanel* Bootstrap = nullptr; // intervals: whether, how many, progress
    QLabel* SummaryText = nullptr;               // the solution in a sentence, or why there is none
    QTableWidget* LoadingsTable = nullptr;
    QTableWidget* CorrelationsTable = nullptr;
    QLabel* ReliabilityText = nullptr;
    QPushButton* CopyTsvBtn = nullptr;
    QPushButton* SaveCsvBtn = nullptr;
    QPushButton* CopyPaperBtn = nullptr;
    QPushButton* CopyMethodsBtn = nullptr;

    // The data whose solution the window shows (the data file behind the last Calculate); a
    // recommended number of factors, where there is one, becomes the number shown.
    void SetData(std::shared_ptr<const LoadedData> data, std::optional<std::size_t> recommended);
    // Solves again with the chosen settings (each change does this by itself).
    void Recompute();
    const analysis::SolutionReport* Report() const { return report_ ? &*report_ : nullptr; }

    void CopyTsv();
    void SaveCsv();
    void CopyForPaper();
    void CopyMethodsText();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    SolutionWnd();
    ~SolutionWnd() override = default;

    void CreateControls();
    void ShowReport();
    void AttachIntervals(); // the bootstrap's, once they are computed
    void ShowEmpty(const QString& why);
    void EnableExports(bool enabled);
    void RestoreSettings();
    void SaveSettings() const;
    void AddMenuHandlers();

    std::shared_ptr<const LoadedData> data_;
    std::optional<analysis::SolutionReport> report_;
};

} // namespace tarvodex
