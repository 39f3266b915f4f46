// SPDX-License-Identifier: GPL-3.0-or-later
// Window fonts. A size is given in the same unit as the window geometry, one logical pixel, so the
// text fits its control at any screen scale; printing uses the same numbers as points.
#pragma once

#include <QFont>

namespace tarvodex::windows {

// The desktop's interface font at the given size.
QFont SystemFont(int size, bool bold = false);

// "Courier" 12 and the like: asked for by name, with a style hint so that a real monospaced or
// serif font stands in where the named one is missing.
QFont NamedFont(const QString& family, int size, QFont::StyleHint hint);

// The font made smaller, a pixel at a time, until `text` fits `width`: the window's geometry is
// fixed, and the desktop's interface font may be wider than the one the layout was drawn for.
QFont FitToWidth(QFont font, const QString& text, int width);

} // namespace tarvodex::windows