// SPDX-License-Identifier: GPL-3.0-or-later
// The JSON's "criteria" object holds every catalogued criterion's count, in the catalogue's order.
#include "cli/json_output.h"
#include "engine/criteria_catalogue.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace tarvodex::cli {
namespace {

// Writes one analysis as JSON, cuts out its "criteria" object and compares it with text built by
// walking the catalogue. Both sides take their counts from the same inputs, so this guards keys,
// order and nulls, not the counts themselves.
TEST(CriteriaJsonTest, EveryCatalogedCriterionHasItsKeyInOrder) {
    const engine::RetentionAnalysis analysis =
        engine::AnalyseRetention({2.945, 1.778, 0.5}, 301, {1.3, 1.2, 1.1});
    engine::CriteriaCounts criteria;
    criteria.Kaiser = 2;
    criteria.MapSquared = 1;
    criteria.MapFourth = 2;
    // The extras hold a pointer, so criteria must outlive the call to WriteJson.
    JsonExtras extras;
    extras.Criteria = &criteria;
    std::ostringstream out;
    WriteJson(analysis, "", out, extras);
    const std::string json = out.str();
    const std::size_t begin = json.find("\n  \"criteria\": {\n");
    ASSERT_NE(begin, std::string::npos) << json;
    // Ends at a brace indented by two spaces; a deeper one does not match.
    const std::string block = json.substr(begin, json.find("\n  }", begin) - begin);
    std::string expected = "\n  \"criteria\": {";
    for (const engine::CriterionEntry& entry : engine::CriteriaCatalogue()) {
        const auto member = [&](std::string_view key, engine::CriterionCount count) {
            const std::optional<std::size_t> value = count(analysis, criteria);
            expected += "\n    \"" + std::string(key) +
                        "\": " + (value ? std::to_string(*value) : std::string("null")) + ",";
        };
        member(entry.JsonKey, entry.Count);
        if (entry.SecondCount != nullptr)
            member(entry.SecondJsonKey, entry.SecondCount);
    }
    // Closes the object, so it has no comma, while every member before it ends in one.
    expected += "\n    \"agreement\": null";
    EXPECT_EQ(block, expected);
}

} // namespace
} // namespace tarvodex::cli
