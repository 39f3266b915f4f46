// SPDX-License-Identifier: GPL-3.0-or-later
// Which header name belongs to which column of a random-eigenvalue table. Names may hold blanks
// ("Raw Data", "95th percentile"): a table separated by tabs, commas or semicolons separates its
// header the same way, and a table aligned with blanks is matched by where its names stand over
// the numbers.
#pragma once

#include "engine/random_list_lines.h"

#include <string>
#include <vector>

namespace tarvodex::engine::random_list {

struct HeaderNames {
    bool Matched = false;           // false: the names cannot be told apart with certainty
    std::vector<std::string> Names; // one a column ("" for an unnamed one)
};

HeaderNames MatchHeader(const ListLine& header, std::vector<ListLine>::const_iterator firstRow,
                        std::vector<ListLine>::const_iterator endRow, std::size_t width,
                        bool decimalComma);

} // namespace tarvodex::engine::random_list
