// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/fonts.h"

#include <QApplication>
#include <QFontMetrics>

namespace tarvodex::windows {

QFont SystemFont(int size, bool bold) {
    QFont font = QApplication::font();
    font.setPixelSize(size);
    font.setBold(bold);
    return font;
}

QFont NamedFont(const QString& family, int size, QFont::StyleHint hint) {
    QFont font(family);
    font.setStyleHint(hint);
    font.setPixelSize(size);
    return font;
}

QFont FitToWidth(QFont font, const QString& text, int width) {
    constexpr int kSmallestSize = 8;
    while (font.pixelSize() > kSmallestSize && QFontMetrics(font).horizontalAdvance(text) > width)
        font.setPixelSize(font.pixelSize() - 1);
    return font;
}

} // namespace tarvodex::windows
