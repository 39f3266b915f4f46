// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/control_wnd.h"

#include "engine/calculate.h"
#include "windows/about_wnd.h"
#include "windows/description_wnd.h"
#include "windows/filtered_text_area.h"
#include "windows/last_calculation.h"
#include "windows/menu.h"
#include "windows/menu_handlers.h"
#include "windows/prompts.h"
#include "windows/qt_text.h"
#include "windows/show_window.h"
#include "windows/text_printing.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPrinter>
#include <QPushButton>
#include <QTextCursor>

namespace tarvodex::windows {

namespace {

// The keys the eigenvalue field admits: digits, period, minus, Return, line feed, Backspace and
// Delete. Everything else, letters and control codes included, is refused.
bool IsEigenvalueKey(char16_t code) {
    return (code >= u'0' && code <= u'9') || code == u'.' || code == u'-' || code == 13 ||
           code == 10 || code == 8 || code == 127;
}

} // namespace

ControlWnd* ControlWnd::instance() {
    if (existing() == nullptr)
        Build()->show();
    return existing();
}

ControlWnd::ControlWnd() : QMainWindow(nullptr) {
    setAttribute(Qt::WA_DeleteOnClose);
    Layout();
    CreateControls();
    AddMenuHandlers();
    NVarsFld->setFocus();
}

void ControlWnd::Layout() {
    Menu::instance()->InstallOn(this);
    setObjectName(QStringLiteral("ControlWnd"));
    setWindowTitle(QStringLiteral("Tarvodex"));
    setAccessibleName(QStringLiteral("Tarvodex"));
    // Close button only: no minimise, maximise or full-screen button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    auto* area = new QWidget(this);
    area->setObjectName(QStringLiteral("ContentArea"));
    area->setFixedSize(kContentWidth, kContentHeight);
    area->setAutoFillBackground(true);
    QPalette palette = area->palette();
    palette.setColor(QPalette::Window, Qt::white);
    area->setPalette(palette);
    setCentralWidget(area);
    // The window is its content area plus the menu bar, and the user cannot resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void ControlWnd::CreateControls() {
    CreateControls0();
}

bool ControlWnd::EigenFld_KeyDown(const QString& key) {
    if (key.isEmpty() || IsEigenvalueKey(key.at(0).unicode()))
        return false;
    Prompts().Beep();
    return true;
}

void ControlWnd::CalculateBtn_Action() {
    const QLocale locale = QLocale::system();
    const QDateTime now = QDateTime::currentDateTime();
    const CalculationInputs inputs{NVarsFld->text(), EigenFld->toPlainText(), LabelFld->text()};
    engine::CalculateOutcome outcome = engine::Calculate(
        {ToStdString(inputs.Subjects), ToStdString(inputs.Eigenvalues), ToStdString(inputs.Label),
         ToStdString(locale.toString(now.date(), QLocale::ShortFormat)),
         ToStdString(locale.toString(now.time(), QLocale::ShortFormat))});
    if (!outcome.Succeeded) {
        Prompts().ShowMessage(ToQString(outcome.Text));
        return;
    }
    // Replaced through the cursor, so Edit > Undo brings the typed eigenvalues back.
    QTextCursor cursor(EigenFld->document());
    cursor.select(QTextCursor::Document);
    cursor.insertText(ToQString(outcome.Text));
    // The retention window starts from, and follows, the last successful Calculate.
    LastCalculation::instance()->Set(inputs);
}

void ControlWnd::ClearBtn_Action() {
    NVarsFld->clear();
    EigenFld->clear();
    LabelFld->clear();
    NVarsFld->setFocus();
}

void ControlWnd::PrintBtn_Action() {
    if (EigenFld->document()->isEmpty()) {
        Prompts().Beep();
        Prompts().ShowMessage(QStringLiteral("Nothing to print."));
        return;
    }
    PrintThroughDialog(*EigenFld->document(), QStringLiteral("The report could not be printed."));
}

bool ControlWnd::Canvas1_MouseDown(int, int) {
    ShowWindow(DescriptionWnd::instance());
    return false;
}

bool ControlWnd::ImageWell1_MouseDown(int, int) {
    return AboutWnd::ShowAboutBox();
}

void ControlWnd::AddMenuHandlers() {
    AddMenuHandler(this, MenuItemId::DescriptionMenuItem,
                   [this] { return DescriptionMenuItem_Action(); });
    AddMenuHandler(this, MenuItemId::AboutZLT, [this] { return AboutZLT_Action(); });
    // File > Print with the main window in front prints the eigenvalue field, like its button.
    AddMenuHandler(this, MenuItemId::Print, [this] {
        PrintBtn_Action();
        return false;
    });
    SetEnableMenuItemsEvent(this, [this] { Event_EnableMenuItems(); });
}

void ControlWnd::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Event_Activate();
}

void ControlWnd::closeEvent(QCloseEvent* event) {
    QMainWindow::closeEvent(event);
    Event_Close();
}

void ControlWnd::Event_Activate() {
    if (AboutWnd* about = AboutWnd::existing())
        about->hide();
}

void ControlWnd::Event_Close() {
    QCoreApplication::exit(0);
}

void ControlWnd::Event_EnableMenuItems() {
    ControlMenuItem()->setEnabled(false);
    DescriptionMenuItem()->setEnabled(true);
    AboutMenuItem()->setEnabled(true);
}

bool ControlWnd::DescriptionMenuItem_Action() {
    ShowWindow(DescriptionWnd::instance());
    return false;
}

bool ControlWnd::AboutZLT_Action() {
    return AboutWnd::ShowAboutBox();
}

} // namespace tarvodex::windows
