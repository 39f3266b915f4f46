// SPDX-License-Identifier: GPL-3.0-or-later
// Velicer's minimum average partial test (Velicer, 1976; Velicer, Eaton & Fava, 2000): after
// partialling out the first m principal components of a correlation matrix, the average squared
// (or fourth-power) partial correlation; the number of components is the m where it is least
// (m = 0 partials out nothing).
#pragma once

#include <cstddef>
#include <vector>

namespace tarvodex::factor {

struct MapResult {
    std::vector<double> Squared; // by m = 0, 1, …, p − 1
    std::vector<double> Fourth;
    std::size_t SquaredCount = 0;
    std::size_t FourthCount = 0;
};

// `correlation` p × p, column after column.
MapResult VelicerMap(const std::vector<double>& correlation, std::size_t p);

} // namespace tarvodex::factor
