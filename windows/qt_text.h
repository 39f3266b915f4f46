// SPDX-License-Identifier: GPL-3.0-or-later
// Moving text between the engine's UTF-8 strings and the toolkit's strings.
#pragma once

#include "engine/label.h"

#include <string>
#include <string_view>

#include <QString>

namespace tarvodex::windows {

inline QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string ToStdString(const QString& text) {
    return text.toStdString();
}

// A label as one line: trailing line breaks dropped, every other one a space.
inline QString JoinLabelLines(const QString& text) {
    return ToQString(engine::JoinLabelLines(ToStdString(text)));
}

} // namespace tarvodex::windows
