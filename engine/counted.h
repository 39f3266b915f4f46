// SPDX-License-Identifier: GPL-3.0-or-later
// A count with its noun in the right number: "1 component", "2 components".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarvodex::engine {

inline std::string Counted(std::size_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

} // namespace tarvodex::engine
