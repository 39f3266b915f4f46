// SPDX-License-Identifier: GPL-3.0-or-later
// The description window's help text: the method, how to enter data, a worked example with its
// results, the references, the rights notice and the disclaimer.
#pragma once

#include <string_view>

namespace tarvodex::resources {

extern const std::string_view kHelpText;

// The title, the first line of the help text, shown bold.
inline constexpr std::string_view kHelpTitle = "Tarvodex";

} // namespace tarvodex::resources
