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
class QHBoxLayout;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace tarvodex::windows {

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
    QComboBox* MethodBox = nullptr;   // maximum likelihood, minimum residual, WLSMV or ULSMV
    QComboBox* RotationBox = nullptr; // oblimin first
    QDoubleSpinBox* CutBox = nullptr; // the smallest loading that puts an item in a scale
    SolutionBootstrapPanel* Bootstrap = nullptr; // intervals: whether, how many, progress
    QLabel* DataText = nullptr;    // where rows had missing values: how they were handled
    QLabel* SummaryText = nullptr; // the solution in a sentence, or why there is none
    QTableWidget* LoadingsTable = nullptr;
    QTableWidget* CorrelationsTable = nullptr;
    QLabel* ReliabilityText = nullptr;
    QPushButton* CopyTsvBtn = nullptr;
    QPushButton* SaveCsvBtn = nullptr;
    QPushButton* CopyPaperBtn = nullptr;
    QPushButton* CopyMethodsBtn = nullptr;
    QPushButton* CopyLavaanBtn = nullptr;
    // Regression, Bartlett, ten Berge, or empirical Bayes modal (of a WLSMV or ULSMV fit).
    QComboBox* ScoreMethodBox = nullptr;
    QPushButton* SaveScoresBtn = nullptr;

    // The data whose solution the window shows (the data file behind the last Calculate) and,
    // where there is one yet, the number of factors recommended for them. New data are fitted
    // with the number chosen for the same file earlier in the session, else with the recommended
    // number; until that is known the window says it awaits it and fits nothing.
    void SetData(std::shared_ptr<const LoadedData> data, std::optional<std::size_t> recommended);
    // The solution with the recommended number, a number chosen for the data set aside: the
    // retention window's Factor Solution button.
    void ShowRecommended();
    // The retention window showed new results: their recommended number, where it is for the
    // data shown here, is taken up.
    static void FollowRetention();
    // Solves again with the chosen settings (each change does this by itself).
    void Recompute();
    const analysis::SolutionReport* Report() const { return report_ ? &*report_ : nullptr; }

    void CopyTsv();
    void SaveCsv();
    void CopyForPaper();
    void CopyMethodsText();
    // The structure as lavaan model syntax at the window's cut, as tarvodex-cli fit --format
    // lavaan writes it; a message says why for names lavaan cannot hold.
    void CopyLavaanModel();
    // The data's factor scores by the chosen method, saved as CSV beside the data, as
    // tarvodex-cli fit --scores writes them; a message says what they are and how well they
    // stand for the factors.
    void SaveFactorScores();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    SolutionWnd();
    ~SolutionWnd() override = default;

    // Where the number of factors shown comes from.
    enum class FactorsFrom { Awaited, Recommendation, Choice };

    void CreateControls();
    void CreateScoresControls(QHBoxLayout* row);
    // Empirical Bayes modal scores offered for a WLSMV or ULSMV fit only, otherwise said why not.
    void OfferScoreMethods();
    void ShowDataNotes();
    // The data of the last Calculate with the retention window's number for them, where it
    // has one; `buildRetention` builds that window where there is none.
    void Follow(bool buildRetention);
    void ShowFactorsAwaited(bool awaited);
    void ChooseFactors(int factors); // the user's number, remembered for the file
    void ShowAwaited();              // no number yet: says why, fits nothing
    QString FactorsSentence() const;
    void ShowReport();
    void AttachIntervals(); // the bootstrap's, once they are computed
    void ShowEmpty(const QString& why);
    void EnableExports(bool enabled);
    // The tables as tall as their rows, and the window, until the user sizes it, as large as
    // they need within the screen.
    void FitToContent();
    QString SuggestedFileName() const;
    void RestoreSettings();
    void SaveSettings() const;
    void AddMenuHandlers();

    std::shared_ptr<const LoadedData> data_;
    std::optional<std::size_t> recommended_; // for data_, once known
    FactorsFrom factorsFrom_ = FactorsFrom::Awaited;
    std::optional<analysis::SolutionReport> report_;
    bool sizedByUser_ = false; // a restored or hand-made size is kept
    QSize fittedSize_;         // the size FitToContent last gave
};

} // namespace tarvodex::windows
