// SPDX-License-Identifier: GPL-3.0-or-later
// The label of a report or plot: one line of at most 49 characters, in the main window, the
// retention window and on the command line alike.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarvodex::engine {

inline constexpr std::size_t kLabelMaxLength = 49;

// Drops trailing line breaks and makes every other one (CR LF, LF or CR) a space, so the label
// stays one line of the report.
std::string JoinLabelLines(std::string_view text);

// Characters (code points) of a UTF-8 text.
std::size_t CharacterCount(std::string_view text);

} // namespace tarvodex::engine
