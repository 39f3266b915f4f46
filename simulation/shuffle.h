// SPDX-License-Identifier: GPL-3.0-or-later
// Fisher and Yates's shuffle of one column with Boost's uniform integers from a replication's own
// stream (std::shuffle's order differs between standard libraries). Numeric columns and ordinal
// codes draw the same positions, so a seed permutes both alike.
#pragma once

#include <boost/random/uniform_int_distribution.hpp>
#include <cstdint>
#include <utility>

namespace tarvodex::simulation {

template <typename Engine, typename Value>
void ShuffleColumn(Value* column, std::int64_t rows, Engine& engine) {
    for (std::int64_t i = rows - 1; i > 0; --i) {
        boost::random::uniform_int_distribution<std::int64_t> pick(0, i);
        std::swap(column[i], column[pick(engine)]);
    }
}

} // namespace tarvodex::simulation
