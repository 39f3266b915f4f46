// SPDX-License-Identifier: GPL-3.0-or-later
// Picture controls: a canvas draws its backdrop from its top-left corner, an image well centres
// its picture. Both are transparent and never take the keyboard focus. A click goes to MouseDown
// when one is set, otherwise on to the parent widget.
#pragma once

#include <functional>

#include <QPixmap>
#include <QWidget>

namespace tarvodex::windows {

class Canvas : public QWidget {
public:
    explicit Canvas(QWidget* parent);

    void SetBackdrop(const QPixmap& picture);
    const QPixmap& Backdrop() const { return picture_; }

    // Receives the click position in control coordinates.
    std::function<bool(int x, int y)> MouseDown;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    virtual QPoint PictureOrigin() const { return {0, 0}; }

private:
    QPixmap picture_;
};

class ImageWell : public Canvas {
public:
    using Canvas::Canvas;

protected:
    QPoint PictureOrigin() const override;
};

} // namespace tarvodex::windows
