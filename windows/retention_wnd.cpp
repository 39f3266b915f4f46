// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/retention_wnd.h"

#include "engine/calculate.h"
#include "engine/counted.h"
#include "engine/criteria.h"
#include "engine/entries.h"
#include "engine/random_list.h"
#include "plot/plot_export.h"
#include "windows/about_wnd.h"
#include "windows/app_settings.h"
#include "windows/control_wnd.h"
#include "windows/description_wnd.h"
#include "windows/figure_dialog.h"
#include "windows/last_calculation.h"
#include "windows/menu.h"
#include "windows/menu_handlers.h"
#include "windows/prompts.h"
#include "windows/qt_text.h"
#include "windows/retention_help_dialog.h"
#include "windows/retention_table_model.h"
#include "windows/scree_plot_widget.h"
#include "windows/show_window.h"
#include "windows/simulation_panel.h"
#include "windows/simulation_runner.h"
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
#include <QTimer>

namespace tarvodex {

namespace {

constexpr int kMinimumWidth = 760;
constexpr int kMinimumHeight = 520;
// The Windows build has no SVG writer: there the plot is saved as PNG or PDF.
const QString kPlotFilters =
    kSvgExport ? QStringLiteral("PNG image (*.png);;SVG drawing (*.svg);;PDF document (*.pdf)")
               : QStringLiteral("PNG image (*.png);;PDF document (*.pdf)");

// A pasted list longer than this is kept only while the program runs, not in the settings.
constexpr qsizetype kLongestSavedList = 200'000;

QString& sessionRandomList() {
    static QString list;
    return list;
}

QString Summary(const RetentionAnalysis& analysis) {
    QString text;
    if (analysis.HasRandom) {
        const auto count = [&analysis](std::size_t n) {
            return ToQString(analysis.Factors ? Counted(n, "factor", "factors")
                                              : Counted(n, "component", "components"));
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
QString RecommendationSummary(const CriteriaCounts& criteria) {
    if (!criteria.Recommended)
        return {};
    return ToQString(RecommendationLine(*criteria.Recommended)) + u' ';
}

// One count per criterion, beside the summary line.
QString CriteriaSummary(const RetentionAnalysis& analysis, const CriteriaCounts& criteria) {
    QStringList counts;
    if (analysis.HasRandom)
        counts << QStringLiteral("interval rule %1").arg(analysis.RetainedByIntervals)
               << QStringLiteral("parallel analysis %1").arg(analysis.RetainedByParallelAnalysis);
    if (criteria.Kaiser)
        counts << QStringLiteral("Kaiser %1").arg(*criteria.Kaiser);
    if (criteria.EmpiricalKaiser)
        counts << QStringLiteral("empirical Kaiser %1").arg(*criteria.EmpiricalKaiser);
    counts << (criteria.OptimalCoordinates
                   ? QStringLiteral("optimal coordinates %1").arg(*criteria.OptimalCoordinates)
                   : QStringLiteral("optimal coordinates needs all p eigenvalues"))
           << QStringLiteral("acceleration factor %1").arg(criteria.AccelerationFactor);
    if (criteria.MapSquared && criteria.MapFourth)
        counts << QStringLiteral("MAP %1 (fourth power %2)")
                      .arg(*criteria.MapSquared)
                      .arg(*criteria.MapFourth);
    // The criteria on fitted factor models: counts, or why not, grouped by reason.
    const std::pair<QString, const ModelCriterion*> models[] = {
        {QStringLiteral("NEST"), &criteria.Nest},
        {QStringLiteral("comparison data"), &criteria.ComparisonData},
        {QStringLiteral("Hull"), &criteria.Hull},
        {QStringLiteral("SMT"), &criteria.SequentialTest}};
    std::vector<std::pair<QString, QStringList>> reasons; // reason, criteria
    for (const auto& [name, criterion] : models) {
        if (!criterion->Chosen)
            continue;
        if (criterion->Count) {
            QString count = QStringLiteral("%1 %2").arg(name).arg(*criterion->Count);
            if (criterion->HeywoodCases > 0)
                count += QStringLiteral(" (%1 in its fit)")
                             .arg(ToQString(Counted(criterion->HeywoodCases, "Heywood case",
                                                    "Heywood cases")));
            counts << count;
            continue;
        }
        const QString reason = criterion->Unavailable.empty()
                                   ? QStringLiteral("being computed\u2026")
                                   : ToQString(criterion->Unavailable);
        auto found = std::find_if(reasons.begin(), reasons.end(),
                                  [&](const auto& r) { return r.first == reason; });
        if (found == reasons.end())
            reasons.push_back({reason, {name}});
        else
            found->second << name;
    }
    // "NEST, comparison data, Hull and SMT need the data"; "Hull: no solution inside the hull".
    for (const auto& [reason, names] : reasons) {
        QString joined = names.join(QStringLiteral(", "));
        if (names.size() > 1)
            joined.replace(joined.lastIndexOf(QStringLiteral(", ")), 2, QStringLiteral(" and "));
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
    if (criteria.ModelSettings.OnPearsonOfItems && criteria.AnyModelCriterion())
        text += QStringLiteral(" NEST, Hull and SMT fitted the items' Pearson correlations.");
    const std::string agreement = AgreementLine(
        criteria, analysis.HasRandom
                      ? std::optional<std::size_t>(analysis.RetainedByParallelAnalysis)
                      : std::nullopt);
    if (!agreement.empty() && criteria.AnyModelCriterion())
        text += QStringLiteral(" Where they agree: %1.").arg(ToQString(agreement));
    return text;
}

// What the reader made of the pasted list, and where a column is to be chosen, where to do it.
std::string RandomListMessage(const RandomListReading& random) {
    if (random.NeedsColumnChoice)
        return random.FailureMessage + " Pick it in the Column list.";
    if (random.AmbiguousComma)
        return random.FailureMessage +
               " Tick \u201cDecimal commas\u201d, or separate the numbers with blanks.";
    if (!random.FailureMessage.empty())
        return random.FailureMessage;
    std::string message =
        Counted(random.Values.size(), "random eigenvalue", "random eigenvalues") + " read.";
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

IntervalSettings RetentionWnd::ChosenSettings() const {
    IntervalSettings settings;
    settings.Method = static_cast<IntervalMethod>(MethodBox->currentData().toInt());
    settings.Level = LevelBox->currentData().toDouble();
    settings.Divisor = static_cast<DivisorChoice>(DivisorBox->currentData().toInt());
    return settings;
}

void RetentionWnd::Recompute() {
    recomputeTimer_->stop();
    // A list pasted without a line ending after its last value keeps that value.
    std::string observedText = ToStdString(ObservedFld->toPlainText());
    EndLastLine(observedText);
    // A common factor analysis's reduced eigenvalues may be at or below zero.
    const bool reduced = Simulation->Simulating() && Simulation->AnalysisBox->currentIndex() == 1;
    const ObservedInput observed =
        ReadObservedInput(ToStdString(SubjectsFld->text()), std::move(observedText), reduced);
    ShowRandomSource();
    // Before the first Calculate there is nothing to show: say where the data come from.
    if (!LastCalculation::instance()->Inputs() && SubjectsFld->text().isEmpty() &&
        ObservedFld->toPlainText().trimmed().isEmpty()) {
        Announce(ObservedMessage, QStringLiteral("No eigenvalues yet."));
        Announce(RandomMessage, QString());
        SetResultsCurrent(false);
        Plot->SetGreyed(true);
        Announce(SummaryText, QStringLiteral("Calculate in the main window first, or open a data "
                                             "file with File > Open Data."));
        return;
    }
    Announce(ObservedMessage,
             observed.FailureMessage.empty()
                 ? ToQString(Counted(observed.Eigenvalues.size(), "eigenvalue", "eigenvalues") +
                             " read.")
                 : ToQString(observed.FailureMessage));
    if (!observed.FailureMessage.empty()) {
        ShowError(ToQString(observed.FailureMessage));
        return;
    }
    FollowData();
    if (Simulation->Simulating())
        RecomputeSimulated(observed);
    else
        RecomputePasted(observed);
}

analysis::Request RetentionWnd::BaseRequest(const ObservedInput& observed) const {
    analysis::Request request;
    request.Subjects = observed.Subjects;
    request.Typed = observed.Eigenvalues;
    if (data_)
        request.Data = data_->Prepared;
    request.Interval = ChosenSettings();
    request.Resamples = static_cast<std::size_t>(ResamplesBox->value());
    request.Simulation.Seed = Simulation->SeedFld->text().toULongLong();
    return request;
}

void RetentionWnd::RecomputePasted(const ObservedInput& observed) {
    randomSource_ = SourceFld->text().trimmed();
    RandomListReading random;
    const QString randomText = RandomFld->toPlainText();
    if (!randomText.trimmed().isEmpty()) {
        RandomListOptions options;
        options.DecimalComma = DecimalCommaBox->isChecked();
        if (ColumnBox->currentData().toInt() > 0)
            options.Column = std::to_string(ColumnBox->currentData().toInt());
        random = ReadRandomList(ToStdString(randomText), options);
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
    AnalyseAndShow(request, analysis::ObservedFor(request), nullptr);
}

void RetentionWnd::FollowData() {
    const auto& data = LastCalculation::instance()->Data();
    // The data stay behind the inputs only while these are exactly the numbers the file gave.
    const bool fromData = data && SubjectsFld->text().trimmed() == data->Subjects &&
                          ObservedFld->toPlainText() == data->Eigenvalues;
    std::shared_ptr<const LoadedData> current = fromData ? data : nullptr;
    if (current != data_) {
        runner_->Forget(); // permutations and resamples of other data
        data_ = std::move(current);
    }
    // Shuffling and resampling take whole rows: they need the complete rows of listwise deletion.
    const bool resamplable = data_ && data_->Prepared->Resamplable();
    Simulation->OfferPermutation(resamplable);
    const int bootstrap = MethodBox->findData(static_cast<int>(IntervalMethod::Bootstrap));
    if (resamplable && bootstrap < 0) {
        MethodBox->addItem(QStringLiteral("Bootstrap (resampled data)"),
                           static_cast<int>(IntervalMethod::Bootstrap));
    } else if (!resamplable && bootstrap >= 0) {
        const QSignalBlocker blocker(MethodBox);
        if (MethodBox->currentIndex() == bootstrap)
            MethodBox->setCurrentIndex(0);
        MethodBox->removeItem(bootstrap);
    }
    ShowBootstrapSettings();
    setWindowTitle(data_ ? QStringLiteral("Retention \u2014 %1 (N = %2, p = %3)")
                               .arg(QFileInfo(data_->Path).fileName(), data_->Subjects)
                               .arg(data_->Prepared->Variables())
                         : QStringLiteral("Retention"));
    setAccessibleName(windowTitle());
}

void RetentionWnd::ShowBootstrapSettings() {
    const bool shown = ChosenSettings().Method == IntervalMethod::Bootstrap;
    if (auto* form = qobject_cast<QFormLayout*>(ResamplesBox->parentWidget()->layout()))
        form->setRowVisible(ResamplesBox, shown);
}

void RetentionWnd::AnalyseAndShow(const analysis::Request& request,
                                  const analysis::ObservedValues& observed,
                                  const SimulationResult* random) {
    if (!observed.FailureMessage.empty()) {
        ShowError(ToQString(observed.FailureMessage));
        return;
    }
    const BootstrapResult* bootstrap = nullptr;
    if (analysis::WantsBootstrap(request)) {
        const BootstrapSettings settings = analysis::BootstrapFor(request);
        const std::string key = BootstrapKey(settings);
        bootstrap = runner_->Cached<BootstrapResult>(key);
        if (bootstrap == nullptr) {
            runner_->Request(key, settings.Resamples, [request](const SimulationControl& control) {
                return RunResult(analysis::RunBootstrap(request, control));
            });
            runClock_.start();
            progressTimer_->start();
            Announce(SummaryText,
                     QStringLiteral("Resampling the data %1 times\u2026")
                         .arg(QLocale(QLocale::English)
                                  .toString(static_cast<qulonglong>(settings.Resamples))));
            Plot->SetGreyed(true);
            SetResultsCurrent(false);
            return;
        }
    }
    analysis::Result result = analysis::Assemble(request, observed, random, bootstrap);
    if (!result.FailureMessage.empty()) {
        ShowError(ToQString(result.FailureMessage));
        return;
    }
    request_ = request;
    AddModelCriteria(request, result);
    ShowAnalysis(std::move(result));
}

void RetentionWnd::AddModelCriteria(const analysis::Request& request, analysis::Result& result) {
    analysis::Request criteriaRequest = request;
    criteriaRequest.ModelCriteria = analysis::ModelCriteriaChoice::All();
    if (!request.Data) {
        analysis::ApplyModelCriteria(analysis::RunModelCriteriaFor(criteriaRequest, result),
                                     result.Criteria);
        return;
    }
    ModelCriteriaSettings settings = criteriaRequest.ModelSettings;
    settings.Seed = criteriaRequest.Simulation.Seed;
    const std::optional<std::size_t> parallel = analysis::ParallelCount(result);
    const std::string key =
        analysis::ModelCriteriaKey(criteriaRequest.ModelCriteria, settings, parallel);
    if (const auto* cached = runner_->Cached<analysis::ModelCriteriaResult>(key)) {
        analysis::ApplyModelCriteria(*cached, result.Criteria);
        return;
    }
    // Chosen, with neither a count nor a reason: being computed.
    for (ModelCriterion* criterion : {&result.Criteria.Nest, &result.Criteria.ComparisonData,
                                      &result.Criteria.Hull, &result.Criteria.SequentialTest})
        criterion->Chosen = true;
    const std::size_t work = analysis::ModelCriteriaWork(
        *request.Data, criteriaRequest.ModelCriteria, settings, parallel);
    runner_->Request(key, work, [criteriaRequest, result](const SimulationControl& control) {
        return RunResult(analysis::RunModelCriteriaFor(criteriaRequest, result, control));
    });
    runClock_.start();
    progressTimer_->start();
}

// The simulated random eigenvalues: from the cache at once, else a run in the background that
// calls this again when it ends.
void RetentionWnd::RecomputeSimulated(const ObservedInput& typed) {
    analysis::Request request = BaseRequest(typed);
    const SimulationSettings chosen =
        Simulation->SettingsFor(typed.Subjects, typed.Eigenvalues.size());
    request.Simulation = chosen;
    request.Analysis = chosen.Analysis;
    request.Variables = Simulation->GivenVariables();
    request.Source = Simulation->Permuting() ? analysis::RandomSource::Permute
                                             : analysis::RandomSource::Simulate;
    const analysis::ObservedValues observed = analysis::ObservedFor(request);
    if (!observed.FailureMessage.empty()) {
        runner_->Cancel();
        Announce(RandomMessage, QString());
        ShowError(ToQString(observed.FailureMessage));
        return;
    }
    const SimulationSettings settings = analysis::SimulationFor(request, observed);
    std::string problem;
    if (settings.Variables < observed.Eigenvalues.size())
        problem = TooFewVariables(observed.Eigenvalues.size()) + ": set Variables to " +
                  std::to_string(observed.Eigenvalues.size()) + " or more.";
    else
        problem = SimulationProblem(settings);
    if (!problem.empty()) {
        runner_->Cancel();
        Announce(RandomMessage, ToQString(problem));
        ShowError(ToQString(problem));
        return;
    }
    const bool permute = analysis::Permutes(request);
    const std::string key = SimulationKey(settings, permute, analysis::OrdinalReference(request));
    const SimulationResult* result = runner_->Cached<SimulationResult>(key);
    if (result == nullptr) {
        runner_->Request(
            key, settings.Replications, [request, settings](const SimulationControl& control) {
                return RunResult(analysis::RunRandomSource(request, settings, control));
            });
        runClock_.start();
        progressTimer_->start();
        Announce(RandomMessage,
                 (permute ? QStringLiteral("Permuting the data %1 times\u2026")
                          : QStringLiteral("Simulating %1 data sets\u2026"))
                     .arg(QLocale(QLocale::English)
                              .toString(static_cast<qulonglong>(settings.Replications))));
        Plot->SetGreyed(true);
        SetResultsCurrent(false);
        return;
    }
    randomSource_ = ToQString(analysis::DescribeRandomSource(request, settings));
    Announce(RandomMessage, QStringLiteral("Random eigenvalues: %1.").arg(randomSource_));
    AnalyseAndShow(request, observed, result);
}

void RetentionWnd::CancelRun() {
    const QString kind = ToQString(runner_->RunningKind().empty() ? std::string("simulation")
                                                                  : runner_->RunningKind());
    runner_->Cancel();
    progressTimer_->stop();
    Simulation->ShowProgress(0, 0);
    const QString cancelled = QStringLiteral("The %1 was cancelled").arg(kind);
    Announce(RandomMessage, cancelled + QStringLiteral(": change a setting to run it again."));
    // Results that wait only for the model criteria are complete otherwise: they say so.
    for (ModelCriterion* criterion : {&result_.Criteria.Nest, &result_.Criteria.ComparisonData,
                                      &result_.Criteria.Hull, &result_.Criteria.SequentialTest})
        if (criterion->Chosen && !criterion->Count && criterion->Unavailable.empty())
            criterion->Unavailable = "cancelled";
    if (result_.Analysis.Components.empty()) {
        Announce(SummaryText, cancelled + QStringLiteral(", and there are no complete results yet: "
                                                         "change a setting to run it again."));
        return;
    }
    // The last complete results, which the exports may use again.
    ShowAnalysis(result_);
    Announce(SummaryText, cancelled + QStringLiteral("; these are the last complete results. ") +
                              SummaryText->text());
}

void RetentionWnd::ShowRandomSource() {
    PasteArea->setVisible(!Simulation->Simulating());
}

void RetentionWnd::ShowSimulationProgress() {
    if (!runner_->Running()) {
        progressTimer_->stop();
        Simulation->ShowProgress(0, 0);
        return;
    }
    // A short run shows no bar at all.
    if (runClock_.elapsed() >= progressDelay())
        Simulation->ShowProgress(std::min(runner_->Done(), runner_->Total()), runner_->Total(),
                                 runner_->RunningBootstrap() ? "resamples"
                                 : runner_->RunningModelCriteria()
                                     ? "draws for NEST and comparison data"
                                     : "replications");
}

int& RetentionWnd::progressDelay() {
    static int milliseconds = 300;
    return milliseconds;
}

// The column chooser shows a table's columns; it keeps the user's choice while the columns stay.
void RetentionWnd::ShowColumns(const std::vector<std::string>& names, std::size_t chosen) {
    const QSignalBlocker blocker(ColumnBox);
    QStringList items;
    for (std::size_t i = 1; i <= names.size(); ++i)
        items << ToQString(DescribeColumn(names, i));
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
    const RetentionAnalysis& analysis = result_.Analysis;
    model_->SetAnalysis(analysis);
    // The Note column shows only when the bootstrap marked a component.
    Table->setColumnHidden(
        RetentionTableModel::Note,
        std::none_of(analysis.Components.begin(), analysis.Components.end(),
                     [](const ComponentResult& c) { return c.NotSeparated || c.NoInterval; }));
    Plot->SetData(ScreePlotDataFrom(analysis, LabelFld->text(), ReferenceLineBox->isChecked(),
                                    randomSource_));
    // Kaiser's line belongs to principal components: a common factor plot draws none.
    ReferenceLineBox->setEnabled(!analysis.Factors);
    const QString observed = data_ && analysis.Reduced
                                 ? QStringLiteral("Observed eigenvalues of the full matrix")
                                 : QStringLiteral("Observed eigenvalues");
    ObservedGroup->setTitle(observed);
    ObservedGroup->setAccessibleName(observed);
    Plot->SetGreyed(false);
    SetResultsCurrent(true);
    Announce(SummaryText, RecommendationSummary(result_.Criteria) + Summary(analysis) + u' ' +
                              CriteriaSummary(analysis, result_.Criteria));
}

void RetentionWnd::ShowError(const QString& message) {
    Plot->SetGreyed(true);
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

const RetentionAnalysis& RetentionWnd::Analysis() const {
    return model_->Analysis();
}

QString RetentionWnd::SelectedRowsAsTsv() const {
    QList<int> rows;
    for (const QModelIndex& index : Table->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    // The columns shown, in the table's order.
    QList<int> columns;
    for (int column = 0; column < RetentionTableModel::kColumnCount; ++column)
        if (!Table->isColumnHidden(column))
            columns << column;
    const auto line = [&columns](const auto& cell) {
        QStringList cells;
        for (const int column : columns)
            cells << cell(column);
        return cells.join(u'\t') + u'\n';
    };
    QString text = line([this](int column) {
        return sorted_->headerData(column, Qt::Horizontal, Qt::DisplayRole)
            .toString()
            .replace(u'\n', u' ');
    });
    // A note is copied whole, as its tip says it, not as the cell shortens it.
    for (const int row : rows)
        text += line([this, row](int column) {
            const QModelIndex cell = sorted_->index(row, column);
            const QVariant whole = cell.data(Qt::ToolTipRole);
            return (whole.isValid() ? whole : cell.data(Qt::DisplayRole)).toString();
        });
    return text;
}

void RetentionWnd::CopySelectedRows() {
    QGuiApplication::clipboard()->setText(SelectedRowsAsTsv());
}

bool RetentionWnd::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QMainWindow::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (watched == Table && key->matches(QKeySequence::Copy)) {
        CopySelectedRows();
        return true;
    }
    // An Alt+letter that no shortcut took reaches the field; it must not type the letter.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (watched != Table &&
        (modifiers == Qt::AltModifier || modifiers == (Qt::AltModifier | Qt::ShiftModifier)) &&
        !key->text().isEmpty())
        return true;
    return QMainWindow::eventFilter(watched, event);
}

void RetentionWnd::ShowHelp() {
    if (!Help)
        Help = new RetentionHelpDialog(this);
    Help->show();
    Help->raise();
    Help->activateWindow();
}

void RetentionWnd::ChooseFigureSize() {
    FigureDialog dialog(SavedFigure(), this);
    if (dialog.exec() == QDialog::Accepted)
        SaveFigure(dialog.Figure());
}

void RetentionWnd::SavePlotAs() {
    QSettings settings = AppSettings();
    QString filter = settings.value(QStringLiteral("Retention/saveFilter")).toString();
    QString path = Prompts().ChooseSaveFile(QStringLiteral("Save Plot As"), kPlotFilters, filter);
    if (path.isEmpty())
        return;
    settings.setValue(QStringLiteral("Retention/saveFilter"), filter);
    // The name's ending decides; a name without one gets the chosen type's.
    PlotFormat format = PlotFormat::Png;
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.isEmpty()) {
        format = filter.startsWith(QLatin1String("SVG"))   ? PlotFormat::Svg
                 : filter.startsWith(QLatin1String("PDF")) ? PlotFormat::Pdf
                                                           : PlotFormat::Png;
        path += format == PlotFormat::Svg   ? QStringLiteral(".svg")
                : format == PlotFormat::Pdf ? QStringLiteral(".pdf")
                                            : QStringLiteral(".png");
    } else if (!PlotFormatForPath(path, format)) {
        const QString types =
            kSvgExport ? QStringLiteral("PNG, SVG or PDF") : QStringLiteral("PNG or PDF");
        const QString endings =
            kSvgExport ? QStringLiteral(".png, .svg or .pdf") : QStringLiteral(".png or .pdf");
        Prompts().ShowMessage(QStringLiteral("Tarvodex saves plots as %1 files: \u201c%2\u201d "
                                             "ends in \u201c.%3\u201d. Give the name the "
                                             "ending %4.")
                                  .arg(types, QFileInfo(path).fileName(), suffix, endings));
        return;
    }
    const QString error = ExportScreePlot(Plot->Data(), SavedFigure(), format, path);
    if (!error.isEmpty())
        Prompts().ShowMessage(error);
}

// The figure at its export size: as a bitmap at the export resolution and as SVG, so that
// programs that take vectors get them.
void RetentionWnd::CopyImage() {
    const PlotFigure figure = SavedFigure();
    auto* mime = new QMimeData;
    mime->setImageData(RenderFigure(Plot->Data(), figure));
    if (kSvgExport)
        mime->setData(QStringLiteral("image/svg+xml"), FigureSvg(Plot->Data(), figure));
    QGuiApplication::clipboard()->setMimeData(mime);
}

void RetentionWnd::PrintPlot() {
    if (!resultsCurrent_)
        return;
    QPrinter printer(QPrinter::HighResolution);
    if (!Prompts().ChoosePrinter(printer))
        return;
    QPainter painter;
    if (!painter.begin(&printer)) {
        Prompts().ShowMessage(QStringLiteral("The plot could not be printed."));
        return;
    }
    // The plot at its on-screen proportions, as wide as the printable area allows.
    const QSizeF logical(Plot->size());
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    const double scale = std::min(page.width() / logical.width(), page.height() / logical.height());
    painter.scale(scale, scale);
    PaintScreePlot(painter, QRectF(QPointF(0, 0), logical), Plot->Data());
    if (!painter.end())
        Prompts().ShowMessage(QStringLiteral("The plot could not be printed."));
}

std::optional<std::size_t> RetentionWnd::RecommendedFactors() const {
    if (!resultsCurrent_ || !result_.Criteria.Recommended)
        return std::nullopt;
    return result_.Criteria.Recommended->Count;
}

void RetentionWnd::CopyMethodsText() {
    // A pasted list's source in the user's words, as the field says it now.
    analysis::Request request = request_;
    request.GivenSource = ToStdString(SourceFld->text().trimmed());
    QGuiApplication::clipboard()->setText(ToQString(analysis::MethodsParagraph(request, result_)));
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

void RetentionWnd::RestoreSettings() {
    QSettings settings = AppSettings();
    settings.beginGroup(QStringLiteral("Retention"));
    restoreGeometry(settings.value(QStringLiteral("geometry")).toByteArray());
    const auto select = [&settings](QComboBox* box, const QString& key) {
        const int index = box->findData(settings.value(key));
        if (index >= 0)
            box->setCurrentIndex(index);
    };
    select(MethodBox, QStringLiteral("method"));
    select(LevelBox, QStringLiteral("level"));
    select(DivisorBox, QStringLiteral("divisor"));
    ReferenceLineBox->setChecked(settings.value(QStringLiteral("referenceLine"), true).toBool());
    DecimalCommaBox->setChecked(settings.value(QStringLiteral("decimalComma"), false).toBool());
    SourceFld->setText(settings.value(QStringLiteral("source")).toString());
    Simulation->SourceBox->setCurrentIndex(
        settings.value(QStringLiteral("randomSource"), 0).toInt());
    const QString session = sessionRandomList();
    RandomFld->setPlainText(
        session.isEmpty() ? settings.value(QStringLiteral("randomList")).toString() : session);
}

void RetentionWnd::SaveSettings() const {
    QSettings settings = AppSettings();
    settings.beginGroup(QStringLiteral("Retention"));
    settings.setValue(QStringLiteral("geometry"), saveGeometry());
    settings.setValue(QStringLiteral("method"),
                      ChosenSettings().Method == IntervalMethod::Bootstrap
                          ? QVariant(static_cast<int>(IntervalMethod::Asymptotic))
                          : MethodBox->currentData());
    settings.setValue(QStringLiteral("level"), LevelBox->currentData());
    settings.setValue(QStringLiteral("divisor"), DivisorBox->currentData());
    settings.setValue(QStringLiteral("referenceLine"), ReferenceLineBox->isChecked());
    settings.setValue(QStringLiteral("decimalComma"), DecimalCommaBox->isChecked());
    settings.setValue(QStringLiteral("source"), SourceFld->text());
    // Permuting needs a data file, which a new session does not have: it comes back as simulating.
    settings.setValue(QStringLiteral("randomSource"),
                      Simulation->Permuting() ? 0 : Simulation->SourceBox->currentIndex());
    // The pasted list comes back with the window; a very long one only while the program runs.
    const QString random = RandomFld->toPlainText();
    settings.setValue(QStringLiteral("randomList"),
                      random.size() <= kLongestSavedList ? random : QString());
    sessionRandomList() = random;
}

void RetentionWnd::closeEvent(QCloseEvent* event) {
    SaveSettings();
    QMainWindow::closeEvent(event);
}

} // namespace tarvodex
