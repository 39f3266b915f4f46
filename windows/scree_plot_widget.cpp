// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/scree_plot_widget.h"

#include "engine/number_format.h"
#include "engine/retention.h"
#include "windows/qt_text.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace tarvodex::windows {

ScreePlotWidget::ScreePlotWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ScreePlot"));
    setAccessibleName(QStringLiteral("Scree plot"));
    setMinimumSize(360, 260);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMouseTracking(true);
}

void ScreePlotWidget::SetData(const plot::ScreePlotData& data) {
    data_ = data;
    update();
}

void ScreePlotWidget::SetGreyed(bool greyed) {
    greyed_ = greyed;
    update();
}

QString ScreePlotWidget::ToolTipAt(QPointF position) const {
    const int index = plot::ComponentAt(QRectF(rect()), data_, position);
    if (index < 0)
        return {};
    const plot::ScreePlotPoint& point = data_.Points[static_cast<std::size_t>(index)];
    QString text = QStringLiteral("Component %1\nEigenvalue %2\n%3: %4 \u2013 %5")
                       .arg(index + 1)
                       .arg(ToQString(engine::FormatPlain(point.Eigenvalue)), data_.IntervalCaption,
                            ToQString(engine::FormatPlain(point.Lower)),
                            ToQString(engine::FormatPlain(point.Upper)));
    if (point.Random)
        text += QStringLiteral("\nRandom %1\nStatus: %2")
                    .arg(ToQString(engine::FormatPlain(*point.Random)),
                         ToQString(engine::StatusName(point.Status)));
    return text;
}

void ScreePlotWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    plot::PaintScreePlot(painter, QRectF(rect()), data_);
    if (greyed_)
        painter.fillRect(rect(), QColor(255, 255, 255, 170));
}

bool ScreePlotWidget::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = greyed_ ? QString() : ToolTipAt(help->pos());
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this);
        return true;
    }
    return QWidget::event(event);
}

} // namespace tarvodex::windows
