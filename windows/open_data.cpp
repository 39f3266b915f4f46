// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/open_data.h"

#include "analysis/request_checks.h"
#include "data/correlation.h"
#include "data/data_set.h"
#include "data/matrix_file.h"
#include "data/polychoric.h"
#include "data/statistical_file.h"
#include "engine/number_format.h"
#include "windows/about_wnd.h"
#include "windows/app_settings.h"
#include "windows/control_wnd.h"
#include "windows/data_variables_dialog.h"
#include "windows/filtered_text_area.h"
#include "windows/last_calculation.h"
#include "windows/menu.h"
#include "windows/named.h"
#include "windows/prompts.h"
#include "windows/qt_text.h"
#include "windows/show_window.h"

#include <algorithm>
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
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QThread>
#include <QVBoxLayout>

namespace tarvodex::windows {

namespace {

constexpr int kRecentFiles = 5;
constexpr int kProgressDelayMs = 300;
const QString kRecentKey = QStringLiteral("recentDataFiles");
// Per file: whether it was last opened as a correlation matrix, and the N given for it then.
const QString kMatrixSetting = QStringLiteral("matrix");
const QString kMatrixSubjectsSetting = QStringLiteral("subjects");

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

// The prepared data (or matrix) into the main window's fields, calculated, and offered to the
// retention and factor solution windows. The main window comes forward only when the data were
// opened from it, from the About window (which gives way to it) or from no window: opened from
// another window, it fills behind that one.
QString FillMainWindowFromPrepared(const QString& path,
                                   std::shared_ptr<const analysis::PreparedData> prepared,
                                   const QPointer<QWidget>& opener) {
    if (!prepared->FailureMessage.empty())
        return ToQString(prepared->FailureMessage);
    auto loaded = std::make_shared<LoadedData>();
    loaded->Path = path;
    loaded->Prepared = prepared;
    // Written so that each reads back as exactly the same number.
    for (const double value : prepared->Full.Values)
        loaded->Eigenvalues += ToQString(engine::FormatShortest(value)) + u'\n';
    loaded->Subjects = QString::number(prepared->Data.Rows);
    ControlWnd* main = ControlWnd::instance();
    main->NVarsFld->setText(loaded->Subjects);
    main->EigenFld->setPlainText(loaded->Eigenvalues);
    LastCalculation::instance()->OfferData(loaded);
    if (!opener || !opener->isVisible() || opener == main || opener == AboutWnd::existing())
        ShowWindow(main);
    main->CalculateBtn->click();
    QStringList messages;
    for (const std::string& warning : prepared->Warnings)
        messages << ToQString(warning);
    if (const std::size_t leftOut = prepared->Full.LeftOut; leftOut > 0)
        messages << QStringLiteral("%1 of the data's eigenvalues %2 below 0.0001, the smallest an "
                                   "interval is computed for, and %3 left out.")
                        .arg(ToQString(engine::WithThousands(leftOut)))
                        .arg(leftOut == 1 ? QStringLiteral("is") : QStringLiteral("are"),
                             leftOut == 1 ? QStringLiteral("is") : QStringLiteral("are"));
    return messages.join(u' ');
}

// The window the data were opened from goes back in front once the dialogs have closed, whichever
// window the desktop gave the focus to then: the user's next click belongs to the window they
// were in.
void KeepInFront(const QPointer<QWidget>& opener) {
    if (opener && opener->isVisible() && opener != ControlWnd::existing())
        ShowWindow(opener);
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
            QObject::connect(action, &QAction::triggered, [path] {
                if (RememberedFileSetting(path, kMatrixSetting).value_or(0) != 0)
                    OpenCorrelationMatrixFile(path);
                else
                    OpenDataFile(path);
            });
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
    return FillMainWindowFromPrepared(path,
                                      std::make_shared<const analysis::PreparedData>(
                                          analysis::PrepareData(std::move(chosen), correlation)),
                                      QApplication::activeWindow());
}

void OpenCorrelationMatrix() {
    const QPointer<QWidget> opener = QApplication::activeWindow();
    const QString path = Prompts().ChooseOpenFile(QStringLiteral("Open Correlation Matrix"),
                                                  QStringLiteral("CSV and TSV (*.csv *.tsv "
                                                                 "*.txt);;All files (*)"));
    if (!path.isEmpty())
        OpenCorrelationMatrixFile(path, opener);
}

void OpenCorrelationMatrixFile(const QString& path, QPointer<QWidget> opener) {
    if (!opener)
        opener = QApplication::activeWindow();
    data::MatrixFile file = data::ReadCorrelationMatrixFile(path.toStdString());
    if (!file.FailureMessage.empty()) {
        Prompts().ShowMessage(ToQString(file.FailureMessage));
        return;
    }
    RememberDataFile(path);
    RememberFileSetting(path, kMatrixSetting, 1);
    constexpr int kMostSubjects = 100'000'000;
    const int fewest = static_cast<int>(analysis::FewestMatrixSubjects(file.Names.size()));
    // The N given for this file before, where it still fits the matrix.
    const int remembered = RememberedFileSetting(path, kMatrixSubjectsSetting).value_or(fewest);
    const std::optional<int> subjects = Prompts().AskWholeNumber(
        QStringLiteral("Open Correlation Matrix"),
        QStringLiteral("%1 has %2 variables. Number of subjects it came from:")
            .arg(QFileInfo(path).fileName(), ToQString(engine::WithThousands(file.Names.size()))),
        fewest, kMostSubjects, std::clamp(remembered, fewest, kMostSubjects));
    if (!subjects)
        return;
    RememberFileSetting(path, kMatrixSubjectsSetting, *subjects);
    if (const QString message = FillMainWindowFromPrepared(
            path,
            std::make_shared<const analysis::PreparedData>(
                analysis::PrepareMatrix(std::move(file.Names), std::move(file.Matrix),
                                        static_cast<std::size_t>(*subjects))),
            opener);
        !message.isEmpty())
        Prompts().ShowMessage(message);
    KeepInFront(opener);
}

void OpenData() {
    // SPSS and Stata files in every build; SAS files where ReadStat reads them (not the Windows
    // build).
    const QString filters =
        data::kReadsSasFiles
            ? QStringLiteral("Data files (*.csv *.tsv *.txt *.sav *.zsav *.por *.dta *.sas7bdat "
                             "*.xpt);;CSV and TSV (*.csv *.tsv *.txt);;SPSS (*.sav *.zsav *.por);;"
                             "Stata (*.dta);;SAS (*.sas7bdat *.xpt);;All files (*)")
            : QStringLiteral("Data files (*.csv *.tsv *.txt *.sav *.zsav *.por *.dta);;CSV and "
                             "TSV (*.csv *.tsv *.txt);;SPSS (*.sav *.zsav *.por);;Stata (*.dta);;"
                             "All files (*)");
    // The window acted from, taken before the dialog takes the focus.
    const QPointer<QWidget> opener = QApplication::activeWindow();
    const QString path = Prompts().ChooseOpenFile(QStringLiteral("Open Data"), filters);
    if (!path.isEmpty())
        OpenDataFile(path, opener);
}

void OpenDataFile(const QString& path, QPointer<QWidget> opener) {
    if (!opener)
        opener = QApplication::activeWindow();
    std::optional<data::RawColumns> raw = ReadColumnsWithProgress(path);
    if (!raw)
        return;
    if (!raw->FailureMessage.empty()) {
        Prompts().ShowMessage(ToQString(raw->FailureMessage));
        return;
    }
    RememberDataFile(path);
    RememberFileSetting(path, kMatrixSetting, 0);
    // Over the window acted from, which the desktop gives the focus back to when it closes.
    DataVariablesDialog dialog(path, std::move(*raw),
                               opener && opener->isVisible() ? opener : nullptr);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (const QString message = FillMainWindowFromPrepared(
            path,
            std::make_shared<const analysis::PreparedData>(
                analysis::PrepareData(dialog.ChosenData(), dialog.Correlation())),
            opener);
        !message.isEmpty())
        Prompts().ShowMessage(message);
    KeepInFront(opener);
}

} // namespace tarvodex::windows
