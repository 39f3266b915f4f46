// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/retention_wnd.h"

#include "engine/calculate.h"
#include "engine/counted.h"
#include "engine/criteria.h"
#include "engine/criteria_catalogue.h"
#include "engine/criteria_table.h"
#include "engine/entries.h"
#include "engine/number_format.h"
#include "engine/random_list.h"
#include "plot/plot_export.h"
#include "windows/control_wnd.h"
#include "windows/data_variables_dialog.h"
#include "windows/description_wnd.h"
#include "windows/last_calculation.h"
#include "windows/menu.h"
#include "windows/menu_handlers.h"
#include "windows/qt_text.h"
#include "windows/recommended_row.h"
#include "windows/retention_table_model.h"
#include "windows/scree_plot_widget.h"
#include "windows/show_window.h"
#include "windows/simulation_panel.h"
#include "windows/simulation_runner.h"
#include "windows/solution_wnd.h"
#include "windows/status_controls.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>

namespace tarvodex::windows {

namespace {

constexpr int kMinimumWidth = 760;
constexpr int kMinimumHeight = 520;

QString Summary(const engine::RetentionAnalysis& analysis) {
    QString text;
    if (analysis.HasRandom) {
        const auto count = [&analysis](std::size_t n) {
            return ToQString(analysis.Factors ? engine::Counted(n, "factor", "factors")
                                              : engine::Counted(n, "component", "components"));
        };
        text = QStringLiteral("The interval rule retains %1; parallel analysis alone retains %2.")
                   .arg(count(analysis.RetainedByIntervals),
                        count(analysis.RetainedByParallelAnalysis));
    } else {
        text =
            QStringLiteral("Paste the random eigenvalues of a parallel analysis to see how many "
                           "%1 to retain.")
                .arg(analysis.Factors ? QStringLiteral("factors") : QStringLiteral("components"));
    }
    for (const std::string& warning : analysis.Warnings)
        text += u' ' + ToQString(warning);
    return text;
}

// The recommended number first, with its evidence; nothing without one.
QString RecommendationSummary(const engine::CriteriaCounts& criteria) {
    if (!criteria.Recommended)
        return {};
    return ToQString(engine::RecommendationLine(*criteria.Recommended)) + u' ';
}

// "NEST, Hull and SMT".
QString JoinedWithAnd(const QStringList& names) {
    QString joined = names.join(QStringLiteral(", "));
    if (names.size() > 1)
        joined.replace(joined.lastIndexOf(QStringLiteral(", ")), 2, QStringLiteral(" and "));
    return joined;
}

// One count per criterion, beside the summary line.
QString CriteriaSummary(const engine::RetentionAnalysis& analysis,
                        const engine::CriteriaCounts& criteria) {
    QStringList counts;
    // The criteria on fitted factor models: counts, or why not, grouped by reason.
    std::vector<std::pair<QString, QStringList>> reasons; // reason, criteria
    for (const engine::CriterionEntry& entry : engine::CriteriaCatalogue()) {
        const QString name = ToQString(std::string(entry.ShortName));
        const std::optional<std::size_t> count = entry.Count(analysis, criteria);
        if (entry.Model == nullptr) {
            const std::optional<std::size_t> second =
                entry.SecondCount ? entry.SecondCount(analysis, criteria) : std::nullopt;
            if (entry.Shown == engine::CriterionShown::Always && !count)
                counts << name + u' ' + ToQString(std::string(entry.Unavailable));
            else if (count && entry.SecondCount == nullptr)
                counts << QStringLiteral("%1 %2").arg(name).arg(*count);
            else if (count && second)
                counts << QStringLiteral("%1 %2 (%3 %4)")
                              .arg(name)
                              .arg(*count)
                              .arg(ToQString(std::string(entry.SecondLabel)))
                              .arg(*second);
            continue;
        }
        const engine::ModelCriterion& criterion = criteria.*entry.Model;
        if (!criterion.Chosen)
            continue;
        if (count) {
            QString text = QStringLiteral("%1 %2").arg(name).arg(*count);
            if (const std::string spread = engine::RunSpread(criterion); !spread.empty())
                text += QStringLiteral(" (%1)").arg(ToQString(spread));
            if (const std::string heywood = engine::HeywoodText(criterion); !heywood.empty())
                text += QStringLiteral(" (%1 in its fit)").arg(ToQString(heywood));
            counts << text;
            continue;
        }
        const QString reason = criterion.Unavailable.empty()
                                   ? QStringLiteral("being computed\u2026")
                                   : ToQString(criterion.Unavailable);
        auto found = std::find_if(reasons.begin(), reasons.end(),
                                  [&](const auto& r) { return r.first == reason; });
        if (found == reasons.end())
            reasons.push_back({reason, {name}});
        else
            found->second << name;
    }
    // "NEST, comparison data, Hull and SMT need the data"; "Hull: no solution inside the hull".
    for (const auto& [reason, names] : reasons) {
        const QString joined = JoinedWithAnd(names);
        if (reason.startsWith(QStringLiteral("needs ")))
            counts << joined +
                          (names.size() > 1 ? QStringLiteral(" need ")
                                            : QStringLiteral(" needs ")) +
                          reason.mid(6);
        else
            counts << joined + QStringLiteral(": ") + reason;
    }
    // A list that ends with "being computed…" takes no full stop after the ellipsis.
    const QString list = counts.join(QStringLiteral(", "));
    QString text = QStringLiteral("Criteria: %1").arg(list) +
                   (list.endsWith(u'\u2026') ? QString() : QStringLiteral("."));
    if (criteria.ModelSettings.OnPearsonOfItems && criteria.AnyModelCriterion()) {
        QStringList fitted;
        for (const engine::CriterionEntry& entry : engine::CriteriaCatalogue())
            if (entry.FitsPearsonOfItems)
                fitted << ToQString(std::string(entry.ShortName));
        text += u' ' + JoinedWithAnd(fitted) +
                QStringLiteral(" fitted the items' Pearson correlations.");
    }
    return text;
}

// What the reader made of the pasted list, and where a column is to be chosen, where to do it.
std::string RandomListMessage(const engine::RandomListReading& random) {
    if (random.NeedsColumnChoice)
        return random.FailureMessage + " Pick it in the Column list.";
    if (random.AmbiguousComma)
        return random.FailureMessage +
               " Tick \u201cDecimal commas\u201d, or separate the numbers with blanks.";
    if (!random.FailureMessage.empty())
        return random.FailureMessage;
    std::string message =
        engine::Counted(random.Values.size(), "random eigenvalue", "random eigenvalues") + " read.";
    if (!random.Note.empty())
        message += " " + random.Note;
    return message;
}

} // namespace

RetentionWnd* RetentionWnd::instance() {
    if (existing() == nullptr)
        Build();
    return existing();
}

RetentionWnd::RetentionWnd() : QMainWindow(nullptr) {
    setAttribute(Qt::WA_DeleteOnClose);
    Menu::instance()->InstallOn(this);
    setObjectName(QStringLiteral("RetentionWnd"));
    setWindowTitle(QStringLiteral("Retention"));
    setAccessibleName(QStringLiteral("Retention"));
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    resize(1100, 760); // every input and every table column in view
    CreateControls();
    RestoreSettings();
    AddMenuHandlers();
    // Quitting from the main window closes no other window first: keep this one's settings then.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &RetentionWnd::SaveSettings);
    if (const auto& inputs = LastCalculation::instance()->Inputs())
        FillFrom(*inputs);
    connect(LastCalculation::instance(), &LastCalculation::Changed, this, [this] {
        if (const auto& inputs = LastCalculation::instance()->Inputs())
            FillFrom(*inputs);
    });
    Recompute();
}

void RetentionWnd::FillFrom(const CalculationInputs& inputs) {
    SubjectsFld->setText(inputs.Subjects);
    LabelFld->setText(inputs.Label);
    ObservedFld->setPlainText(inputs.Eigenvalues);
    Recompute();
}

engine::IntervalSettings RetentionWnd::ChosenSettings() const {
    engine::IntervalSettings settings;
    settings.Method = static_cast<engine::IntervalMethod>(MethodBox->currentData().toInt());
    settings.Level = LevelBox->currentData().toDouble();
    settings.Divisor = static_cast<engine::DivisorChoice>(DivisorBox->currentData().toInt());
    return settings;
}

void RetentionWnd::Recompute() {
    Simulation->RunAgainBtn->hide(); // a run with the fields as they stand
    recomputeTimer_->stop();
    FollowData(); // first: a file opened again brings back its analysis
    // A list pasted without a line ending after its last value keeps that value.
    std::string observedText = ToStdString(ObservedFld->toPlainText());
    engine::EndLastLine(observedText);
    // A common factor analysis's reduced eigenvalues may be at or below zero.
    const bool reduced = Simulation->Simulating() && Simulation->AnalysisBox->currentIndex() == 1;
    const engine::ObservedInput observed = engine::ReadObservedInput(
        ToStdString(SubjectsFld->text()), std::move(observedText), reduced);
    ShowRandomSource();
    // Before the first Calculate there is nothing to show: say where the data come from.
    if (!LastCalculation::instance()->Inputs() && SubjectsFld->text().isEmpty() &&
        ObservedFld->toPlainText().trimmed().isEmpty()) {
        Announce(ObservedMessage, QStringLiteral("No eigenvalues yet."));
        Announce(RandomMessage, QString());
        SetResultsCurrent(false);
        GreyResults(true);
        GreySummary(false);
        Announce(SummaryText, QStringLiteral("Calculate in the main window first, or open a data "
                                             "file with File > Open Data."));
        return;
    }
    Announce(ObservedMessage, observed.FailureMessage.empty()
                                  ? ToQString(engine::Counted(observed.Eigenvalues.size(),
                                                              "eigenvalue", "eigenvalues") +
                                              " read.")
                                  : ToQString(observed.FailureMessage));
    if (!observed.FailureMessage.empty()) {
        ShowError(ToQString(observed.FailureMessage));
        return;
    }
    if (Simulation->Simulating())
        RecomputeSimulated(observed);
    else
        RecomputePasted(observed);
}

analysis::Request RetentionWnd::BaseRequest(const engine::ObservedInput& observed) const {
    analysis::Request request;
    request.Subjects = observed.Subjects;
    request.Typed = observed.Eigenvalues;
    if (data_)
        request.Data = data_->Prepared;
    request.Interval = ChosenSettings();
    request.Resamples = static_cast<std::size_t>(ResamplesBox->value());
    request.Simulation.Seed = Simulation->SeedFld->text().toULongLong();
    request.ModelCriteria = analysis::ModelCriteriaChoice::All();
    return request;
}

void RetentionWnd::RecomputePasted(const engine::ObservedInput& observed) {
    randomSource_ = SourceFld->text().trimmed();
    engine::RandomListReading random;
    const QString randomText = RandomFld->toPlainText();
    if (!randomText.trimmed().isEmpty()) {
        engine::RandomListOptions options;
        options.DecimalComma = DecimalCommaBox->isChecked();
        if (ColumnBox->currentData().toInt() > 0)
            options.Column = std::to_string(ColumnBox->currentData().toInt());
        random = engine::ReadRandomList(ToStdString(randomText), options);
        ShowColumns(random.ColumnNames, random.Column);
        Announce(RandomMessage, ToQString(RandomListMessage(random)));
    } else {
        ShowColumns({}, 0);
        Announce(RandomMessage, QStringLiteral("No random eigenvalues yet."));
    }
    if (!random.FailureMessage.empty()) {
        ShowError(ToQString(RandomListMessage(random)));
        return;
    }
    analysis::Request request = BaseRequest(observed);
    request.Source =
        random.Values.empty() ? analysis::RandomSource::None : analysis::RandomSource::Given;
    request.GivenRandom = std::move(random.Values);
    request.GivenSource = ToStdString(randomSource_);
    RunStages(std::move(request));
}

void RetentionWnd::FollowData() {
    const auto& data = LastCalculation::instance()->Data();
    // The data stay behind the inputs only while these are exactly the numbers the file gave.
    const bool fromData = data && SubjectsFld->text().trimmed() == data->Subjects &&
                          ObservedFld->toPlainText() == data->Eigenvalues;
    std::shared_ptr<const LoadedData> current = fromData ? data : nullptr;
    const bool changed = current != data_;
    if (changed) {
        runner_->Forget(); // permutations and resamples of other data
        data_ = std::move(current);
        criteriaToTop_ = true;
    }
    // Shuffling and resampling take whole rows: they need the complete rows of listwise deletion.
    const bool resamplable = data_ && data_->Prepared->Resamplable();
    Simulation->OfferPermutation(resamplable);
    // A file opened again starts from the analysis and random source last used on it, so that
    // its first run is the one wanted.
    if (changed && data_) {
        SimulationPanel::Fields fields = Simulation->CurrentFields();
        if (const auto source = RememberedFileSetting(data_->Path, QStringLiteral("source"));
            source && *source >= 0 && *source < Simulation->SourceBox->count())
            fields.Source = *source;
        if (const auto analysis = RememberedFileSetting(data_->Path, QStringLiteral("analysis"));
            analysis && *analysis >= 0 && *analysis < Simulation->AnalysisBox->count())
            fields.Analysis = *analysis;
        Simulation->ShowFields(fields);
    }
    const int bootstrap = MethodBox->findData(static_cast<int>(engine::IntervalMethod::Bootstrap));
    if (resamplable && bootstrap < 0) {
        MethodBox->addItem(QStringLiteral("Bootstrap (resampled data)"),
                           static_cast<int>(engine::IntervalMethod::Bootstrap));
    } else if (!resamplable && bootstrap >= 0) {
        const QSignalBlocker blocker(MethodBox);
        if (MethodBox->currentIndex() == bootstrap)
            MethodBox->setCurrentIndex(0);
        MethodBox->removeItem(bootstrap);
    }
    ShowBootstrapSettings();
    SolutionBtn->setEnabled(data_ != nullptr);
    SolutionBtn->setToolTip(data_ ? QStringLiteral("The data's rotated factor solution with the "
                                                   "recommended number of factors.")
                                  : QStringLiteral("The factor solution needs a data file: open "
                                                   "one with File > Open Data."));
    setWindowTitle(data_ ? QStringLiteral("Retention \u2014 %1 (N = %2, p = %3)")
                               .arg(QFileInfo(data_->Path).fileName(),
                                    ToQString(engine::WithThousands(data_->Prepared->Data.Rows)),
                                    ToQString(engine::WithThousands(data_->Prepared->Variables())))
                         : QStringLiteral("Retention"));
    setAccessibleName(windowTitle());
}

void RetentionWnd::ShowBootstrapSettings() {
    const bool shown = ChosenSettings().Method == engine::IntervalMethod::Bootstrap;
    if (auto* form = qobject_cast<QFormLayout*>(ResamplesBox->parentWidget()->layout()))
        form->setRowVisible(ResamplesBox, shown);
}

// The column chooser shows a table's columns; it keeps the user's choice while the columns stay.
void RetentionWnd::ShowColumns(const std::vector<std::string>& names, std::size_t chosen) {
    const QSignalBlocker blocker(ColumnBox);
    QStringList items;
    for (std::size_t i = 1; i <= names.size(); ++i)
        items << ToQString(engine::DescribeColumn(names, i));
    QStringList shown;
    for (int i = 1; i < ColumnBox->count(); ++i)
        shown << ColumnBox->itemText(i);
    if (shown != items) {
        ColumnBox->clear();
        ColumnBox->addItem(QStringLiteral("Choose a column"), 0);
        for (int i = 0; i < items.size(); ++i)
            ColumnBox->addItem(items[i], i + 1);
    }
    ColumnBox->setCurrentIndex(static_cast<int>(chosen));
    if (auto* form = qobject_cast<QFormLayout*>(ColumnBox->parentWidget()->layout()))
        form->setRowVisible(ColumnBox, !names.empty());
}

void RetentionWnd::ShowAnalysis(analysis::Result result) {
    result_ = std::move(result);
    const engine::RetentionAnalysis& analysis = result_.Analysis;
    model_->SetAnalysis(analysis);
    // The Note column shows only when the bootstrap marked a component.
    Table->setColumnHidden(RetentionTableModel::Note,
                           std::none_of(analysis.Components.begin(), analysis.Components.end(),
                                        [](const engine::ComponentResult& c) {
                                            return c.NotSeparated || c.NoInterval;
                                        }));
    Plot->SetData(plot::ScreePlotDataFrom(analysis, LabelFld->text(), ReferenceLineBox->isChecked(),
                                          randomSource_));
    shownFields_ = CurrentRunFields();
    // What these data were analysed with, for their next opening; and as the last used, for
    // the variables dialog of a file opened for the first time.
    if (data_)
        for (const QString& path : {data_->Path, QString()}) {
            RememberFileSetting(path, QStringLiteral("source"),
                                Simulation->SourceBox->currentIndex());
            RememberFileSetting(path, QStringLiteral("analysis"),
                                Simulation->AnalysisBox->currentIndex());
        }
    // Kaiser's line belongs to principal components: a common factor plot draws none.
    ReferenceLineBox->setEnabled(!analysis.Factors);
    const QString observed = data_ && analysis.Reduced
                                 ? QStringLiteral("Observed eigenvalues of the full matrix")
                                 : QStringLiteral("Observed eigenvalues");
    ObservedGroup->setTitle(observed);
    ObservedGroup->setAccessibleName(observed);
    ShowCriteriaTable();
    GreyResults(false);
    GreySummary(false);
    SetResultsCurrent(true);
    shownSummary_ = RecommendationSummary(result_.Criteria) + Summary(analysis) + u' ' +
                    CriteriaSummary(analysis, result_.Criteria);
    Announce(SummaryText, shownSummary_);
    SolutionWnd::FollowRetention(); // it takes up the recommended number
}

// Every criterion's count in rows, the recommended number first and in bold.
void RetentionWnd::ShowCriteriaTable() {
    const std::vector<engine::CriterionRow> rows =
        engine::CriteriaRows(result_.Analysis, result_.Criteria);
    CriteriaTable->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const engine::CriterionRow& row = rows[static_cast<std::size_t>(r)];
        auto* name = new QTableWidgetItem(ToQString(row.Name));
        auto* count = new QTableWidgetItem(row.Count ? QString::number(*row.Count) : QString());
        count->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* note = new QTableWidgetItem(ToQString(row.Note));
        if (r == 0 && result_.Criteria.Recommended)
            MarkRecommendedRow({name, count, note}, *result_.Criteria.Recommended);
        CriteriaTable->setItem(r, 0, name);
        CriteriaTable->setItem(r, 1, count);
        CriteriaTable->setItem(r, 2, note);
    }
    // Results of other data or settings are read from their first row; the criteria that finish
    // later in the background keep the place the user scrolled to.
    if (criteriaToTop_)
        CriteriaTable->scrollToTop();
    criteriaToTop_ = false;
}

void RetentionWnd::MarkResultsBeingReplaced(const QString& running) {
    GreyResults(true);
    criteriaToTop_ = true;
    if (shownSummary_.isEmpty()) {
        GreySummary(false);
        Announce(SummaryText, running);
        return;
    }
    Announce(RunNote, running + QStringLiteral(" Until it ends, the greyed results below are the "
                                               "previous ones."));
    GreySummary(true);
    Announce(SummaryText, shownSummary_);
}

void RetentionWnd::GreyResults(bool greyed) {
    Plot->SetGreyed(greyed);
    // The rows' text in the disabled colour: the table still scrolls and can be read.
    QPalette palette = QApplication::palette(CriteriaTable);
    if (greyed)
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            palette.setColor(group, QPalette::Text,
                             palette.color(QPalette::Disabled, QPalette::Text));
    CriteriaTable->setPalette(palette);
    CriteriaTable->setAccessibleDescription(
        greyed ? QStringLiteral("Greyed: the results of the previous inputs") : QString());
}

void RetentionWnd::GreySummary(bool greyed) {
    // The note above stays in full colour: it is what is read first.
    RunNote->setVisible(greyed);
    QPalette palette = QApplication::palette(SummaryText);
    if (greyed)
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            palette.setColor(group, QPalette::WindowText,
                             palette.color(QPalette::Disabled, QPalette::WindowText));
    SummaryText->setPalette(palette);
    SummaryText->setAccessibleDescription(
        greyed ? QStringLiteral("Summary of the previous results, greyed")
               : QStringLiteral("Summary"));
}

void RetentionWnd::ShowError(const QString& message) {
    GreyResults(true);
    GreySummary(false);
    SetResultsCurrent(false);
    Announce(SummaryText,
             message + QStringLiteral(" The plot shows the last good inputs, greyed; saving and "
                                      "copying wait until the inputs are mended."));
}

void RetentionWnd::SetResultsCurrent(bool current) {
    resultsCurrent_ = current;
    const QList<QWidget*> controls = {SavePlotBtn, CopyImageBtn, PrintPlotBtn, CopyMethodsBtn,
                                      Table};
    for (QWidget* control : controls)
        control->setEnabled(current);
    if (isActiveWindow())
        Menu::instance()->UpdateEnabling(); // File > Print prints the plot
}

const engine::RetentionAnalysis& RetentionWnd::Analysis() const {
    return model_->Analysis();
}

void RetentionWnd::AddMenuHandlers() {
    AddMenuHandler(this, MenuItemId::Print, [this] {
        PrintPlot();
        return false;
    });
    AddMenuHandler(this, MenuItemId::ControlMenuItem, [] {
        ShowWindow(ControlWnd::instance());
        return false;
    });
    AddMenuHandler(this, MenuItemId::DescriptionMenuItem, [] {
        ShowWindow(DescriptionWnd::instance());
        return false;
    });
    SetEnableMenuItemsEvent(this, [this] { Event_EnableMenuItems(); });
}

void RetentionWnd::Event_EnableMenuItems() {
    ControlMenuItem()->setEnabled(true);
    DescriptionMenuItem()->setEnabled(true);
    AboutMenuItem()->setEnabled(true);
    Print()->setEnabled(resultsCurrent_);
}

void RetentionWnd::closeEvent(QCloseEvent* event) {
    SaveSettings(); // the settings chosen, before Cancel puts back those of the results shown
    // A run nobody will see ends now, as Cancel ends it; its thread is not waited for.
    if (runner_->Running())
        CancelRun();
    QMainWindow::closeEvent(event);
}

} // namespace tarvodex::windows
