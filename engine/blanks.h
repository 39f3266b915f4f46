// SPDX-License-Identifier: GPL-3.0-or-later
// Blanks (spaces and tabs) around a field of text, as the readers of pasted lists and data files
// ignore them.
#pragma once

#include <string_view>

namespace tarvodex::engine {

inline std::string_view WithoutBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

} // namespace tarvodex::engine
