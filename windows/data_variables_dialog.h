// SPDX-License-Identifier: GPL-3.0-or-later
// File > Open Data's variables dialog: the file's numeric variables to tick (a filter box, Select
// All and Select None, Space or a click ticking every selected row), the missing-data handling and
// the correlation, with N and p and any advice shown as the choice changes. The variables chosen
// for a file are remembered for the next time it is opened.
#pragma once

#include "analysis/prepared_data.h"
#include "data/raw_columns.h"

#include <optional>
#include <string>
#include <vector>

#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace tarvodex::windows {

class DataVariablesDialog : public QDialog {
    Q_OBJECT

public:
    DataVariablesDialog(const QString& path, data::RawColumns raw, QWidget* parent = nullptr);
    std::vector<std::string> Chosen() const;
    data::DataOptions Options() const;
    analysis::Correlation Correlation() const;
    // The variables chosen, with their rows, from the file as read once.
    data::DataSet ChosenData() const;

    QLineEdit* FilterFld = nullptr;       // shows only the variables whose name or label matches
    QPushButton* SelectAllBtn = nullptr;  // tick every variable shown
    QPushButton* SelectNoneBtn = nullptr; // untick every variable shown
    QListWidget* Variables = nullptr;     // each numeric variable, with its label where it has one
    QComboBox* MissingBox = nullptr;
    QComboBox* CorrelationBox = nullptr;
    // The retention window's analysis and random source for these data, chosen before the first
    // run so that it is the one wanted: the file's last ones, else the last used.
    QComboBox* AnalysisBox = nullptr;
    QComboBox* RandomSourceBox = nullptr;
    // "25 of 28 variables look like items with 6 categories …; the other 3 look like background
    // variables (…): leave them out …"
    QLabel* Advice = nullptr;
    QLabel* LeftOut = nullptr; // the text variables, which cannot be analysed
    QLabel* Summary = nullptr; // "197 rows of 6 variables (comma-separated) …"
    // Unticks, in one click, the chosen variables the advice calls background variables (an ID,
    // age, sex, school …), shown when it proposes leaving them out.
    QPushButton* LeaveOutBtn = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShowSummary();
    void TickShown(Qt::CheckState state);
    void FollowTick(QListWidgetItem* item);
    void Filter(const QString& text);
    void LeaveOutBackground();
    // Wrapped lines that appear or grow take room below the list, never over it: the dialog is
    // kept at least as tall as its contents need at its width.
    void FitHeight();
    QString path_;
    std::vector<std::string> background_; // the chosen variables LeaveOutBtn unticks
    data::RawColumns raw_;
};

// The variables last chosen for the file at `path` (empty when none), and remembering a choice.
QStringList RememberedChoice(const QString& path);
void RememberChoice(const QString& path, const std::vector<std::string>& chosen);
// A choice made for the data file at `path` ("correlation", "missing", "analysis", "source"),
// kept so that reopening the file, Open Recent Data too, starts from it; an empty path keeps the
// last choice made for any file.
std::optional<int> RememberedFileSetting(const QString& path, const QString& name);
void RememberFileSetting(const QString& path, const QString& name, int value);

} // namespace tarvodex::windows
