// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/canvas.h"

#include <QMouseEvent>
#include <QPainter>

namespace tarvodex::windows {

Canvas::Canvas(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
}

void Canvas::SetBackdrop(const QPixmap& picture) {
    picture_ = picture;
    update();
}

void Canvas::paintEvent(QPaintEvent*) {
    if (picture_.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(PictureOrigin(), picture_);
}

void Canvas::mousePressEvent(QMouseEvent* event) {
    if (!MouseDown) {
        event->ignore();
        return;
    }
    const QPoint at = event->position().toPoint();
    MouseDown(at.x(), at.y());
}

QPoint ImageWell::PictureOrigin() const {
    const QSizeF pictureSize = Backdrop().deviceIndependentSize();
    return {static_cast<int>((width() - pictureSize.width()) / 2),
            static_cast<int>((height() - pictureSize.height()) / 2)};
}

} // namespace tarvodex::windows
