// SPDX-License-Identifier: GPL-3.0-or-later
// The retention window: every observed eigenvalue's interval set against the random eigenvalues
// of a parallel analysis, as a scree plot, a table and a summary, with exports for a paper. An
// ordinary resizable window of our own, beside the fixed windows of the report.
#pragma once

#include "analysis/pipeline.h"
#include "engine/calculate.h"
#include "engine/criteria.h"
#include "engine/retention.h"
#include "simulation/bootstrap.h"
#include "simulation/parallel_analysis.h"
#include "windows/menu_item_accessors.h"
#include "windows/simulation_panel.h"
#include "windows/single_instance.h"

#include <memory>
#include <optional>

#include <QElapsedTimer>
#include <QMainWindow>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QSortFilterProxyModel;
class QTableView;
class QTableWidget;
class QTabWidget;
class QTimer;

namespace tarvodex::windows {

struct CalculationInputs;
struct LoadedData;
class RetentionHelpDialog;
class RetentionTableModel;
class ScreePlotWidget;
class SimulationRunner;

class RetentionWnd : public QMainWindow,
                     public MenuItemAccessors,
                     public SingleInstance<RetentionWnd> {
    Q_OBJECT
    friend class SingleInstance<RetentionWnd>;

public:
    // The single retention window, built hidden when there is none; callers show it.
    static RetentionWnd* instance();

    // How long a simulation runs before its progress bar appears (a seam for tests).
    static int& progressDelay();

    // Inputs: the main window's last Calculate fills the first three.
    QLineEdit* SubjectsFld = nullptr;
    QLineEdit* LabelFld = nullptr;
    // Says "of the full matrix" when a data file's reduced eigenvalues are analysed, as the table
    // and plot then show other values than the field's.
    QGroupBox* ObservedGroup = nullptr;
    QPlainTextEdit* ObservedFld = nullptr;
    QLabel* ObservedMessage = nullptr;
    SimulationPanel* Simulation = nullptr; // simulate (the default) or paste
    QWidget* PasteArea = nullptr;          // the pasted list and its settings
    QPlainTextEdit* RandomFld = nullptr;
    QCheckBox* DecimalCommaBox = nullptr;
    QComboBox* ColumnBox = nullptr;
    QLabel* RandomMessage = nullptr;
    QLineEdit* SourceFld = nullptr;
    // Settings.
    QComboBox* MethodBox = nullptr;   // "Bootstrap" only with a data file behind the inputs
    QSpinBox* ResamplesBox = nullptr; // the bootstrap's
    QComboBox* LevelBox = nullptr;
    QComboBox* DivisorBox = nullptr;
    QCheckBox* ReferenceLineBox = nullptr;
    // Results.
    QLabel* RunNote = nullptr; // above the summary while a run replaces the results shown
    QLabel* SummaryText = nullptr;
    ScreePlotWidget* Plot = nullptr;
    QTableView* Table = nullptr;
    // The eigenvalues' table and the criteria's, as two tabs under the plot.
    QTabWidget* ResultsTabs = nullptr;
    QTableWidget* CriteriaTable = nullptr; // criterion, number, note
    QPushButton* SavePlotBtn = nullptr;
    QPushButton* FigureSizeBtn = nullptr;
    QPushButton* CopyImageBtn = nullptr;
    QPushButton* PrintPlotBtn = nullptr;
    QPushButton* CopyMethodsBtn = nullptr;
    QPushButton* HelpBtn = nullptr;      // opens How to Read This
    QPushButton* SolutionBtn = nullptr;  // the data's factor solution, with the recommended number
    RetentionHelpDialog* Help = nullptr; // made when first asked for

    // Reads the inputs and brings table, plot and summary up to date (changes do this by
    // themselves a moment after the last keystroke).
    void Recompute();
    void FillFrom(const CalculationInputs& inputs);
    const engine::RetentionAnalysis& Analysis() const;

    // The recommended number of factors of the results shown, when they are current, are of
    // `data` and have one.
    std::optional<std::size_t> RecommendedFactorsFor(const LoadedData& data) const;

    // The selected rows, in the table's order, as tab-separated text with a header row.
    QString SelectedRowsAsTsv() const;

public slots:
    // Puts the selected rows on the clipboard: the Copy key and Edit > Copy in the table.
    void CopySelectedRows();

public:
    void ChooseFigureSize();
    void ShowHelp(); // How to Read This, beside the window
    void SavePlotAs();
    void CopyImage();
    void PrintPlot();
    void CopyMethodsText();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    RetentionWnd();
    ~RetentionWnd() override = default;

    void CreateControls();
    QWidget* CreateInputs();
    QWidget* CreateResults();
    void ConnectInputs();
    void SetTabOrder();
    void AddMenuHandlers();
    void Event_EnableMenuItems();
    void RestoreSettings();
    void SaveSettings() const;

    engine::IntervalSettings ChosenSettings() const;
    void ShowColumns(const std::vector<std::string>& names, std::size_t chosen);
    // The request that the inputs and settings make, before its random source is chosen; the
    // window runs every criterion on fitted factor models.
    analysis::Request BaseRequest(const engine::ObservedInput& observed) const;
    void RecomputePasted(const engine::ObservedInput& observed);
    void RecomputeSimulated(const engine::ObservedInput& typed);
    void ShowRandomSource();
    void ShowSimulationProgress();
    // Stops the run, names it (and says when it found too little memory), and shows the last
    // complete results again with the settings they came from (or says there are none); Run
    // Again then starts the cancelled run anew.
    void CancelRun(bool outOfMemory = false);
    void RunAgain();
    // What the run's settings held: for the results shown, and for a cancelled run.
    struct RunFields {
        SimulationPanel::Fields Simulation;
        int Method = 0;
        int Level = 0;
        int Divisor = 0;
        int Resamples = 0;
    };
    RunFields CurrentRunFields() const;
    void ShowRunFields(const RunFields& fields); // without starting a run
    std::optional<RunFields> shownFields_;
    std::optional<RunFields> cancelledFields_;
    // The data file behind the inputs, if any: offers the permutation and the bootstrap.
    void FollowData();
    void ShowBootstrapSettings();
    // The request's stages through an analysis::Runner, its refusal shown as it words it: the
    // random eigenvalues and the bootstrap each from the cache, else started in the background
    // (the run's end computes again); then the results, their criteria on fitted factor models
    // at once without data (they need it) or from the cache, else shown as being computed until
    // their run ends.
    void RunStages(analysis::Request request);
    void ShowAnalysis(analysis::Result result);
    void ShowCriteriaTable();
    void ShowError(const QString& message);
    // While a run replaces the results shown: the plot, the criteria and the summary greyed, and
    // above them `running` with a sentence saying that they are the previous results.
    void MarkResultsBeingReplaced(const QString& running);
    // The plot and the criteria greyed (results not of the current inputs) or in full colour.
    void GreyResults(bool greyed);
    void GreySummary(bool greyed); // with the run's note above it shown, or hidden
    QString shownSummary_;         // of the last results shown, unmarked
    bool criteriaToTop_ = true;    // the next results start at the criteria table's top
    // Whether the plot, table and exports show the current inputs; the exports act only then.
    void SetResultsCurrent(bool current);
    bool resultsCurrent_ = false;

    SimulationRunner* runner_ = nullptr;
    QTimer* progressTimer_ = nullptr;
    QElapsedTimer runClock_;
    analysis::Request request_;              // behind the results shown
    analysis::Result result_;                // the results shown
    std::shared_ptr<const LoadedData> data_; // the data file behind the inputs
    QString randomSource_;                   // their source, for the plot's legend
    RetentionTableModel* model_ = nullptr;
    QSortFilterProxyModel* sorted_ = nullptr;
    QTimer* recomputeTimer_ = nullptr;
};

} // namespace tarvodex::windows
