// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/description_wnd.h"

#include "resources/help_text.h"
#include "windows/about_wnd.h"
#include "windows/control_wnd.h"
#include "windows/fonts.h"
#include "windows/menu.h"
#include "windows/menu_handlers.h"
#include "windows/prompts.h"
#include "windows/qt_text.h"
#include "windows/show_window.h"
#include "windows/text_printing.h"

#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QScrollBar>
#include <QTextEdit>

namespace tarvodex::windows {

namespace {

// Both text areas start one pixel outside the content area's top-left corner and keep their
// distances to the right and bottom edges when the window is resized.
constexpr QMargins kDescribeFldMargins(-1, -1, 1, 14);
constexpr QMargins kDescribeFld2Margins(-1, -1, 1, 16);

// A selection that shows only while the text area has the focus.
void HideSelectionWhileUnfocused(QWidget* area) {
    QPalette palette = area->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight,
                     palette.color(QPalette::Inactive, QPalette::Base));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Inactive, QPalette::Text));
    area->setPalette(palette);
}

template <typename TextArea> void ApplyTextAreaSettings(TextArea* area, const QFont& font) {
    area->setReadOnly(true);
    area->setFont(font);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setTabChangesFocus(true);
    area->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    HideSelectionWhileUnfocused(area);
}

} // namespace

DescriptionWnd* DescriptionWnd::instance() {
    if (existing() == nullptr)
        Build();
    return existing();
}

DescriptionWnd::DescriptionWnd() : QMainWindow(nullptr) {
    setAttribute(Qt::WA_DeleteOnClose);
    Layout();
    CreateControls0();
    AddMenuHandlers();
    Event_Open();
}

void DescriptionWnd::Layout() {
    Menu::instance()->InstallOn(this);
    setObjectName(QStringLiteral("DescriptionWnd"));
    setWindowTitle(QStringLiteral("Description"));
    setAccessibleName(QStringLiteral("Description"));
    // Close and minimise boxes; no maximise box.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    auto* area = new QWidget(this);
    area->setObjectName(QStringLiteral("ContentArea"));
    setCentralWidget(area);
    resize(kContentWidth, kContentHeight + menuBar()->sizeHint().height());
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
}

void DescriptionWnd::CreateControls0() {
    QWidget* area = centralWidget();

    DescribeFld = new QPlainTextEdit(area);
    DescribeFld->setObjectName(QStringLiteral("DescribeFld"));
    DescribeFld->setAccessibleName(QStringLiteral("Description margin"));
    ApplyTextAreaSettings(DescribeFld, NamedFont(QStringLiteral("Courier"), 10, QFont::Monospace));
    DescribeFld->setPlainText(QStringLiteral("\r\n"));

    DescribeFld2 = new QTextEdit(area);
    DescribeFld2->setObjectName(QStringLiteral("DescribeFld2"));
    DescribeFld2->setAccessibleName(QStringLiteral("Description"));
    DescribeFld2->setAcceptRichText(false);
    ApplyTextAreaSettings(DescribeFld2, NamedFont(QStringLiteral("Times"), 11, QFont::Serif));
    DescribeFld2->setAlignment(Qt::AlignLeft);
    DescribeFld2->setPlainText(ToQString(resources::kHelpText));

    setTabOrder(DescribeFld, DescribeFld2);
    AnchorTextAreas();
}

void DescriptionWnd::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    AnchorTextAreas();
}

void DescriptionWnd::AnchorTextAreas() {
    if (DescribeFld2 == nullptr)
        return;
    const QRect area = centralWidget()->rect();
    DescribeFld->setGeometry(area - kDescribeFldMargins);
    DescribeFld2->setGeometry(area - kDescribeFld2Margins);
}

void DescriptionWnd::AddMenuHandlers() {
    AddMenuHandler(this, MenuItemId::ControlMenuItem, [this] { return ControlMenuItem_Action(); });
    AddMenuHandler(this, MenuItemId::AboutMenuItem, [this] { return AboutMenuItem_Action(); });
    AddMenuHandler(this, MenuItemId::Print, [this] { return Print_Action(); });
    SetEnableMenuItemsEvent(this, [this] { Event_EnableMenuItems(); });
}

void DescriptionWnd::Event_Open() {
    QTextCursor title(DescribeFld2->document());
    title.setPosition(0);
    title.setPosition(static_cast<int>(resources::kHelpTitle.size()), QTextCursor::KeepAnchor);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    title.mergeCharFormat(bold);
    DescribeFld2->setTextCursor(title);
    DescribeFld2->verticalScrollBar()->setValue(0);
}

void DescriptionWnd::Event_EnableMenuItems() {
    ControlMenuItem()->setEnabled(true);
    AboutMenuItem()->setEnabled(true);
}

bool DescriptionWnd::ControlMenuItem_Action() {
    ShowWindow(ControlWnd::instance());
    return false;
}

bool DescriptionWnd::AboutMenuItem_Action() {
    return AboutWnd::ShowAboutBox();
}

bool DescriptionWnd::Print_Action() {
    PrintThroughDialog(*DescribeFld2->document(),
                       QStringLiteral("The description could not be printed."));
    return false;
}

} // namespace tarvodex::windows
