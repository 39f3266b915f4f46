// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/ranks.h"

#include <algorithm>
#include <numeric>

namespace tarvodex::engine {

// Sorts indices instead of the values, gives a run of equal values one shared rank, and copies the
// ranks over the input last, because the runs are found by reading it.
void RankInPlace(double* values, std::size_t n, std::vector<std::size_t>& order,
                 std::vector<double>& ranks) {
    order.resize(n);
    ranks.resize(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [values](std::size_t a, std::size_t b) { return values[a] < values[b]; });
    for (std::size_t start = 0; start < n;) {
        std::size_t end = start + 1;
        while (end < n && values[order[end]] == values[order[start]])
            ++end;
        // For 5, 3, 5 the fives have start 1 and end 3, so both get (1 + 3 + 1) / 2 = 2.5.
        const double rank = (static_cast<double>(start + end) + 1.0) / 2.0; // mean of start+1..end
        for (std::size_t k = start; k < end; ++k)
            ranks[order[k]] = rank;
        start = end;
    }
    std::copy(ranks.begin(), ranks.begin() + static_cast<std::ptrdiff_t>(n), values);
}

} // namespace tarvodex::engine
