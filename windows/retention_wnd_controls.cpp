// SPDX-License-Identifier: GPL-3.0-or-later
// The retention window's controls, in layouts: inputs and settings on the left, the summary, the
// plot, the table and the export buttons on the right.
#include "engine/label.h"
#include "windows/frozen_column_table.h"
#include "windows/named.h"
#include "windows/qt_text.h"
#include "windows/retention_help_dialog.h"
#include "windows/retention_table_model.h"
#include "windows/retention_wnd.h"
#include "windows/scree_plot_widget.h"
#include "windows/show_window.h"
#include "windows/simulation_panel.h"
#include "windows/simulation_runner.h"
#include "windows/solution_wnd.h"
#include "windows/status_controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace tarvodex::windows {

namespace {

// Each value goes in as the item's data, so a setting can be read or found by its value, whatever
// its position or caption. The first item added to an empty box becomes the current one, so the
// order of `items` also sets the default: asymptotic for the method, N for the divisor.
QComboBox* Choices(const char* name, const QString& role,
                   std::initializer_list<std::pair<QString, QVariant>> items) {
    auto* box = Named(new QComboBox, name, role);
    for (const auto& [text, value] : items)
        box->addItem(text, value);
    return box;
}

} // namespace

// Builds the two halves first, as everything after them uses the controls they make: the
// connections need Simulation and the tab order needs the table and buttons. The signals of the
// inputs are connected last, so the defaults set while building start no computation.
void RetentionWnd::CreateControls() {
    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->setObjectName(QStringLiteral("RetentionSplitter"));
    // The inputs scroll where the window is too short for them, instead of being squeezed.
    auto* inputs = new QScrollArea;
    inputs->setObjectName(QStringLiteral("RetentionInputsScroll"));
    // The scroll area takes ownership of the column, as the splitter does of the scroll area and
    // the window of the splitter.
    inputs->setWidget(CreateInputs());
    // Fits the column to the viewport's width and lets it grow with the window's height; without
    // this it would stay at its own size hint. It still gets no smaller than its minimum, and that
    // is when the vertical bar comes in.
    inputs->setWidgetResizable(true);
    inputs->setFrameShape(QFrame::NoFrame);
    inputs->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    splitter->addWidget(inputs);
    splitter->addWidget(CreateResults());
    // Factors 0 and 1 give the results the width gained when the window grows, while the inputs
    // keep theirs. The sizes below are only the starting split, 330 to 770 of 1100, scaled when
    // the splitter has another width.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({330, 770});
    setCentralWidget(splitter);

    runner_ = new SimulationRunner(this);
    // A finished run hands over no results here: Recompute goes through the inputs again and picks
    // up what the run has left.
    connect(runner_, &SimulationRunner::Finished, this, &RetentionWnd::Recompute);
    connect(runner_, &SimulationRunner::OutOfMemory, this, [this] { CancelRun(true); });
    progressTimer_ = new QTimer(this);
    // A repeating timer, made here but not started; each tick polls the run for the progress
    // display, 20 times a second at most.
    progressTimer_->setInterval(50);
    connect(progressTimer_, &QTimer::timeout, this, &RetentionWnd::ShowSimulationProgress);
    // The signal's checked state lands in CancelRun's outOfMemory parameter. A button that is not
    // checkable sends false, which means a plain cancel; a checkable one could report a lack of
    // memory that never happened.
    connect(Simulation->CancelBtn, &QPushButton::clicked, this, &RetentionWnd::CancelRun);
    connect(Simulation->RunAgainBtn, &QPushButton::clicked, this, &RetentionWnd::RunAgain);
    // The lambda reads recomputeTimer_ when the signal comes, not now, so it may be connected
    // before the timer is made just below. Nothing may change the panel in between.
    connect(Simulation, &SimulationPanel::Changed, this, [this] { recomputeTimer_->start(); });
    recomputeTimer_ = new QTimer(this);
    // Starting a single-shot timer that is already running sets it back to its full 150 ms, so a
    // burst of changes gives one Recompute. Keystrokes at 0, 100 and 200 ms lead to a single
    // computation at about 350 ms.
    recomputeTimer_->setSingleShot(true);
    recomputeTimer_->setInterval(150);
    connect(recomputeTimer_, &QTimer::timeout, this, &RetentionWnd::Recompute);
    ConnectInputs();
    // Comes after setCentralWidget, since Qt links two widgets in the tab order only when they are
    // in the same window.
    SetTabOrder();
}

// Tab and Shift+Tab go down the inputs, then through the table and the buttons.
void RetentionWnd::SetTabOrder() {
    // The controls for simulating and for pasting stand in one chain, because Tab passes over
    // hidden or disabled widgets. A new control needs its place here, or it keeps the position
    // that its creation gave it.
    const QList<QWidget*> order = {SubjectsFld,
                                   LabelFld,
                                   ObservedFld,
                                   Simulation->SourceBox,
                                   Simulation->VariablesBox,
                                   Simulation->ReplicationsBox,
                                   Simulation->CriterionBox,
                                   Simulation->PercentileBox,
                                   Simulation->AnalysisBox,
                                   Simulation->SeedFld,
                                   Simulation->NewSeedBtn,
                                   Simulation->CancelBtn,
                                   RandomFld,
                                   DecimalCommaBox,
                                   ColumnBox,
                                   SourceFld,
                                   MethodBox,
                                   ResamplesBox,
                                   LevelBox,
                                   DivisorBox,
                                   ReferenceLineBox,
                                   Table,
                                   SavePlotBtn,
                                   FigureSizeBtn,
                                   CopyImageBtn,
                                   PrintPlotBtn,
                                   HelpBtn,
                                   CopyMethodsBtn,
                                   SolutionBtn};
    // Links neighbours from front to back: first SubjectsFld to LabelFld, then LabelFld to
    // ObservedFld, and so on. Each call places its second widget right after its first, so the
    // pairs must run in this order to form one chain.
    for (qsizetype i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order[i], order[i + 1]);
    // Alt with a letter is a shortcut; where none matches, it must not type into the data.
    const QList<QWidget*> fields = {SubjectsFld, LabelFld, ObservedFld, RandomFld, SourceFld};
    for (QWidget* field : fields)
        field->installEventFilter(this);
}

// Returns the column without a parent; the layouts make it the parent of the controls, and the
// caller's scroll area then takes it over. Two form rows start hidden, to match the defaults
// chosen here.
QWidget* RetentionWnd::CreateInputs() {
    auto* data = ObservedGroup = Named(new QGroupBox(QStringLiteral("Observed eigenvalues")),
                                       "ObservedGroup", QStringLiteral("Observed eigenvalues"));
    SubjectsFld = Named(new QLineEdit, "SubjectsFld", QStringLiteral("Number of subjects"));
    LabelFld = Named(new QLineEdit, "LabelFld", QStringLiteral("Label"));
    // The field itself cuts typed, pasted and filled-in text to the label's limit, so no later
    // length check is needed for what it holds.
    LabelFld->setMaxLength(static_cast<int>(engine::kLabelMaxLength));
    ObservedFld = Named(new QPlainTextEdit, "ObservedFld", QStringLiteral("Observed eigenvalues"));
    ObservedFld->setPlaceholderText(QStringLiteral("One eigenvalue per line"));
    // A plain text edit would otherwise take Tab as a character, and the keyboard could not get
    // past it along the tab order. Tabs within pasted text still go in.
    ObservedFld->setTabChangesFocus(true);
    ObservedMessage =
        MessageLabel("ObservedMessage", QStringLiteral("Observed eigenvalues status"));
    auto* dataForm = new QFormLayout(data);
    dataForm->addRow(QStringLiteral("Number of subjects:"), SubjectsFld);
    dataForm->addRow(QStringLiteral("Label:"), LabelFld);
    dataForm->addRow(ObservedFld);
    dataForm->addRow(ObservedMessage);

    auto* random = Named(new QGroupBox(QStringLiteral("Random eigenvalues")), "RandomGroup",
                         QStringLiteral("Random eigenvalues"));
    RandomFld = Named(new QPlainTextEdit, "RandomFld", QStringLiteral("Random eigenvalues"));
    RandomFld->setPlaceholderText(
        QStringLiteral("Paste what the parallel analysis printed: a list, an R vector or a table"));
    RandomFld->setTabChangesFocus(true);
    DecimalCommaBox = Named(new QCheckBox(QStringLiteral("Decimal commas (1,25)")),
                            "DecimalCommaBox", QStringLiteral("Decimal commas"));
    ColumnBox = Named(new QComboBox, "ColumnBox", QStringLiteral("Column to read"));
    RandomMessage = MessageLabel("RandomMessage", QStringLiteral("Random eigenvalues status"));
    SourceFld =
        Named(new QLineEdit, "SourceFld", QStringLiteral("Source of the random eigenvalues"));
    SourceFld->setPlaceholderText(
        QStringLiteral("e.g. parallel analysis, 95th percentile of 1000 random data sets"));
    Simulation = new SimulationPanel;
    // A widget of its own, so that the list and its settings can be shown or hidden in one step.
    // RandomMessage is laid out outside it and so stays available for simulated eigenvalues too.
    PasteArea = new QWidget;
    PasteArea->setObjectName(QStringLiteral("PasteArea"));
    auto* randomForm = new QFormLayout(PasteArea);
    randomForm->setContentsMargins(0, 0, 0, 0);
    randomForm->addRow(RandomFld);
    randomForm->addRow(DecimalCommaBox);
    randomForm->addRow(QStringLiteral("Column:"), ColumnBox);
    // Hides the row's caption along with the box, which hiding the box alone is not meant for. It
    // must follow addRow, as the form has to know the row first.
    randomForm->setRowVisible(ColumnBox, false); // shown for a table with several columns
    randomForm->addRow(QStringLiteral("Source:"), SourceFld);
    auto* randomLayout = new QVBoxLayout(random);
    randomLayout->addWidget(Simulation);
    randomLayout->addWidget(PasteArea, 1);
    randomLayout->addWidget(RandomMessage);

    auto* settings = Named(new QGroupBox(QStringLiteral("Interval")), "IntervalGroup",
                           QStringLiteral("Interval"));
    // Holds the two methods that need no data file. The enum's number is the item's data, so
    // adding or removing the bootstrap later does not change what these two mean.
    MethodBox =
        Choices("MethodBox", QStringLiteral("Interval method"),
                {{QStringLiteral("Asymptotic, as the report"),
                  static_cast<int>(engine::IntervalMethod::Asymptotic)},
                 {QStringLiteral("Log scale"), static_cast<int>(engine::IntervalMethod::Log)}});
    // The levels are stored as percentages, 95.0 and not 0.95; code that reads the item's data
    // must expect that scale.
    LevelBox = Choices("LevelBox", QStringLiteral("Confidence level"),
                       {{QStringLiteral("90%"), 90.0},
                        {QStringLiteral("95%"), 95.0},
                        {QStringLiteral("99%"), 99.0}});
    // Index 1 is 95%; without this line the box would stand at its first item, 90%.
    LevelBox->setCurrentIndex(1);
    // The choice is between dividing by the number of subjects and by one less: 200 or 199 for 200
    // subjects.
    DivisorBox = Choices(
        "DivisorBox", QStringLiteral("Divisor"),
        {{QStringLiteral("N, as the report"), static_cast<int>(engine::DivisorChoice::Subjects)},
         {QStringLiteral("N \u2212 1"), static_cast<int>(engine::DivisorChoice::SubjectsLessOne)}});
    ReferenceLineBox = Named(new QCheckBox(QStringLiteral("Line at eigenvalue 1")),
                             "ReferenceLineBox", QStringLiteral("Line at eigenvalue 1"));
    ReferenceLineBox->setChecked(true);
    auto* settingsForm = new QFormLayout(settings);
    ResamplesBox = Named(new QSpinBox, "ResamplesBox", QStringLiteral("Bootstrap resamples"));
    // The range goes first, because a spin box starts with 0 to 99 and clamps what it is given:
    // 1000 set before this line would become 99.
    ResamplesBox->setRange(static_cast<int>(simulation::kFewestResamples),
                           static_cast<int>(simulation::kMostResamples));
    ResamplesBox->setValue(1000);
    ResamplesBox->setGroupSeparatorShown(true);
    settingsForm->addRow(QStringLiteral("Method:"), MethodBox);
    settingsForm->addRow(QStringLiteral("Resamples:"), ResamplesBox);
    settingsForm->setRowVisible(ResamplesBox, false); // for the bootstrap only
    settingsForm->addRow(QStringLiteral("Level:"), LevelBox);
    settingsForm->addRow(QStringLiteral("Divisor:"), DivisorBox);
    settingsForm->addRow(ReferenceLineBox);

    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("RetentionInputs"));
    auto* layout = new QVBoxLayout(column);
    // The two groups with text fields share the height equally, and the interval settings keep to
    // what they need.
    layout->addWidget(data, 3);
    layout->addWidget(random, 3);
    layout->addWidget(settings, 0);
    column->setMinimumWidth(280);
    return column;
}

// Like CreateInputs, returns a column without a parent for the caller to place. The table, its
// proxy and its model are joined here but hold no results yet.
QWidget* RetentionWnd::CreateResults() {
    RunNote = MessageLabel("RunNote", QStringLiteral("Run under way"));
    // Hidden explicitly, so that showing the window does not show it as well; it appears only
    // while a run replaces the results.
    RunNote->hide();
    SummaryText = MessageLabel("SummaryText", QStringLiteral("Summary"));
    Plot = new ScreePlotWidget;

    // The model and the proxy belong to the window, as setSourceModel and setModel take no
    // ownership.
    model_ = new RetentionTableModel(this);
    sorted_ = new QSortFilterProxyModel(this);
    sorted_->setSourceModel(model_);
    // Sorts by what the model gives under this role instead of the displayed text, by which 10
    // would come before 9.
    sorted_->setSortRole(Qt::UserRole);
    Table = Named(new FrozenColumnTable, "RetentionTable", QStringLiteral("Components"));
    Table->setModel(sorted_);
    // Clicking a header reorders the proxy only, so a row number of the table is not one of model_
    // and must be mapped through sorted_. The call below sets the starting order by component.
    Table->setSortingEnabled(true);
    Table->sortByColumn(RetentionTableModel::Component, Qt::AscendingOrder);
    Table->setSelectionBehavior(QAbstractItemView::SelectRows);
    Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Table->verticalHeader()->setVisible(false);
    // Columns as wide as their contents, so that no header or value is elided; the last takes
    // what is left.
    Table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    Table->horizontalHeader()->setStretchLastSection(true);
    Table->setWordWrap(false);         // the bootstrap's note stays on one line
    Table->setTabKeyNavigation(false); // Tab leaves the table instead of walking its cells
    // The table shares the window's one eventFilter with the text fields of SetTabOrder, so a
    // change there affects both kinds of widget.
    Table->installEventFilter(this);

    CriteriaTable = Named(new QTableWidget(0, 3), "CriteriaTable", QStringLiteral("Criteria"));
    CriteriaTable->setHorizontalHeaderLabels(
        {QStringLiteral("Criterion"), QStringLiteral("Number"), QStringLiteral("Note")});
    CriteriaTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    CriteriaTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    CriteriaTable->verticalHeader()->setVisible(false);
    // This sets the mode of every column, so it must come before the Note column gets its own; the
    // other way round, Note would lose its stretch and long notes would not wrap.
    CriteriaTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // A long note wraps within the width left to it, its row as high as its lines: read whole at
    // any width, never cut off.
    CriteriaTable->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    CriteriaTable->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    CriteriaTable->setWordWrap(true);
    CriteriaTable->setTextElideMode(Qt::ElideNone);
    CriteriaTable->setTabKeyNavigation(false);
    ResultsTabs = Named(new QTabWidget, "ResultsTabs", QStringLiteral("Results"));
    ResultsTabs->addTab(Table, QStringLiteral("Eigenvalues"));
    ResultsTabs->addTab(CriteriaTable, QStringLiteral("Criteria"));

    // The letters after the ampersands, S, Z, I, P, M, R and O, all differ. If two buttons shared
    // one, Alt with that letter would only move the focus between them and press neither.
    SavePlotBtn = Button("SavePlotBtn", QStringLiteral("&Save Plot As\u2026"));
    FigureSizeBtn = Button("FigureSizeBtn", QStringLiteral("Figure Si&ze\u2026"));
    CopyImageBtn = Button("CopyImageBtn", QStringLiteral("Copy &Image"));
    PrintPlotBtn = Button("PrintPlotBtn", QStringLiteral("&Print Plot\u2026"));
    CopyMethodsBtn = Button("CopyMethodsBtn", QStringLiteral("Copy &Methods Text"));
    HelpBtn = Button("HelpBtn", QStringLiteral("How to &Read This\u2026"));
    SolutionBtn = Button("SolutionBtn", QStringLiteral("Factor S&olution\u2026"));
    // Enabled, with its tooltip, as a data file comes behind the inputs or goes.
    connect(SolutionBtn, &QPushButton::clicked, this, [] {
        SolutionWnd* solution = SolutionWnd::instance();
        // Done before the window is shown, so that it comes up with the recommended number already
        // asked for.
        solution->ShowRecommended();
        ShowWindow(solution);
    });
    connect(HelpBtn, &QPushButton::clicked, this, &RetentionWnd::ShowHelp);
    connect(SavePlotBtn, &QPushButton::clicked, this, &RetentionWnd::SavePlotAs);
    connect(FigureSizeBtn, &QPushButton::clicked, this, &RetentionWnd::ChooseFigureSize);
    connect(CopyImageBtn, &QPushButton::clicked, this, &RetentionWnd::CopyImage);
    connect(PrintPlotBtn, &QPushButton::clicked, this, &RetentionWnd::PrintPlot);
    connect(CopyMethodsBtn, &QPushButton::clicked, this, &RetentionWnd::CopyMethodsText);
    // Two rows, so that no caption is cut at the window's smallest width.
    auto* exports = new QHBoxLayout;
    exports->addWidget(SavePlotBtn);
    exports->addWidget(FigureSizeBtn);
    exports->addWidget(CopyImageBtn);
    exports->addWidget(PrintPlotBtn);
    exports->addStretch(1);
    auto* texts = new QHBoxLayout;
    texts->addStretch(1);
    texts->addWidget(HelpBtn);
    texts->addWidget(CopyMethodsBtn);
    texts->addWidget(SolutionBtn);
    auto* buttons = new QVBoxLayout;
    buttons->addLayout(exports);
    buttons->addLayout(texts);

    auto* results = new QSplitter(Qt::Vertical);
    results->setObjectName(QStringLiteral("ResultsSplitter"));
    results->addWidget(Plot);
    results->addWidget(ResultsTabs);
    results->setStretchFactor(0, 3);
    results->setStretchFactor(1, 2);
    results->setSizes({400, 240});

    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("RetentionResults"));
    auto* layout = new QVBoxLayout(column);
    layout->addWidget(RunNote);
    layout->addWidget(SummaryText);
    // Only the splitter stretches; the note, the summary and the buttons keep their own height,
    // and the plot and tabs get the rest.
    layout->addWidget(results, 1);
    layout->addLayout(buttons);
    return column;
}

// Every input only restarts the one timer, so filling several fields in a row computes once. The
// simulation panel's controls are not listed, as its Changed signal does the same in
// CreateControls.
void RetentionWnd::ConnectInputs() {
    const auto schedule = [this] { recomputeTimer_->start(); };
    for (QLineEdit* field : {SubjectsFld, LabelFld, SourceFld})
        connect(field, &QLineEdit::textChanged, this, schedule);
    for (QPlainTextEdit* field : {ObservedFld, RandomFld})
        connect(field, &QPlainTextEdit::textChanged, this, schedule);
    for (QComboBox* box : {MethodBox, LevelBox, DivisorBox, ColumnBox})
        connect(box, &QComboBox::currentIndexChanged, this, schedule);
    for (QCheckBox* box : {DecimalCommaBox, ReferenceLineBox})
        connect(box, &QCheckBox::toggled, this, schedule);
    connect(ResamplesBox, &QSpinBox::valueChanged, this, schedule);
    // A second connection for the method, which acts at once: the bootstrap's row follows the
    // choice without waiting for the timer.
    connect(MethodBox, &QComboBox::currentIndexChanged, this, &RetentionWnd::ShowBootstrapSettings);
    // The label is one line of the plot's title, by the main window's rule.
    connect(LabelFld, &QLineEdit::textChanged, this, [this](const QString& text) {
        // setText sends textChanged again, and the nested call ends here because the joined text
        // has no line breaks left; JoinLabelLines must therefore remove both characters. The test
        // also keeps ordinary typing away from setText, which would move the cursor to the end at
        // each key.
        if (text.contains(u'\n') || text.contains(u'\r'))
            LabelFld->setText(JoinLabelLines(text));
    });
}

} // namespace tarvodex::windows
