// SPDX-License-Identifier: GPL-3.0-or-later
// The size of exported figures, chosen once and remembered: a journal's single or double column
// or a size of the user's own, in centimetres or inches, with a font size in points and the
// resolution of PNG files. Save Plot As and Copy Image use it; the window's plot keeps its size.
#pragma once

#include "plot/plot_export.h"

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;

namespace tarvodex::windows {

// The figure as last chosen, or a single journal column at 8 pt and 300 dpi.
plot::PlotFigure SavedFigure();
void SaveFigure(const plot::PlotFigure& figure);

class FigureDialog : public QDialog {
    Q_OBJECT

public:
    explicit FigureDialog(const plot::PlotFigure& figure, QWidget* parent = nullptr);
    plot::PlotFigure Figure() const;

    QComboBox* PresetBox = nullptr;
    QDoubleSpinBox* WidthBox = nullptr;
    QDoubleSpinBox* HeightBox = nullptr;
    QComboBox* UnitBox = nullptr;
    QDoubleSpinBox* FontSizeBox = nullptr;
    QComboBox* ResolutionBox = nullptr;

private:
    double UnitsPerInch() const;
    void ShowPreset();
    void ApplyPreset();
    void ChangeUnit();

    double shownUnitsPerInch_ = 1.0;
};

} // namespace tarvodex::windows
