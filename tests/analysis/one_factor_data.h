// SPDX-License-Identifier: GPL-3.0-or-later
// Test data: one strong factor (loadings .8) of `items` continuous items in `rows` rows, from a
// fixed stream of normal values (Box–Muller on a linear congruential stream started at `seed`),
// so that every platform draws the same data.
#pragma once

#include "data/data_set.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tarvodex::analysis {

inline data::DataSet OneFactorData(std::size_t rows, std::size_t items, std::uint64_t seed) {
    std::uint64_t state = seed;
    const auto uniform = [&state] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return (static_cast<double>(state >> 11) + 0.5) / 9007199254740992.0;
    };
    const auto normal = [&uniform] {
        const double u = uniform(), v = uniform();
        return std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * v);
    };
    data::DataSet data;
    std::vector<double> factor(rows);
    for (double& f : factor)
        f = normal();
    for (std::size_t j = 0; j < items; ++j) {
        data.Names.push_back("item" + std::to_string(j + 1));
        for (std::size_t i = 0; i < rows; ++i)
            data.Values.push_back(0.8 * factor[i] + 0.6 * normal());
    }
    data.StoredRows = data.Rows = rows;
    return data;
}

} // namespace tarvodex::analysis
