// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/open_data.h"

#include "data/correlation.h"
#include "data/data_set.h"
#include "engine/number_format.h"
#include "simulation/polychoric.h"
#include "windows/app_settings.h"
#include "windows/control_wnd.h"
#include "windows/filtered_text_area.h"
#include "windows/last_calculation.h"
#include "windows/menu.h"
#include "windows/named.h"
#include "windows/prompts.h"
#include "windows/qt_text.h"
#include "windows/show_window.h"

#include <thread>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QThread>
#include <QVBoxLayout>

namespace tarvodex {

namespace {

constexpr int kRecentFiles = 5;
constexpr int kProgressDelayMs = 300;
const QString kRecentKey = QStringLiteral("recentDataFiles");

// Reads the file on a worker thread; past a moment a progress dialog offers Cancel. Returns
// nothing when the user cancelled.
std::optional<data::RawColumns> ReadColumnsWithProgress(const QString& path) {
    std::atomic<bool> cancel{false};
    std::atomic<bool> finished{false};
    data::RawColumns raw;
    data::DataOptions options;
    options.Cancel = &cancel;
    std::thread reader([&] {
        raw = data::ReadColumnsFromFile(path.toStdString(), options);
        finished = true;
    });
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<QProgressDialog> progress;
    while (!finished) {
        if (!progress && clock.elapsed() > kProgressDelayMs) {
            progress = std::make_unique<QProgressDialog>(
                QStringLiteral("Reading %1\u2026").arg(QFileInfo(path).fileName()),
                QStringLiteral("Cancel"), 0, 0);
            progress->setWindowTitle(QStringLiteral("Open Data"));
            progress->setAccessibleName(QStringLiteral("Reading the data file"));
            progress->setWindowModality(Qt::ApplicationModal);
            progress->show();
        }
        if (progress && progress->wasCanceled())
            cancel = true;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    reader.join();
    if (cancel)
        return std::nullopt;
    return raw;
}

} // namespace

QStringList RecentDataFiles() {
    return AppSettings().value(kRecentKey).toStringList();
}

void RememberDataFile(const QString& path) {
    QStringList files = RecentDataFiles();
    const QString full = QFileInfo(path).absoluteFilePath();
    files.removeAll(full);
    files.prepend(full);
    while (files.size() > kRecentFiles)
        files.removeLast();
    AppSettings().setValue(kRecentKey, files);
}

void InstallRecentDataMenu() {
    QAction* item = Menu::instance()->Item(MenuItemId::OpenRecentDataMenuItem);
    QMenu* file = Menu::instance()->Item(MenuItemId::FileMenu)->menu();
    auto* recent = new QMenu(item->text(), file);
    recent->setObjectName(QStringLiteral("RecentDataMenu"));
    recent->setAccessibleName(item->text());
    item->setMenu(recent);
    QObject::connect(recent, &QMenu::aboutToShow, recent, [recent] {
        recent->clear();
        const QStringList files = RecentDataFiles();
        for (const QString& path : files) {
            QAction* action = recent->addAction(QFileInfo(path).fileName());
            action->setToolTip(path);
            action->setStatusTip(path);
            QObject::connect(action, &QAction::triggered, [path] { OpenDataFile(path); });
        }
        if (files.isEmpty())
            recent->addAction(QStringLiteral("No data files yet"))->setEnabled(false);
    });
}

QString FillMainWindowFromData(const QString& path, const data::DataOptions& options,
                               analysis::Correlation correlation) {
    return FillMainWindowFromData(path, data::ReadDataFile(path.toStdString(), options),
                                  correlation);
}

QString FillMainWindowFromData(const QString& path, data::DataSet chosen,
                               analysis::Correlation correlation) {
    auto prepared = std::make_shared<const analysis::PreparedData>(
        analysis::PrepareData(std::move(chosen), correlation));
    if (!prepared->FailureMessage.empty())
        return ToQString(prepared->FailureMessage);
    auto loaded = std::make_shared<LoadedData>();
    loaded->Path = path;
    loaded->Prepared = prepared;
    // Written so that each reads back as exactly the same number.
    for (const double value : prepared->Full.Values)
        loaded->Eigenvalues += ToQString(FormatShortest(value)) + u'\n';
    loaded->Subjects = QString::number(prepared->Data.Rows);
    ControlWnd* main = ControlWnd::instance();
    main->NVarsFld->setText(loaded->Subjects);
    main->EigenFld->setPlainText(loaded->Eigenvalues);
    LastCalculation::instance()->OfferData(loaded);
    ShowWindow(main);
    main->CalculateBtn->click();
    QStringList messages;
    for (const std::string& warning : prepared->Warnings)
        messages << ToQString(warning);
    if (const std::size_t leftOut = prepared->Full.LeftOut; leftOut > 0)
        messages << QStringLiteral("%1 of the data's eigenvalues %2 below 0.0001, the smallest an "
                                   "interval is computed for, and %3 left out.")
                        .arg(leftOut)
                        .arg(leftOut == 1 ? QStringLiteral("is") : QStringLiteral("are"),
                             leftOut == 1 ? QStringLiteral("is") : QStringLiteral("are"));
    return messages.join(u' ');
}

void OpenData() {
    const QString path = Prompts().ChooseOpenFile(
        QStringLiteral("Open Data"),
        QStringLiteral("Data files (*.csv *.tsv *.txt *.sav *.zsav *.por *.dta *.sas7bdat "
                       "*.xpt);;CSV and TSV (*.csv *.tsv *.txt);;SPSS (*.sav *.zsav *.por);;"
                       "Stata (*.dta);;SAS (*.sas7bdat *.xpt);;All files (*)"));
    if (!path.isEmpty())
        OpenDataFile(path);
}

void OpenDataFile(const QString& path) {
    std::optional<data::RawColumns> raw = ReadColumnsWithProgress(path);
    if (!raw)
        return;
    if (!raw->FailureMessage.empty()) {
        Prompts().ShowMessage(ToQString(raw->FailureMessage));
        return;
    }
    RememberDataFile(path);
    DataVariablesDialog dialog(path, std::move(*raw));
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (const QString message =
            FillMainWindowFromData(path, dialog.ChosenData(), dialog.Correlation());
        !message.isEmpty())
        Prompts().ShowMessage(message);
}

DataVariablesDialog::DataVariablesDialog(const QString& path, data::RawColumns raw, QWidget* parent)
    : QDialog(parent), raw_(std::move(raw)) {
    setObjectName(QStringLiteral("DataVariablesDialog"));
    setWindowTitle(QStringLiteral("Variables of %1").arg(QFileInfo(path).fileName()));
    setAccessibleName(windowTitle());
    Variables = Named(new QListWidget, "VariablesList", QStringLiteral("Variables to analyse"));
    const data::DataSet defaults = data::SelectVariables(raw_, {});
    QStringList text;
    const bool rowLabels = data::HasRowLabels(raw_);
    for (std::size_t j = rowLabels ? 1 : 0; j < raw_.Names.size(); ++j) {
        const QString name = ToQString(raw_.Names[j]);
        if (raw_.Text[j]) {
            text << name;
            continue;
        }
        const std::string& label = j < raw_.Labels.size() ? raw_.Labels[j] : std::string();
        auto* item = new QListWidgetItem(
            label.empty() ? name : QStringLiteral("%1 \u2014 %2").arg(name, ToQString(label)),
            Variables);
        item->setData(Qt::UserRole, name);
        const bool on = std::find(defaults.Names.begin(), defaults.Names.end(), raw_.Names[j]) !=
                        defaults.Names.end();
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        if (raw_.Names[j] == defaults.RowNumberColumn)
            item->setText(name + QStringLiteral(" (counts 1, 2, 3 \u2026: row numbers, left out)"));
    }
    QStringList leftOut;
    if (rowLabels)
        leftOut << QStringLiteral("The first column, whose header is empty, holds row names and "
                                  "is left out.");
    if (!text.isEmpty())
        leftOut << QStringLiteral("Left out, as they hold text: %1.")
                       .arg(text.join(QStringLiteral(", ")));
    LeftOut = new QLabel(leftOut.join(u' '));
    LeftOut->setObjectName(QStringLiteral("TextVariables"));
    LeftOut->setWordWrap(true);
    LeftOut->setVisible(!leftOut.isEmpty());
    MissingBox = Named(new QComboBox, "MissingBox", QStringLiteral("Missing values"));
    MissingBox->addItem(QStringLiteral("Listwise: complete rows only"));
    MissingBox->addItem(QStringLiteral("Pairwise: each correlation from the rows it can use"));
    CorrelationBox = Named(new QComboBox, "CorrelationBox", QStringLiteral("Correlation"));
    CorrelationBox->addItem(QStringLiteral("Pearson"),
                            static_cast<int>(analysis::Correlation::Pearson));
    CorrelationBox->addItem(QStringLiteral("Spearman (ranks)"),
                            static_cast<int>(analysis::Correlation::Spearman));
    CorrelationBox->addItem(QStringLiteral("Polychoric (ordinal items)"),
                            static_cast<int>(analysis::Correlation::Polychoric));
    Advice = new QLabel;
    Advice->setObjectName(QStringLiteral("OrdinalAdvice"));
    Advice->setAccessibleName(QStringLiteral("Advice on the correlation"));
    Advice->setWordWrap(true);
    Summary = new QLabel;
    Summary->setObjectName(QStringLiteral("VariablesSummary"));
    Summary->setAccessibleDescription(QStringLiteral("Subjects and variables"));
    Summary->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(Variables, &QListWidget::itemChanged, this, &DataVariablesDialog::ShowSummary);
    connect(MissingBox, &QComboBox::currentIndexChanged, this, &DataVariablesDialog::ShowSummary);
    connect(CorrelationBox, &QComboBox::currentIndexChanged, this,
            &DataVariablesDialog::ShowSummary);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Missing values:"), MissingBox);
    form->addRow(QStringLiteral("Correlation:"), CorrelationBox);
    form->addRow(Advice);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Numeric variables (%1):")
                                     .arg(ToQString(raw_.Format.empty() ? "data" : raw_.Format))));
    layout->addWidget(Variables, 1);
    layout->addWidget(LeftOut);
    layout->addLayout(form);
    layout->addWidget(Summary);
    layout->addWidget(buttons);
    ShowSummary();
}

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
    options.Missing =
        MissingBox->currentIndex() == 1 ? data::MissingData::Pairwise : data::MissingData::Listwise;
    return options;
}

data::DataSet DataVariablesDialog::ChosenData() const {
    return data::SelectVariables(raw_, Options());
}

analysis::Correlation DataVariablesDialog::Correlation() const {
    return static_cast<analysis::Correlation>(CorrelationBox->currentData().toInt());
}

// N and p for the variables ticked, or why they cannot be analysed; OK only when they can.
void DataVariablesDialog::ShowSummary() {
    QString text = ToQString(data::kTooFewVariables);
    bool usable = false;
    QString advice;
    if (Chosen().size() >= 2) {
        const data::DataSet data = ChosenData();
        usable = data.FailureMessage.empty();
        if (usable)
            advice = ToQString(analysis::OrdinalAdvice(data));
        // Polychoric correlations need ordinal items: say so before OK rather than after.
        if (usable && Correlation() == analysis::Correlation::Polychoric) {
            const OrdinalItems items = CodeOrdinalItems(data.Values, data.StoredRows, data.Names);
            if (!items.FailureMessage.empty()) {
                usable = false;
                text = ToQString(items.FailureMessage);
            }
        }
        if (usable)
            text = QStringLiteral("N = %1, p = %2: %3")
                       .arg(data.Rows)
                       .arg(data.Names.size())
                       .arg(ToQString(data::DescribeDataSet(data)));
        else if (!data.FailureMessage.empty())
            text = ToQString(data.FailureMessage);
    }
    Advice->setText(advice.isEmpty() ? QString() : advice + u'.');
    Advice->setVisible(!advice.isEmpty());
    Summary->setText(text);
    if (auto* box = findChild<QDialogButtonBox*>())
        box->button(QDialogButtonBox::Ok)->setEnabled(usable);
}

} // namespace tarvodex
