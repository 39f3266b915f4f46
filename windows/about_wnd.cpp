// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/about_wnd.h"

#include "engine/product.h"
#include "resources/pictures.h"
#include "windows/canvas.h"
#include "windows/control_wnd.h"
#include "windows/fonts.h"
#include "windows/qt_text.h"
#include "windows/show_window.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>

namespace tarvodex::windows {

AboutWnd* AboutWnd::instance() {
    if (existing() == nullptr)
        Build()->show();
    return existing();
}

AboutWnd::AboutWnd() : QWidget(nullptr) {
    Layout();
    CreateControls0();
}

void AboutWnd::Layout() {
    setObjectName(QStringLiteral("AboutWnd"));
    // A dialog frame with no close or maximise box; it is dismissed, never closed.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowMinimizeButtonHint);
    setWindowTitle(QString());
    setAccessibleName(QStringLiteral("About Tarvodex"));
    setFixedSize(350, 250);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    // The window itself takes the keys that dismiss it; none of its controls takes the focus.
    setFocusPolicy(Qt::StrongFocus);
}

void AboutWnd::CreateControls0() {
    StaticText5 = new QLabel(ToQString(engine::kRightsLine), this);
    StaticText5->setObjectName(QStringLiteral("StaticText5"));
    StaticText5->setGeometry(20, 214, 310, 16);
    StaticText5->setFont(FitToWidth(SystemFont(11), StaticText5->text(), 310));
    StaticText5->setAlignment(Qt::AlignCenter);
    StaticText5->setAutoFillBackground(true);
    QPalette rightsPalette = StaticText5->palette();
    rightsPalette.setColor(QPalette::WindowText, QColor(128, 0, 0));
    rightsPalette.setColor(QPalette::Window, Qt::white);
    StaticText5->setPalette(rightsPalette);
    StaticText5->setAccessibleName(StaticText5->text());

    Canvas1 = new Canvas(this);
    Canvas1->setObjectName(QStringLiteral("Canvas1"));
    Canvas1->SetBackdrop(resources::TVtitle200());
    Canvas1->setGeometry(78, 115, 204, 62);
    Canvas1->setAccessibleName(QStringLiteral("Tarvodex"));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    Timer1->setInterval(kSplashMilliseconds);
    connect(Timer1, &QTimer::timeout, this, &AboutWnd::Timer1_Action);
    Timer1->start();

    Canvas2 = new Canvas(this);
    Canvas2->setObjectName(QStringLiteral("Canvas2"));
    Canvas2->SetBackdrop(resources::NormalSmall());
    Canvas2->setGeometry(117, 50, 157, 66);
    Canvas2->setAccessibleName(QStringLiteral("Normal curve"));
}

bool AboutWnd::ShowAboutBox() {
    ShowWindow(instance());
    return false;
}

void AboutWnd::keyPressEvent(QKeyEvent* event) {
    if (!Event_KeyDown(event->text()))
        event->ignore();
}

void AboutWnd::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (!Event_MouseDown(at.x(), at.y()))
        event->ignore();
}

void AboutWnd::Timer1_Action() {
    Dismiss();
}

bool AboutWnd::Event_KeyDown(const QString&) {
    Dismiss();
    return false;
}

bool AboutWnd::Event_MouseDown(int, int) {
    Dismiss();
    return false;
}

void AboutWnd::Dismiss() {
    AboutWnd::instance()->hide();
    ShowWindow(ControlWnd::instance());
}

} // namespace tarvodex::windows
