// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's controls: geometry, texts, fonts, limits and the handlers they call.
#include "engine/product.h"
#include "resources/pictures.h"
#include "windows/canvas.h"
#include "windows/control_wnd.h"
#include "windows/filtered_text_area.h"
#include "windows/fonts.h"
#include "windows/named.h"
#include "windows/qt_text.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace tarvodex::windows {

namespace {

// Creates the main window's controls at fixed positions in the content area and connects them to
// the handlers in ControlWnd. The three Make functions give buttons, labels and fields their
// shared settings, and CreateControls0() adds what is particular to each control. Buttons report
// through Qt signals, while the pictures and the eigenvalue field call back through function
// members. The tab order is set last, because it links controls that must already exist.
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, QRect geometry) {
    auto* button = Named(new QPushButton(caption, parent), name, caption);
    button->setGeometry(geometry);
    button->setFont(SystemFont(12));
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, QRect geometry,
                  const QFont& font) {
    auto* label = Named(new QLabel(text, parent), name, text);
    label->setGeometry(geometry);
    // The font is fitted to the label's own width, so a change of geometry or text can change the
    // font as well.
    label->setFont(FitToWidth(font, text, geometry.width()));
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

QLineEdit* MakeField(QWidget* parent, const char* name, const QString& accessibleName,
                     QRect geometry, int maxLength) {
    auto* field = Named(new QLineEdit(parent), name, accessibleName);
    field->setGeometry(geometry);
    field->setFont(SystemFont(12));
    field->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The limit holds for pasted text too: what goes beyond it is cut off.
    field->setMaxLength(maxLength);
    return field;
}

} // namespace

void ControlWnd::CreateControls0() {
    // Layout() must have set the central widget before this: with a null parent each control would
    // become a window of its own.
    QWidget* area = centralWidget();

    // A one-line number field: six digits at most, nothing else.
    NVarsFld =
        MakeField(area, "NVarsFld", QStringLiteral("Number of subjects"), {143, 153, 65, 20}, 6);
    // The pattern also accepts an empty field, so Calculate can receive no subject count at all.
    // The validator is a child of the field and is deleted with it.
    NVarsFld->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,6}")), NVarsFld));

    ClearBtn = MakeButton(area, "ClearBtn", QStringLiteral("Clear"), {210, 503, 80, 30});
    connect(ClearBtn, &QPushButton::clicked, this, &ControlWnd::ClearBtn_Action);
    CalculateBtn = MakeButton(area, "CalculateBtn", QStringLiteral("Calculate"), {20, 503, 80, 30});
    connect(CalculateBtn, &QPushButton::clicked, this, &ControlWnd::CalculateBtn_Action);

    StaticText3 = MakeLabel(area, "StaticText3", QStringLiteral("Eigenvalues"), {20, 191, 120, 20},
                            SystemFont(14));
    StaticText9 = MakeLabel(area, "StaticText9", ToQString(engine::kRightsLine), {233, 69, 206, 20},
                            SystemFont(11, true));
    StaticText9->setAlignment(Qt::AlignCenter);
    QPalette creditPalette = StaticText9->palette();
    creditPalette.setColor(QPalette::WindowText, QColor(204, 204, 204));
    StaticText9->setPalette(creditPalette);
    StaticText1 = MakeLabel(area, "StaticText1", QStringLiteral("Number of subjects:"),
                            {20, 150, 120, 20}, SystemFont(12, true));

    PrintBtn = MakeButton(area, "PrintBtn", QStringLiteral("Print"), {400, 503, 80, 30});
    connect(PrintBtn, &QPushButton::clicked, this, &ControlWnd::PrintBtn_Action);

    Canvas1 = Named(new Canvas(area), "Canvas1", QStringLiteral("Description"));
    Canvas1->SetBackdrop(resources::Quest35());
    Canvas1->setGeometry(445, 188, 35, 20);
    Canvas1->setToolTip(QStringLiteral("Description"));
    Canvas1->setCursor(Qt::PointingHandCursor);
    Canvas1->MouseDown = [this](int x, int y) { return Canvas1_MouseDown(x, y); };

    EigenFld = Named(new FilteredTextArea(area), "EigenFld", QStringLiteral("Eigenvalues"));
    // Spans x = 20 to 480, which leaves 20 on either side of the 500-pixel content area; the Print
    // button and the small picture above also end at 480. The bottom edge at 490 leaves 13 pixels
    // before the buttons at 503.
    EigenFld->setGeometry(20, 210, 460, 280);
    EigenFld->setFont(NamedFont(QStringLiteral("Courier"), 12, QFont::Monospace));
    EigenFld->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    EigenFld->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    EigenFld->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Tab moves on along the order set in SetTabOrder(). As a typed character it would be refused
    // by EigenFld_KeyDown(), which does not admit code 9.
    EigenFld->setTabChangesFocus(true);
    EigenFld->KeyDown = [this](const QString& key) { return EigenFld_KeyDown(key); };

    StaticText2 = MakeLabel(area, "StaticText2", QStringLiteral("Label:"), {233, 150, 40, 20},
                            SystemFont(12, true));
    LabelFld =
        MakeField(area, "LabelFld", QStringLiteral("Label"), {273, 149, 207, 20}, kLabelMaxLength);
    // The label is one line of the report: pasted line breaks must not add lines to it.
    connect(LabelFld, &QLineEdit::textChanged, this, [this](const QString& text) {
        // setText() emits textChanged again, so this runs a second time inside itself; the test
        // ends the repeat once the text has no line break left.
        if (text.contains(u'\n') || text.contains(u'\r'))
            LabelFld->setText(JoinLabelLines(text));
    });

    ImageWell1 = Named(new ImageWell(area), "ImageWell1", QStringLiteral("About Tarvodex"));
    ImageWell1->SetBackdrop(resources::NormalSmall());
    ImageWell1->setGeometry(20, 10, 170, 73);
    ImageWell1->setCursor(Qt::PointingHandCursor);
    ImageWell1->MouseDown = [this](int x, int y) { return ImageWell1_MouseDown(x, y); };

    Canvas2 = Named(new Canvas(area), "Canvas2", QStringLiteral("Tarvodex"));
    Canvas2->SetBackdrop(resources::TVtitle200());
    // This picture gets no MouseDown, so a click on it does nothing of its own and goes on to the
    // content area, unlike the other two pictures.
    Canvas2->setGeometry(233, 14, 206, 59);

    SetTabOrder();
}

// Each call links one pair, so the calls must stay in this sequence; the last one closes the ring
// from Print back to the subject count. The pictures are absent because they take no focus.
void ControlWnd::SetTabOrder() {
    setTabOrder(NVarsFld, LabelFld);
    setTabOrder(LabelFld, EigenFld);
    setTabOrder(EigenFld, ClearBtn);
    setTabOrder(ClearBtn, CalculateBtn);
    setTabOrder(CalculateBtn, PrintBtn);
    setTabOrder(PrintBtn, NVarsFld);
}

} // namespace tarvodex::windows
