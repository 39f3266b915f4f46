// SPDX-License-Identifier: GPL-3.0-or-later
// The scree plot on screen: drawn by the plot's paint routine at the widget's size, greyed while
// the inputs have an error, with each component's numbers in a tooltip.
#pragma once

#include "plot/scree_plot.h"

#include <QWidget>

namespace tarvodex::windows {

class ScreePlotWidget : public QWidget {
    Q_OBJECT

public:
    explicit ScreePlotWidget(QWidget* parent = nullptr);

    void SetData(const plot::ScreePlotData& data);
    const plot::ScreePlotData& Data() const { return data_; }
    // The last good plot stays, greyed, while the inputs have an error.
    void SetGreyed(bool greyed);
    bool Greyed() const { return greyed_; }

    // The tooltip text for the component under `position`, or an empty text.
    QString ToolTipAt(QPointF position) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    plot::ScreePlotData data_;
    bool greyed_ = false;
};

} // namespace tarvodex::windows
