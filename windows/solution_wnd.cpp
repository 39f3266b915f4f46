// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/solution_wnd.h"

#include "analysis/full_information_report.h"
#include "analysis/prepared_data.h"
#include "analysis/solution_intervals.h"
#include "engine/counted.h"
#include "engine/number_format.h"
#include "windows/app_settings.h"
#include "windows/control_wnd.h"
#include "windows/description_wnd.h"
#include "windows/last_calculation.h"
#include "windows/menu.h"
#include "windows/menu_handlers.h"
#include "windows/named.h"
#include "windows/qt_text.h"
#include "windows/retention_wnd.h"
#include "windows/show_window.h"
#include "windows/solution_bootstrap_panel.h"
#include "windows/status_controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tarvodex::windows {

namespace {

constexpr int kMinimumWidth = 640;
constexpr int kMinimumHeight = 480;

QTableWidget* Table(const char* name, const QString& role) {
    auto* table = Named(new QTableWidget, name, role);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Rows as tall as a line of text, so that a questionnaire's items fit on the screen.
    table->verticalHeader()->setMinimumSectionSize(table->fontMetrics().height() + 4);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    return table;
}

// The numbers of factors chosen this session, by file: a file opened again is fitted with its
// number.
QHash<QString, int>& ChosenFactors() {
    static QHash<QString, int> chosen;
    return chosen;
}

QString FileKey(const LoadedData& data) {
    return QFileInfo(data.Path).absoluteFilePath();
}

} // namespace

SolutionWnd* SolutionWnd::instance() {
    if (existing() == nullptr)
        Build();
    return existing();
}

SolutionWnd::SolutionWnd() : QMainWindow(nullptr) {
    setAttribute(Qt::WA_DeleteOnClose);
    Menu::instance()->InstallOn(this);
    setObjectName(QStringLiteral("SolutionWnd"));
    setWindowTitle(QStringLiteral("Factor Solution"));
    setAccessibleName(QStringLiteral("Factor Solution"));
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    resize(900, 700);
    CreateControls();
    RestoreSettings();
    OfferScoreMethods();
    AddMenuHandlers();
    connect(qApp, &QCoreApplication::aboutToQuit, this, &SolutionWnd::SaveSettings);
    connect(LastCalculation::instance(), &LastCalculation::Changed, this, [this] { Follow(true); });
    Follow(true);
    FitToContent();
}

void SolutionWnd::Follow(bool buildRetention) {
    const std::shared_ptr<const LoadedData>& data = LastCalculation::instance()->Data();
    // The recommended number comes from the retention window's run: with data and no such
    // window, one is built for it, unseen until asked for.
    RetentionWnd* retention =
        data && buildRetention ? RetentionWnd::instance() : RetentionWnd::existing();
    SetData(data, data && retention ? retention->RecommendedFactorsFor(*data) : std::nullopt);
}

void SolutionWnd::FollowRetention() {
    // Never builds a retention window: the one being built may be the one reporting.
    if (SolutionWnd* window = existing())
        window->Follow(false);
}

void SolutionWnd::ShowRecommended() {
    if (const auto& data = LastCalculation::instance()->Data())
        ChosenFactors().remove(FileKey(*data));
    if (factorsFrom_ == FactorsFrom::Choice)
        factorsFrom_ = FactorsFrom::Awaited;
    Follow(true);
}

void SolutionWnd::CreateControls() {
    FactorsBox = Named(new QSpinBox, "FactorsBox", QStringLiteral("Factors"));
    FactorsBox->setRange(1, 1);
    MethodBox = Named(new QComboBox, "MethodBox", QStringLiteral("Fit"));
    MethodBox->addItem(QStringLiteral("Maximum likelihood"), QStringLiteral("ml"));
    MethodBox->addItem(QStringLiteral("Minimum residual"), QStringLiteral("minres"));
    MethodBox->addItem(QStringLiteral("WLSMV (ordinal items)"), QStringLiteral("wlsmv"));
    MethodBox->addItem(QStringLiteral("ULSMV (ordinal items)"), QStringLiteral("ulsmv"));
    RotationBox = Named(new QComboBox, "RotationBox", QStringLiteral("Rotation"));
    const std::pair<const char*, factor::RotationMethod> rotations[] = {
        {"Oblimin (oblique)", factor::RotationMethod::Oblimin},
        {"Geomin (oblique)", factor::RotationMethod::GeominOblique},
        {"Promax, as psych's fa (oblique)", factor::RotationMethod::Promax},
        {"Promax, as stats::promax (oblique)", factor::RotationMethod::PromaxStats},
        {"Varimax (orthogonal)", factor::RotationMethod::Varimax},
        {"Quartimax (orthogonal)", factor::RotationMethod::Quartimax},
        {"Geomin (orthogonal)", factor::RotationMethod::GeominOrthogonal},
        {"None", factor::RotationMethod::None}};
    for (const auto& [caption, method] : rotations)
        RotationBox->addItem(QLatin1String(caption), ToQString(factor::RotationMethodName(method)));
    CutBox = Named(new QDoubleSpinBox, "CutBox", QStringLiteral("Loading cut"));
    CutBox->setRange(0.0, 0.95);
    CutBox->setSingleStep(0.05);
    CutBox->setDecimals(2);
    CutBox->setValue(factor::kDefaultLoadingCut);
    CutBox->setToolTip(QStringLiteral("An item belongs to the scale of its largest loading when "
                                      "that reaches the cut; smaller loadings are shown faintly."));

    // The four settings in one row, each with its label (Alt + the underlined letter).
    auto* settings = new QHBoxLayout;
    const std::pair<const char*, QWidget*> labelled[] = {{"&Factors:", FactorsBox},
                                                         {"F&it:", MethodBox},
                                                         {"&Rotation:", RotationBox},
                                                         {"Loading &cut:", CutBox}};
    for (const auto& [caption, control] : labelled) {
        auto* label = new QLabel(QLatin1String(caption));
        label->setBuddy(control);
        settings->addWidget(label);
        settings->addWidget(control);
        settings->addSpacing(12);
    }
    settings->addStretch();

    Bootstrap = new SolutionBootstrapPanel;
    DataText = MessageLabel("DataText", QStringLiteral("Notes on the data"));
    SummaryText = MessageLabel("SummaryText", QStringLiteral("Summary of the solution"));
    LoadingsTable = Table("LoadingsTable", QStringLiteral("Loadings"));
    CorrelationsTable = Table("CorrelationsTable", QStringLiteral("Factor correlations"));
    ReliabilityText = MessageLabel("ReliabilityText", QStringLiteral("Reliability of the scales"));
    CopyTsvBtn = Button("CopyTsvBtn", QStringLiteral("Copy as &TSV"));
    SaveCsvBtn = Button("SaveCsvBtn", QStringLiteral("&Save as CSV\u2026"));
    CopyPaperBtn = Button("CopyPaperBtn", QStringLiteral("Copy Table for &Paper"));
    CopyMethodsBtn = Button("CopyMethodsBtn", QStringLiteral("Copy &Methods Text"));
    CopyPaperBtn->setToolTip(QStringLiteral("An HTML table that pastes into a word processor as a "
                                            "table, with the factor correlations and a note."));
    CopyLavaanBtn = Button("CopyLavaanBtn", QStringLiteral("Copy &lavaan Model"));
    CopyLavaanBtn->setToolTip(QStringLiteral(
        "The structure as lavaan model syntax, for the confirmatory model: each item on the "
        "factor of its largest loading where that reaches the cut."));

    auto* exports = new QHBoxLayout;
    for (QPushButton* button :
         {CopyTsvBtn, SaveCsvBtn, CopyPaperBtn, CopyMethodsBtn, CopyLavaanBtn})
        exports->addWidget(button);
    exports->addStretch();
    // The scores beside the factor correlations' caption: on the exports' row they would clip
    // it, on a row of their own push the loadings off a small screen.
    auto* correlations = new QHBoxLayout;
    correlations->addWidget(new QLabel(QStringLiteral("Factor correlations")));
    correlations->addStretch();
    CreateScoresControls(correlations);

    // The loadings take the height left; the factor correlations are as tall as their rows.
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->addLayout(settings);
    layout->addWidget(Bootstrap);
    layout->addWidget(DataText);
    layout->addWidget(SummaryText);
    layout->addWidget(LoadingsTable, 1);
    layout->addLayout(correlations);
    layout->addWidget(CorrelationsTable);
    layout->addWidget(ReliabilityText);
    layout->addLayout(exports);
    setCentralWidget(central);

    connect(FactorsBox, &QSpinBox::valueChanged, this, &SolutionWnd::ChooseFactors);
    connect(MethodBox, &QComboBox::currentIndexChanged, this, &SolutionWnd::OfferScoreMethods);
    connect(MethodBox, &QComboBox::currentIndexChanged, this, &SolutionWnd::Recompute);
    connect(RotationBox, &QComboBox::currentIndexChanged, this, &SolutionWnd::Recompute);
    connect(CutBox, &QDoubleSpinBox::valueChanged, this, &SolutionWnd::Recompute);
    connect(Bootstrap, &SolutionBootstrapPanel::SettingsChanged, this,
            &SolutionWnd::AttachIntervals);
    connect(Bootstrap, &SolutionBootstrapPanel::Finished, this, &SolutionWnd::AttachIntervals);
    connect(CopyTsvBtn, &QPushButton::clicked, this, &SolutionWnd::CopyTsv);
    connect(SaveCsvBtn, &QPushButton::clicked, this, &SolutionWnd::SaveCsv);
    connect(CopyPaperBtn, &QPushButton::clicked, this, &SolutionWnd::CopyForPaper);
    connect(CopyMethodsBtn, &QPushButton::clicked, this, &SolutionWnd::CopyMethodsText);
    connect(CopyLavaanBtn, &QPushButton::clicked, this, &SolutionWnd::CopyLavaanModel);
}

void SolutionWnd::SetData(std::shared_ptr<const LoadedData> data,
                          std::optional<std::size_t> recommended) {
    const bool changed = data != data_;
    data_ = std::move(data);
    if (changed) {
        Bootstrap->SetData(data_ ? data_->Prepared : nullptr);
        recommended_.reset();
        factorsFrom_ = FactorsFrom::Awaited;
    }
    if (recommended)
        recommended_ = recommended;
    ShowDataNotes();
    if (!data_) {
        setWindowTitle(QStringLiteral("Factor Solution"));
        setAccessibleName(windowTitle());
        ShowFactorsAwaited(false);
        Recompute();
        return;
    }
    const auto p = static_cast<int>(data_->Prepared->Variables());
    const int shown = FactorsBox->value();
    {
        const QSignalBlocker blocker(FactorsBox);
        ShowFactorsAwaited(false);
        FactorsBox->setRange(1, std::max(1, p - 1));
        const auto chosen = ChosenFactors().constFind(FileKey(*data_));
        if (changed && chosen != ChosenFactors().constEnd() && *chosen <= FactorsBox->maximum()) {
            factorsFrom_ = FactorsFrom::Choice;
            FactorsBox->setValue(*chosen);
        }
        if (factorsFrom_ != FactorsFrom::Choice) {
            const bool usable = recommended_ && *recommended_ >= 1 &&
                                static_cast<int>(*recommended_) <= FactorsBox->maximum();
            factorsFrom_ = usable ? FactorsFrom::Recommendation : FactorsFrom::Awaited;
            if (usable)
                FactorsBox->setValue(static_cast<int>(*recommended_));
        }
    }
    setWindowTitle(QStringLiteral("Factor Solution \u2014 %1 (N = %2, p = %3)")
                       .arg(QFileInfo(data_->Path).fileName(),
                            ToQString(engine::WithThousands(data_->Prepared->Data.Rows)))
                       .arg(p));
    setAccessibleName(windowTitle());
    if (factorsFrom_ == FactorsFrom::Awaited)
        ShowAwaited();
    else if (changed || !report_ || FactorsBox->value() != shown)
        Recompute();
    else
        ShowReport(); // the same fit; the summary says what was recommended
}

void SolutionWnd::ShowFactorsAwaited(bool awaited) {
    // While no number is known the box shows a dash, so that any number chosen is a change.
    FactorsBox->setSpecialValueText(awaited ? QStringLiteral("\u2013") : QString());
    FactorsBox->setMinimum(awaited ? 0 : 1);
    if (awaited)
        FactorsBox->setValue(0);
}

void SolutionWnd::ShowAwaited() {
    {
        const QSignalBlocker blocker(FactorsBox);
        ShowFactorsAwaited(true);
    }
    const QString file = QFileInfo(data_->Path).fileName();
    ShowEmpty(recommended_ && *recommended_ == 0
                  ? QStringLiteral("The Retention window recommends no factors for %1; choose a "
                                   "number in Factors to fit one.")
                        .arg(file)
                  : QStringLiteral("Waiting for the number of factors the Retention window "
                                   "recommends for %1; or choose one in Factors.")
                        .arg(file));
}

void SolutionWnd::ChooseFactors(int factors) {
    if (!data_ || factors < 1)
        return;
    factorsFrom_ = FactorsFrom::Choice;
    ChosenFactors().insert(FileKey(*data_), factors);
    {
        const QSignalBlocker blocker(FactorsBox);
        ShowFactorsAwaited(false);
    }
    Recompute();
}

QString SolutionWnd::FactorsSentence() const {
    const std::size_t k = static_cast<std::size_t>(report_->Solution.Factors);
    const QString factors = ToQString(engine::Counted(k, "factor", "factors"));
    const QString file = QFileInfo(data_->Path).fileName();
    if (factorsFrom_ != FactorsFrom::Choice)
        return QStringLiteral("%1, the number the Retention window recommends for %2.")
            .arg(factors, file);
    return QStringLiteral("%1, the number you chose for %2").arg(factors, file) +
           (recommended_
                ? QStringLiteral(" (the Retention window recommends %1).").arg(*recommended_)
                : QStringLiteral("."));
}

void SolutionWnd::Recompute() {
    if (!data_) {
        ShowEmpty(QStringLiteral("No data yet. The solution needs the data's correlations: open "
                                 "a data file with File > Open Data."));
        return;
    }
    if (factorsFrom_ == FactorsFrom::Awaited) {
        ShowAwaited();
        return;
    }
    const analysis::PreparedData& prepared = *data_->Prepared;
    const auto p = static_cast<Eigen::Index>(prepared.Variables());
    factor::RotationSettings rotation;
    rotation.Method =
        factor::RotationMethodFromName(ToStdString(RotationBox->currentData().toString()))
            .value_or(factor::RotationMethod::Oblimin);
    const std::string methodName = ToStdString(MethodBox->currentData().toString());
    const factor::FitMethod method =
        factor::OrdinalEstimatorFromName(methodName)
            .value_or(factor::FitMethodFromName(methodName)
                          .value_or(factor::FitMethod::MaximumLikelihood));
    if (factor::IsOrdinalEstimator(method) && prepared.Kind != analysis::Correlation::Polychoric) {
        report_.reset();
        ShowEmpty(QStringLiteral("WLSMV and ULSMV fit ordinal items by their polychoric "
                                 "correlations: choose polychoric correlations for the data, or "
                                 "another fit."));
        return;
    }
    // Full-information ML fits the rows themselves, as `tarvodex-cli fit --missing fiml` does.
    const bool fullInformation = prepared.FullInformation();
    if (fullInformation && method != factor::FitMethod::MaximumLikelihood) {
        report_.reset();
        ShowEmpty(QStringLiteral("The full-information fit is maximum likelihood: choose Maximum "
                                 "likelihood in Method, or reopen the data with listwise or "
                                 "pairwise deletion for minimum residual."));
        return;
    }
    report_ =
        fullInformation
            ? analysis::SolveFullInformationReport(prepared.Data.Names,
                                                   analysis::FullInformationOf(prepared),
                                                   FactorsBox->value(), rotation, CutBox->value())
            : analysis::SolveAndReport(
                  prepared.Data.Names,
                  Eigen::Map<const Eigen::MatrixXd>(prepared.Matrix.data(), p, p),
                  prepared.Data.Rows,
                  std::string(analysis::CorrelationName(prepared.Kind, prepared.Tetrachoric)),
                  prepared.Kind == analysis::Correlation::Polychoric, FactorsBox->value(), method,
                  rotation, CutBox->value(), analysis::ItemCovariances(prepared), &prepared.Items);
    // N is the fewest rows two variables share, said beside it as the command line says it.
    report_->Pairwise = prepared.Data.Pairwise;
    if (!report_->Solution.FailureMessage.empty()) {
        const QString why = ToQString(report_->Solution.FailureMessage);
        report_.reset();
        ShowEmpty(why);
        return;
    }
    // The command line's fit --missing fiml has no --compare: the test against k + 1 factors is
    // the normal-theory one of a complete-data matrix.
    if (!fullInformation)
        report_->NextModel = factor::CompareWithNextFactor(
            Eigen::Map<const Eigen::MatrixXd>(prepared.Matrix.data(), p, p), prepared.Data.Rows,
            report_->Solution);
    report_->Bootstrap = Bootstrap->IntervalsFor(*report_);
    ShowReport();
}

void SolutionWnd::ShowDataNotes() {
    // Where rows had missing values, the first of tarvodex-cli fit's notes on the same data: the
    // rows read and how the missing values were handled. Complete data need no more than the
    // title's N.
    const analysis::PreparedData* prepared = data_ ? data_->Prepared.get() : nullptr;
    const bool missing = prepared && !prepared->Notes.empty() &&
                         (prepared->Data.RowsDropped > 0 || prepared->Data.KeepsIncompleteRows());
    const QString note = missing ? ToQString(prepared->Notes.front()) : QString();
    Announce(DataText, note);
    DataText->setVisible(missing);
}

void SolutionWnd::AttachIntervals() {
    if (!report_)
        return;
    report_->Bootstrap = Bootstrap->IntervalsFor(*report_);
    ShowReport();
}

void SolutionWnd::AddMenuHandlers() {
    AddMenuHandler(this, MenuItemId::ControlMenuItem, [] {
        ShowWindow(ControlWnd::instance());
        return false;
    });
    AddMenuHandler(this, MenuItemId::DescriptionMenuItem, [] {
        ShowWindow(DescriptionWnd::instance());
        return false;
    });
    SetEnableMenuItemsEvent(this, [this] {
        ControlMenuItem()->setEnabled(true);
        DescriptionMenuItem()->setEnabled(true);
        AboutMenuItem()->setEnabled(true);
    });
}

void SolutionWnd::RestoreSettings() {
    QSettings settings = AppSettings();
    settings.beginGroup(QStringLiteral("Solution"));
    sizedByUser_ = restoreGeometry(settings.value(QStringLiteral("geometry")).toByteArray());
    const QSignalBlocker methodBlocker(MethodBox);
    const QSignalBlocker rotationBlocker(RotationBox);
    const QSignalBlocker cutBlocker(CutBox);
    for (auto [box, key] : {std::pair{MethodBox, "method"}, std::pair{RotationBox, "rotation"}}) {
        const int index = box->findData(settings.value(QLatin1String(key)));
        if (index >= 0)
            box->setCurrentIndex(index);
    }
    CutBox->setValue(settings.value(QStringLiteral("cut"), factor::kDefaultLoadingCut).toDouble());
    const QSignalBlocker bootstrapBlocker(Bootstrap->BootstrapBox);
    const QSignalBlocker resamplesBlocker(Bootstrap->ResamplesBox);
    const QSignalBlocker seedBlocker(Bootstrap->SeedBox);
    Bootstrap->BootstrapBox->setChecked(
        settings.value(QStringLiteral("bootstrap"), false).toBool());
    if (const int resamples = settings.value(QStringLiteral("bootstrapResamples")).toInt();
        resamples > 0)
        Bootstrap->ResamplesBox->setValue(resamples);
    if (const int seed = settings.value(QStringLiteral("bootstrapSeed")).toInt(); seed > 0)
        Bootstrap->SeedBox->setValue(seed);
}

void SolutionWnd::SaveSettings() const {
    QSettings settings = AppSettings();
    settings.beginGroup(QStringLiteral("Solution"));
    // A size the window gave itself is found again from the next data shown.
    if (sizedByUser_)
        settings.setValue(QStringLiteral("geometry"), saveGeometry());
    else
        settings.remove(QStringLiteral("geometry"));
    settings.setValue(QStringLiteral("method"), MethodBox->currentData());
    settings.setValue(QStringLiteral("rotation"), RotationBox->currentData());
    settings.setValue(QStringLiteral("cut"), CutBox->value());
    settings.setValue(QStringLiteral("bootstrap"), Bootstrap->BootstrapBox->isChecked());
    settings.setValue(QStringLiteral("bootstrapResamples"), Bootstrap->ResamplesBox->value());
    settings.setValue(QStringLiteral("bootstrapSeed"), Bootstrap->SeedBox->value());
}

void SolutionWnd::closeEvent(QCloseEvent* event) {
    SaveSettings();
    QMainWindow::closeEvent(event);
}

} // namespace tarvodex::windows
