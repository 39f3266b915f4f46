// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/data_variables_dialog.h"

#include "analysis/variable_advice.h"
#include "data/data_set.h"
#include "data/polychoric.h"
#include "engine/number_format.h"
#include "windows/app_settings.h"
#include "windows/named.h"
#include "windows/qt_text.h"
#include "windows/simulation_panel.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QUrl>
#include <QVBoxLayout>

namespace tarvodex::windows {

namespace {

// The settings key of a file's remembered choice, followed by its full path.
const QString kChoiceKey = QStringLiteral("variableChoices/");

} // namespace

// Lists the columns that can be analysed, restores earlier choices, then connects the signals and
// lays the dialog out. The restoring comes before the connections, so filling the list does not
// run ShowSummary() row by row; the one call at the end does that work. Read raw_ in the body,
// never raw, which has been moved from.
DataVariablesDialog::DataVariablesDialog(const QString& path, data::RawColumns raw, QWidget* parent)
    : QDialog(parent), path_(path), raw_(std::move(raw)) {
    setObjectName(QStringLiteral("DataVariablesDialog"));
    setWindowTitle(QStringLiteral("Variables of %1").arg(QFileInfo(path).fileName()));
    setAccessibleName(windowTitle());
    Variables = Named(new QListWidget, "VariablesList", QStringLiteral("Variables to analyse"));
    // Several rows at once: Shift and Ctrl select, Ctrl+A selects all, Space ticks or unticks
    // the selected rows, and so does a click on any selected row's box.
    Variables->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Lets eventFilter() see the Space key before the list handles it.
    Variables->installEventFilter(this);
    // Room for about 22 lines of text: with a font height of 15 pixels the list is at least 330
    // high.
    Variables->setMinimumHeight(22 * Variables->fontMetrics().height());
    FilterFld = Named(new QLineEdit, "VariablesFilter", QStringLiteral("Filter variables"));
    FilterFld->setPlaceholderText(QStringLiteral("Filter by name or label"));
    FilterFld->setClearButtonEnabled(true);
    SelectAllBtn = Named(new QPushButton(QStringLiteral("Select &All")), "SelectAllBtn",
                         QStringLiteral("Select All"));
    SelectNoneBtn = Named(new QPushButton(QStringLiteral("Select &None")), "SelectNoneBtn",
                          QStringLiteral("Select None"));
    // Ticked at first: the variables analysed when none are named, whether or not they can be.
    std::string rowNumber;
    std::vector<std::string> defaults;
    for (const std::size_t j : data::DefaultColumns(raw_, rowNumber))
        defaults.push_back(raw_.Names[j]);
    // The choice made the last time this file was opened, where it still fits the file.
    const QStringList remembered = RememberedChoice(path_);
    QStringList text;
    QStringList badCells; // columns of numbers left out for a cell that is not one
    const bool rowLabels = data::HasRowLabels(raw_);
    // Starts at 1 when the first column holds row names, so that column is neither listed nor
    // checked for bad cells.
    for (std::size_t j = rowLabels ? 1 : 0; j < raw_.Names.size(); ++j) {
        const QString name = ToQString(raw_.Names[j]);
        // Checked before the text flag, so a column with a reported problem appears once, with its
        // own message, and not again among the text columns.
        if (const std::string problem = data::BadCellProblem(raw_, j); !problem.empty()) {
            badCells << ToQString(problem);
            continue;
        }
        if (raw_.Text[j]) {
            text << name;
            continue;
        }
        // Labels may be shorter than Names, hence the bound check. The conditional yields a
        // temporary string, which the reference keeps alive to the end of this pass.
        const std::string& label = j < raw_.Labels.size() ? raw_.Labels[j] : std::string();
        // Passing the list to the constructor appends the item and gives the list ownership of it.
        auto* item = new QListWidgetItem(
            label.empty() ? name : QStringLiteral("%1 \u2014 %2").arg(name, ToQString(label)),
            Variables);
        // The bare name is kept apart from the shown text, which may carry a label or a note.
        // Chosen() and LeaveOutBackground() go by this value, so it must match the name in raw_.
        item->setData(Qt::UserRole, name);
        // An SPSS or Stata file's value labels tell items from background variables.
        if (const std::string labels = data::DescribeValueLabels(raw_, j); !labels.empty())
            item->setToolTip(ToQString(labels));
        // An empty remembered list counts as no choice, and the defaults apply. Otherwise only
        // remembered names are ticked, and names the file no longer has drop out: with a and c
        // remembered and a and b in the file, only a is ticked.
        const bool on = remembered.isEmpty() ? std::find(defaults.begin(), defaults.end(),
                                                         raw_.Names[j]) != defaults.end()
                                             : remembered.contains(name);
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        // Replaces the whole shown text, label included. The row can still be ticked, since the
        // name in its user data is unchanged.
        if (raw_.Names[j] == rowNumber)
            item->setText(name + QStringLiteral(" (counts 1, 2, 3 \u2026: row numbers, left out)"));
    }
    QStringList leftOut;
    if (rowLabels)
        leftOut << QStringLiteral("The first column, whose header is empty, holds row names and "
                                  "is left out.");
    if (!text.isEmpty())
        leftOut << QStringLiteral("Left out, as they hold text: %1.")
                       .arg(text.join(QStringLiteral(", ")));
    leftOut << badCells;
    LeftOut = new QLabel(leftOut.join(u' '));
    LeftOut->setObjectName(QStringLiteral("TextVariables"));
    LeftOut->setWordWrap(true);
    LeftOut->setVisible(!leftOut.isEmpty());
    MissingBox = Named(new QComboBox, "MissingBox", QStringLiteral("Missing values"));
    // The order of these three items is a contract: Options() turns index 1 into pairwise and 2
    // into full information, and the index itself is saved in the settings. Moving an item would
    // change the meaning of choices already saved.
    MissingBox->addItem(QStringLiteral("Listwise: complete rows only"));
    MissingBox->addItem(QStringLiteral("Pairwise: each correlation from the rows it can use"));
    MissingBox->addItem(
        QStringLiteral("Full-information ML: every row with a value (continuous data)"));
    CorrelationBox = Named(new QComboBox, "CorrelationBox", QStringLiteral("Correlation"));
    // Here the enum value travels as item data, and is also what gets saved, so the items may be
    // reordered but the enum's numbers may not change.
    CorrelationBox->addItem(QStringLiteral("Pearson"),
                            static_cast<int>(analysis::Correlation::Pearson));
    CorrelationBox->addItem(QStringLiteral("Spearman (ranks)"),
                            static_cast<int>(analysis::Correlation::Spearman));
    CorrelationBox->addItem(QStringLiteral("Polychoric (ordinal items)"),
                            static_cast<int>(analysis::Correlation::Polychoric));
    AnalysisBox = Named(new QComboBox, "DataAnalysisBox", QStringLiteral("Analysis"));
    // Each item's data is the retention window's index for it.
    AnalysisBox->addItem(QStringLiteral("Principal components"), 0);
    AnalysisBox->addItem(QStringLiteral("Common factor"), 1);
    RandomSourceBox =
        Named(new QComboBox, "DataRandomSourceBox", QStringLiteral("Random eigenvalues"));
    RandomSourceBox->addItem(QStringLiteral("Simulated normal data"),
                             static_cast<int>(SimulationPanel::SimulateSource));
    RandomSourceBox->addItem(QStringLiteral("Permuted data (complete rows only)"),
                             static_cast<int>(SimulationPanel::PermuteSource));
    for (const auto& [box, name] :
         {std::pair{AnalysisBox, "analysis"}, std::pair{RandomSourceBox, "source"}}) {
        // This file's own choice comes first, then the last one made for any file, then 0. With
        // nothing saved for the file and a last analysis of 1, the box starts at Common factor.
        const auto remembered = RememberedFileSetting(path_, QLatin1String(name));
        const auto last = remembered ? remembered : RememberedFileSetting({}, QLatin1String(name));
        // findData() gives -1 for a saved number that no item has; the box then stays at its first
        // item.
        if (const int index = box->findData(last.value_or(0)); index >= 0)
            box->setCurrentIndex(index);
    }
    Advice = new QLabel;
    Advice->setObjectName(QStringLiteral("OrdinalAdvice"));
    Advice->setAccessibleName(QStringLiteral("Advice on the variables"));
    Advice->setWordWrap(true);
    LeaveOutBtn = Named(new QPushButton, "LeaveOutBtn", QString());
    // A push button in a dialog may act as the default one when it has the focus; this keeps
    // Return from pressing it.
    LeaveOutBtn->setAutoDefault(false);
    LeaveOutBtn->hide();
    Summary = new QLabel;
    Summary->setObjectName(QStringLiteral("VariablesSummary"));
    Summary->setAccessibleDescription(QStringLiteral("Subjects and variables"));
    Summary->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Connected only now, as setting an item's data, text or tick above would otherwise have
    // called FollowTick() for rows still being built.
    connect(Variables, &QListWidget::itemChanged, this, &DataVariablesDialog::FollowTick);
    connect(FilterFld, &QLineEdit::textChanged, this, &DataVariablesDialog::Filter);
    connect(SelectAllBtn, &QPushButton::clicked, this, [this] { TickShown(Qt::Checked); });
    connect(SelectNoneBtn, &QPushButton::clicked, this, [this] { TickShown(Qt::Unchecked); });
    connect(LeaveOutBtn, &QPushButton::clicked, this, &DataVariablesDialog::LeaveOutBackground);
    // The choices made for this file the last time it was opened.
    if (const auto missing = RememberedFileSetting(path_, QStringLiteral("missing"));
        missing && *missing >= 0 && *missing < MissingBox->count())
        MissingBox->setCurrentIndex(*missing);
    if (const auto kind = RememberedFileSetting(path_, QStringLiteral("correlation")))
        if (const int index = CorrelationBox->findData(*kind); index >= 0)
            CorrelationBox->setCurrentIndex(index);
    // Choices are saved on OK alone; Cancel leaves the settings as they were.
    connect(this, &QDialog::accepted, this, [this] {
        RememberChoice(path_, Chosen());
        RememberFileSetting(path_, QStringLiteral("missing"), MissingBox->currentIndex());
        RememberFileSetting(path_, QStringLiteral("correlation"),
                            CorrelationBox->currentData().toInt());
        RememberFileSetting(path_, QStringLiteral("analysis"), AnalysisBox->currentData().toInt());
        RememberFileSetting(path_, QStringLiteral("source"),
                            RandomSourceBox->currentData().toInt());
    });
    // Only these two boxes refresh the summary: the analysis and the source of random eigenvalues
    // play no part in it.
    connect(MissingBox, &QComboBox::currentIndexChanged, this, &DataVariablesDialog::ShowSummary);
    connect(CorrelationBox, &QComboBox::currentIndexChanged, this,
            &DataVariablesDialog::ShowSummary);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Missing values:"), MissingBox);
    form->addRow(QStringLiteral("Correlation:"), CorrelationBox);
    form->addRow(QStringLiteral("Analysis:"), AnalysisBox);
    form->addRow(QStringLiteral("Random eigenvalues:"), RandomSourceBox);
    form->addRow(Advice);
    form->addRow(LeaveOutBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Numeric variables (%1):")
                                     .arg(ToQString(raw_.Format.empty() ? "data" : raw_.Format))));
    auto* choosing = new QHBoxLayout;
    choosing->addWidget(FilterFld, 1);
    choosing->addWidget(SelectAllBtn);
    choosing->addWidget(SelectNoneBtn);
    layout->addLayout(choosing);
    layout->addWidget(Variables, 1);
    layout->addWidget(LeftOut);
    layout->addLayout(form);
    layout->addWidget(Summary);
    layout->addWidget(buttons);
    // The list first, as before the filter came: typing names goes to the filter box a Shift+Tab
    // away.
    setTabOrder(Variables, MissingBox);
    setTabOrder(MissingBox, CorrelationBox);
    setTabOrder(CorrelationBox, FilterFld);
    setTabOrder(FilterFld, SelectAllBtn);
    setTabOrder(SelectAllBtn, SelectNoneBtn);
    Variables->setFocus();
    // Must come after the layout is filled: ShowSummary() finds the button box among the dialog's
    // children, and adding it to the layout is what makes it one. This first call also decides
    // whether OK starts enabled.
    ShowSummary();
}

// Gives names in file order, whatever order they were ticked in. Rows hidden by the filter count
// too, so a filter never drops a ticked variable.
std::vector<std::string> DataVariablesDialog::Chosen() const {
    std::vector<std::string> chosen;
    for (int i = 0; i < Variables->count(); ++i)
        if (Variables->item(i)->checkState() == Qt::Checked)
            chosen.push_back(ToStdString(Variables->item(i)->data(Qt::UserRole).toString()));
    return chosen;
}

data::DataOptions DataVariablesDialog::Options() const {
    data::DataOptions options;
    options.Columns = Chosen();
    const int missing = MissingBox->currentIndex();
    // An index other than 1 or 2, including -1 for no selection, means listwise.
    options.Missing = missing == 1   ? data::MissingData::Pairwise
                      : missing == 2 ? data::MissingData::FullInformation
                                     : data::MissingData::Listwise;
    return options;
}

// Selects from the raw columns anew on each call. A selection that fails comes back with
// FailureMessage set, so test that before using the data.
data::DataSet DataVariablesDialog::ChosenData() const {
    return data::SelectVariables(raw_, Options());
}

analysis::Correlation DataVariablesDialog::Correlation() const {
    return static_cast<analysis::Correlation>(CorrelationBox->currentData().toInt());
}

// N and p for the variables ticked, or why they cannot be analysed; OK only when they can.
void DataVariablesDialog::ShowSummary() {
    // The text that stands when fewer than two variables are ticked; in that case no data are
    // selected and OK stays disabled.
    QString text = ToQString(data::kTooFewVariables);
    bool usable = false;
    QString advice;
    // Cleared before any test, so that an offer from an earlier selection cannot outlast it.
    background_.clear();
    const std::size_t chosen = Chosen().size();
    if (chosen >= 2) {
        const data::DataSet data = ChosenData();
        usable = data.FailureMessage.empty();
        if (usable) {
            // Background variables (id, age, sex …) chosen beside the measures: the advice says
            // which and why, and one click leaves them out.
            analysis::VariableAdvice variables = analysis::AdviseOnVariables(data);
            advice = ToQString(variables.Text);
            background_ = std::move(variables.LeaveOut);
        }
        // Full-information ML is Pearson's alone: say so before OK rather than after.
        if (usable && data.FullInformation && Correlation() != analysis::Correlation::Pearson) {
            usable = false;
            text = QString::fromUtf8(Correlation() == analysis::Correlation::Polychoric
                                         ? analysis::kFullInformationOrdinal
                                         : analysis::kFullInformationRanks);
        }
        // Polychoric correlations need ordinal items: say so before OK rather than after.
        if (usable && Correlation() == analysis::Correlation::Polychoric) {
            const data::OrdinalItems items =
                data::CodeOrdinalItems(data.Values, data.StoredRows, data.Names);
            // Replaces the summary with the reason the items cannot be coded, for example when the
            // ticked variables do not suit polychoric correlation.
            if (!items.FailureMessage.empty()) {
                usable = false;
                text = ToQString(items.FailureMessage);
            }
        }
        // The two checks above leave data.FailureMessage empty when they refuse, so neither branch
        // here overwrites the reason they put in text.
        if (usable)
            text = QStringLiteral("N = %1, p = %2: %3")
                       .arg(ToQString(engine::WithThousands(data.Rows)),
                            ToQString(engine::WithThousands(data.Names.size())),
                            ToQString(data::DescribeDataSet(data)));
        else if (!data.FailureMessage.empty())
            text = ToQString(data.FailureMessage);
    }
    Advice->setText(advice.isEmpty() ? QString() : advice + u'.');
    Advice->setAccessibleDescription(Advice->text());
    Advice->setVisible(!advice.isEmpty());
    Summary->setText(text);
    // OK follows usable on each refresh, which is why code that changes ticks with signals blocked
    // must call ShowSummary() itself.
    if (auto* box = findChild<QDialogButtonBox*>())
        box->button(QDialogButtonBox::Ok)->setEnabled(usable);
    const bool offer = !background_.empty();
    if (offer) {
        const QString caption =
            background_.size() == 1
                ? QStringLiteral("Leave Out \u201c%1\u201d").arg(ToQString(background_.front()))
                : QStringLiteral("Leave Out the %1 Background Variables").arg(background_.size());
        LeaveOutBtn->setText(caption);
        LeaveOutBtn->setAccessibleName(caption);
    }
    LeaveOutBtn->setVisible(offer);
    // The advice, the button and the summary may have appeared, gone or wrapped to other lines, so
    // the height needed is worked out again last.
    FitHeight();
}

void DataVariablesDialog::LeaveOutBackground() {
    // A copy, because ShowSummary() empties and refills background_.
    const std::vector<std::string> leave = background_;
    {
        // Unblocked, each untick would reach FollowTick(), which would untick the other selected
        // rows with it.
        const QSignalBlocker blocker(Variables); // these rows alone, whatever is selected
        for (int i = 0; i < Variables->count(); ++i) {
            QListWidgetItem* item = Variables->item(i);
            if (std::find(leave.begin(), leave.end(),
                          ToStdString(item->data(Qt::UserRole).toString())) != leave.end())
                item->setCheckState(Qt::Unchecked);
        }
    }
    ShowSummary();
}

// Sets the minimum height to what the layout needs at the present width, as wrapped labels grow
// taller when the dialog gets narrower. If 620 is needed and the minimum is 580, it becomes 620;
// the resize this may cause calls in again, finds the two equal and stops.
void DataVariablesDialog::FitHeight() {
    QLayout* contents = layout();
    if (contents == nullptr || !contents->hasHeightForWidth())
        return;
    const int needed = contents->totalHeightForWidth(width());
    if (needed > 0 && minimumHeight() != needed)
        setMinimumHeight(needed);
}

void DataVariablesDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    FitHeight();
}

// Ticks or unticks every variable that the filter shows.
void DataVariablesDialog::TickShown(Qt::CheckState state) {
    {
        // Keeps FollowTick() from carrying the change to selected rows that the filter hides, and
        // from redoing the summary for each row.
        const QSignalBlocker blocker(Variables);
        for (int i = 0; i < Variables->count(); ++i)
            if (!Variables->item(i)->isHidden())
                Variables->item(i)->setCheckState(state);
    }
    ShowSummary();
}

// A box ticked or unticked among several selected rows ticks or unticks them all.
void DataVariablesDialog::FollowTick(QListWidgetItem* item) {
    // A row outside the selection changes alone. With rows 2, 3 and 4 selected, a tick on 3 also
    // ticks 2 and 4, while a tick on 7 leaves them as they are.
    if (item->isSelected() && Variables->selectedItems().size() > 1) {
        // Without this each setCheckState() would emit itemChanged and enter this method again.
        const QSignalBlocker blocker(Variables);
        for (QListWidgetItem* selected : Variables->selectedItems())
            selected->setCheckState(item->checkState());
    }
    ShowSummary();
}

// Matches the shown text, so labels and the row-number note are searched as well as names. An
// empty filter matches every row. Ticks are untouched, and so the summary needs no refresh.
void DataVariablesDialog::Filter(const QString& text) {
    for (int i = 0; i < Variables->count(); ++i) {
        QListWidgetItem* item = Variables->item(i);
        item->setHidden(!item->text().contains(text, Qt::CaseInsensitive));
    }
}

bool DataVariablesDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Variables && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        const QList<QListWidgetItem*> selected = Variables->selectedItems();
        // With no row selected the key goes on to the list's own handling.
        if (!selected.isEmpty()) {
            // Space ticks the selected rows unless the current one is ticked: then it unticks them.
            QListWidgetItem* current = Variables->currentItem();
            // The current row decides for the whole selection: if it is selected and ticked, all
            // selected rows are unticked, even those that differ from it. A current row outside
            // the selection has no say, and the selected rows are ticked.
            const Qt::CheckState state =
                current != nullptr && current->isSelected() && current->checkState() == Qt::Checked
                    ? Qt::Unchecked
                    : Qt::Checked;
            {
                const QSignalBlocker blocker(Variables);
                for (QListWidgetItem* item : selected)
                    item->setCheckState(state);
            }
            ShowSummary();
            // Swallows the key; otherwise the list would handle Space too and could toggle the
            // current row back.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The file's full path, percent-encoded so that its slashes make no settings groups.
QString ChoiceKey(const QString& path) {
    // The absolute path gives a file one key however it was named when opened. Encoding leaves
    // plain ASCII, so fromLatin1() loses nothing: /tmp/a b.csv becomes %2Ftmp%2Fa%20b.csv.
    return kChoiceKey +
           QString::fromLatin1(QUrl::toPercentEncoding(QFileInfo(path).absoluteFilePath()));
}

// A key that was never written gives an empty list, which the dialog takes as no remembered
// choice.
QStringList RememberedChoice(const QString& path) {
    return AppSettings().value(ChoiceKey(path)).toStringList();
}

namespace {

// Under the file's key, or for an empty path the last choice made for any file.
QString FileSettingKey(const QString& path, const QString& name) {
    // File settings sit one level below the key that holds the list of names, as in
    // variableChoices/%2Ftmp%2Fa.csv/missing. The lastUsed entry cannot meet a file's key, because
    // an encoded absolute path contains a percent sign.
    return (path.isEmpty() ? kChoiceKey + QStringLiteral("lastUsed") : ChoiceKey(path)) + u'/' +
           name;
}

} // namespace

std::optional<int> RememberedFileSetting(const QString& path, const QString& name) {
    const QVariant value = AppSettings().value(FileSettingKey(path, name));
    bool ok = false;
    const int number = value.toInt(&ok);
    // Nothing saved and a value that does not read as a number both give nullopt, so callers can
    // tell them from a saved 0, which is a real choice.
    return value.isValid() && ok ? std::optional<int>(number) : std::nullopt;
}

// An empty path writes the entry shared by all files, the one the dialog falls back on for a file
// without its own.
void RememberFileSetting(const QString& path, const QString& name, int value) {
    AppSettings().setValue(FileSettingKey(path, name), value);
}

// Replaces the file's earlier list as a whole. Names are stored rather than column numbers, so the
// choice still fits after columns have moved.
void RememberChoice(const QString& path, const std::vector<std::string>& chosen) {
    QStringList names;
    for (const std::string& name : chosen)
        names << ToQString(name);
    AppSettings().setValue(ChoiceKey(path), names);
}

} // namespace tarvodex::windows
