// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/correlation.h"
#include "data/data_set.h"
#include "factor/velicer_map.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tarvodex::factor {
namespace {

// Velicer's MAP: with nothing partialled out, the average squared correlation (by hand for a 3 × 3
// matrix); on the two-factor survey, the averages R's psych 2.2.9 gives (VSS with fm = "pc") for
// m = 1 to 5, and a count of 2 by both powers.
TEST(VelicerMapTest, AveragesAndCounts) {
    const std::vector<double> small = {1.0, 0.5, 0.3, 0.5, 1.0, 0.4, 0.3, 0.4, 1.0};
    const MapResult three = VelicerMap(small, 3);
    EXPECT_NEAR(three.Squared[0], (0.25 + 0.09 + 0.16) / 3, 1e-15);
    EXPECT_NEAR(three.Fourth[0], (0.0625 + 0.0081 + 0.0256) / 3, 1e-15);

    std::ifstream file(std::string(TARVODEX_FIXTURES_DIR) + "/data/survey.csv");
    const data::DataSet survey = data::ReadDelimitedData(file, {});
    ASSERT_EQ(survey.FailureMessage, "");
    const MapResult map = VelicerMap(data::CorrelationMatrix(survey), 6);
    const std::vector<double> psych = {0.1539797379, 0.1013996656, 0.2456918294, 0.4059192392,
                                       1.0000000000};
    for (std::size_t m = 1; m < 6; ++m)
        EXPECT_NEAR(map.Squared[m], psych[m - 1], 1e-9) << "m = " << m;
    EXPECT_EQ(map.SquaredCount, 2u);
    EXPECT_EQ(map.FourthCount, 2u);
}

} // namespace
} // namespace tarvodex::factor
