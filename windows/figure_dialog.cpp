// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/figure_dialog.h"

#include "windows/app_settings.h"
#include "windows/named.h"

#include <cmath>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QSettings>

namespace tarvodex::windows {

namespace {

QDoubleSpinBox* SizeBox(const char* name, const QString& role) {
    auto* box = Named(new QDoubleSpinBox, name, role);
    box->setDecimals(2);
    box->setSingleStep(0.5);
    return box;
}

} // namespace

plot::PlotFigure SavedFigure() {
    QSettings settings = AppSettings();
    settings.beginGroup(QStringLiteral("Figure"));
    plot::PlotFigure figure;
    figure.Inches =
        QSizeF(settings.value(QStringLiteral("widthInches"), figure.Inches.width()).toDouble(),
               settings.value(QStringLiteral("heightInches"), figure.Inches.height()).toDouble());
    figure.FontPoints = settings.value(QStringLiteral("fontPoints"), figure.FontPoints).toDouble();
    figure.Dpi = settings.value(QStringLiteral("dpi"), figure.Dpi).toDouble();
    // A damaged settings file must not give an empty or giant figure.
    const plot::PlotFigure defaults;
    if (!(figure.Inches.width() >= 0.39 && figure.Inches.width() <= 40 &&
          figure.Inches.height() >= 0.39 && figure.Inches.height() <= 40))
        figure.Inches = defaults.Inches;
    if (!(figure.FontPoints >= 4 && figure.FontPoints <= 36))
        figure.FontPoints = defaults.FontPoints;
    if (figure.Dpi != 300.0 && figure.Dpi != 600.0)
        figure.Dpi = defaults.Dpi;
    return figure;
}

void SaveFigure(const plot::PlotFigure& figure) {
    QSettings settings = AppSettings();
    settings.beginGroup(QStringLiteral("Figure"));
    settings.setValue(QStringLiteral("widthInches"), figure.Inches.width());
    settings.setValue(QStringLiteral("heightInches"), figure.Inches.height());
    settings.setValue(QStringLiteral("fontPoints"), figure.FontPoints);
    settings.setValue(QStringLiteral("dpi"), figure.Dpi);
}

FigureDialog::FigureDialog(const plot::PlotFigure& figure, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FigureDialog"));
    setWindowTitle(QStringLiteral("Figure Size"));
    setAccessibleName(QStringLiteral("Figure Size"));

    PresetBox = Named(new QComboBox, "PresetBox", QStringLiteral("Preset"));
    for (const plot::FigurePreset& preset : plot::kFigurePresets)
        PresetBox->addItem(QString::fromUtf8(preset.Caption));
    PresetBox->addItem(QStringLiteral("Custom"));
    WidthBox = SizeBox("WidthBox", QStringLiteral("Width"));
    HeightBox = SizeBox("HeightBox", QStringLiteral("Height"));
    UnitBox = Named(new QComboBox, "UnitBox", QStringLiteral("Unit"));
    UnitBox->addItem(QStringLiteral("cm"), plot::kCentimetresPerInch);
    UnitBox->addItem(QStringLiteral("in"), 1.0);
    FontSizeBox = Named(new QDoubleSpinBox, "FontSizeBox", QStringLiteral("Font size"));
    FontSizeBox->setRange(4, 36);
    FontSizeBox->setDecimals(1);
    FontSizeBox->setSuffix(QStringLiteral(" pt"));
    FontSizeBox->setValue(figure.FontPoints);
    ResolutionBox = Named(new QComboBox, "ResolutionBox", QStringLiteral("PNG resolution"));
    ResolutionBox->addItem(QStringLiteral("300 dpi"), 300.0);
    ResolutionBox->addItem(QStringLiteral("600 dpi"), 600.0);
    ResolutionBox->setCurrentIndex(figure.Dpi == 600.0 ? 1 : 0);

    shownUnitsPerInch_ = plot::kCentimetresPerInch;
    WidthBox->setRange(1.0, 100.0);
    HeightBox->setRange(1.0, 100.0);
    WidthBox->setValue(figure.Inches.width() * shownUnitsPerInch_);
    HeightBox->setValue(figure.Inches.height() * shownUnitsPerInch_);
    ShowPreset();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(PresetBox, &QComboBox::activated, this, &FigureDialog::ApplyPreset);
    connect(UnitBox, &QComboBox::currentIndexChanged, this, &FigureDialog::ChangeUnit);
    for (QDoubleSpinBox* box : {WidthBox, HeightBox})
        connect(box, &QDoubleSpinBox::valueChanged, this, &FigureDialog::ShowPreset);

    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("&Preset:"), PresetBox);
    form->addRow(QStringLiteral("&Width:"), WidthBox);
    form->addRow(QStringLiteral("&Height:"), HeightBox);
    form->addRow(QStringLiteral("&Unit:"), UnitBox);
    form->addRow(QStringLiteral("&Font size:"), FontSizeBox);
    form->addRow(QStringLiteral("PNG &resolution:"), ResolutionBox);
    form->addRow(buttons);
}

double FigureDialog::UnitsPerInch() const {
    return UnitBox->currentData().toDouble();
}

plot::PlotFigure FigureDialog::Figure() const {
    plot::PlotFigure figure;
    figure.Inches = QSizeF(WidthBox->value(), HeightBox->value()) / UnitsPerInch();
    figure.FontPoints = FontSizeBox->value();
    figure.Dpi = ResolutionBox->currentData().toDouble();
    return figure;
}

// The preset that the width and height are, or Custom.
void FigureDialog::ShowPreset() {
    const double toCm = plot::kCentimetresPerInch / UnitsPerInch();
    int index = PresetBox->count() - 1;
    for (int i = 0; i < static_cast<int>(std::size(plot::kFigurePresets)); ++i)
        if (std::fabs(WidthBox->value() * toCm - plot::kFigurePresets[i].WidthCm) < 0.01 &&
            std::fabs(HeightBox->value() * toCm - plot::kFigurePresets[i].HeightCm) < 0.01)
            index = i;
    PresetBox->setCurrentIndex(index);
}

void FigureDialog::ApplyPreset() {
    const int index = PresetBox->currentIndex();
    if (index >= static_cast<int>(std::size(plot::kFigurePresets)))
        return;
    const double fromCm = UnitsPerInch() / plot::kCentimetresPerInch;
    WidthBox->setValue(plot::kFigurePresets[index].WidthCm * fromCm);
    HeightBox->setValue(plot::kFigurePresets[index].HeightCm * fromCm);
}

// The same size in the other unit.
void FigureDialog::ChangeUnit() {
    const double factor = UnitsPerInch() / shownUnitsPerInch_;
    shownUnitsPerInch_ = UnitsPerInch();
    const double width = WidthBox->value() * factor;
    const double height = HeightBox->value() * factor;
    WidthBox->setRange(1.0 / plot::kCentimetresPerInch * shownUnitsPerInch_,
                       100.0 / plot::kCentimetresPerInch * shownUnitsPerInch_);
    HeightBox->setRange(WidthBox->minimum(), WidthBox->maximum());
    WidthBox->setValue(width);
    HeightBox->setValue(height);
}

} // namespace tarvodex::windows
