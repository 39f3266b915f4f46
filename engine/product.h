// SPDX-License-Identifier: GPL-3.0-or-later
// Product texts shared by the report, the windows and the version data.
#pragma once

#include "engine/version.h"

#include <string_view>

namespace tarvodex::engine {

inline constexpr std::string_view kProductName = "Tarvodex";
// The rights line: the © sign, the range of years and the author credit.
inline constexpr std::string_view kRightsLine = "© 2025–2026 Tarvodex authors";

} // namespace tarvodex::engine
