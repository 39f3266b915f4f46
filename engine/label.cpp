// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/label.h"

namespace tarvodex::engine {

std::string JoinLabelLines(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    std::string joined;
    joined.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        joined += (text[i] == '\r' || text[i] == '\n') ? ' ' : text[i];
    }
    return joined;
}

std::size_t CharacterCount(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return count;
}

} // namespace tarvodex::engine
