// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/plot_style.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QPainterPath>

namespace tarvodex::plot {

QFont PlotFont(double pixels, bool bold) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels))));
    font.setBold(bold);
    return font;
}

void DrawObservedMarker(QPainter& painter, QPointF centre, double radius,
                        engine::RetentionStatus status, double scale) {
    const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    painter.setPen(QPen(kObservedColour, 1.4 * scale));
    painter.setBrush(status == engine::RetentionStatus::Drop ? QBrush(Qt::white)
                                                             : QBrush(kObservedColour));
    if (status == engine::RetentionStatus::Uncertain) {
        painter.setBrush(Qt::white);
        painter.drawEllipse(box);
        QPainterPath half;
        half.moveTo(centre);
        half.arcTo(box, 90, 180); // the left half
        half.closeSubpath();
        painter.fillPath(half, kObservedColour);
        painter.setBrush(Qt::NoBrush);
    }
    painter.drawEllipse(box);
}

void DrawNoIntervalMarker(QPainter& painter, QPointF centre, double radius) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(kObservedColour);
    painter.drawEllipse(centre, 0.45 * radius, 0.45 * radius);
}

void DrawRandomMarker(QPainter& painter, QPointF centre, double half, double scale) {
    painter.setPen(QPen(kRandomColour, 1.2 * scale));
    painter.setBrush(kRandomColour);
    painter.drawRect(QRectF(centre.x() - half, centre.y() - half, 2 * half, 2 * half));
}

} // namespace tarvodex::plot
