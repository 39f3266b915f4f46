// SPDX-License-Identifier: GPL-3.0-or-later
// Every criterion in the catalogue reaches every output built from it: a new entry that one of
// them leaves out fails here.
#include "engine/criteria_catalogue.h"
#include "engine/criteria_table.h"
#include "engine/methods_text.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace tarvodex::engine {
namespace {

// An analysis in which every criterion gave a count.
struct EveryCriterion {
    RetentionAnalysis Analysis = AnalyseRetention({2.945, 1.778, 0.5}, 301, {1.3, 1.2, 1.1});
    CriteriaCounts Criteria;

    EveryCriterion() {
        Criteria.Kaiser = 2;
        Criteria.EmpiricalKaiser = 2;
        Criteria.OptimalCoordinates = 2;
        Criteria.AccelerationFactor = 1;
        Criteria.MapSquared = 1;
        Criteria.MapFourth = 2;
        for (const CriterionEntry& entry : CriteriaCatalogue())
            if (entry.Model != nullptr)
                Criteria.*entry.Model = {true, 2, "", 0, {}};
    }
};

TEST(CriteriaCatalogueTest, IdsAndJsonKeysAreUniqueAndEveryEntryIsComplete) {
    std::set<std::string_view> ids;
    std::set<std::string_view> keys;
    for (const CriterionEntry& entry : CriteriaCatalogue()) {
        SCOPED_TRACE(std::string(entry.Id));
        EXPECT_TRUE(ids.insert(entry.Id).second);
        EXPECT_TRUE(keys.insert(entry.JsonKey).second);
        if (entry.SecondCount != nullptr) {
            EXPECT_TRUE(keys.insert(entry.SecondJsonKey).second);
        }
        EXPECT_FALSE(entry.Name.empty());
        EXPECT_FALSE(entry.ShortName.empty());
        EXPECT_FALSE(entry.HelpText.empty());
        EXPECT_EQ(&CatalogueEntry(entry.Id), &entry);
        // Shown without a count (typed eigenvalues, no random ones), it must say why; on fitted
        // models the reason comes from the run, and the methods paragraph names it.
        if (entry.Shown == CriterionShown::Always &&
            !entry.Count(RetentionAnalysis{}, CriteriaCounts{})) {
            EXPECT_FALSE(entry.Unavailable.empty());
        }
        EXPECT_EQ(entry.Model != nullptr, entry.Shown == CriterionShown::WhenChosen);
        if (entry.Model != nullptr) {
            EXPECT_FALSE(entry.MethodsName.empty());
        }
        // Only the interval rule, this program's own heuristic, has no reference.
        EXPECT_EQ(entry.Citations.empty(), entry.Id == "interval_rule");
    }
}

TEST(CriteriaCatalogueTest, EveryCriterionHasACriteriaRowInOrder) {
    const EveryCriterion every;
    std::vector<std::string> rows;
    for (const CriterionRow& row : CriteriaRows(every.Analysis, every.Criteria))
        rows.push_back(row.Name);
    std::vector<std::string> names;
    for (const CriterionEntry& entry : CriteriaCatalogue())
        names.emplace_back(entry.Name);
    EXPECT_EQ(rows, names);
}

TEST(CriteriaCatalogueTest, TheMethodsParagraphCitesEveryCriterion) {
    const EveryCriterion every;
    MethodsExtras extras;
    extras.Criteria = &every.Criteria;
    const std::string text = MethodsText(every.Analysis, "", extras);
    const std::string references = text.substr(text.find("\n\nReferences\n"));
    for (const CriterionEntry& entry : CriteriaCatalogue())
        for (const std::string_view reference : entry.Citations) {
            const std::string line = "\n" + std::string(reference) + "\n";
            const std::size_t at = references.find(line);
            EXPECT_NE(at, std::string::npos) << entry.Id << ": " << reference;
            // Once, also where two criteria share it.
            EXPECT_EQ(references.find(line, at + 1), std::string::npos) << reference;
        }
}

// The count's Heywood cases, in the words the Criteria tab, the summary and the methods
// paragraph put around them (the methods paragraph's are checked with it); none without a count.
TEST(CriteriaCatalogueTest, HeywoodWording) {
    EXPECT_EQ(HeywoodText({true, 3, "", 1, {}}), "1 Heywood case");
    EXPECT_EQ(HeywoodText({true, 3, "", 2, {}}), "2 Heywood cases");
    EXPECT_EQ(HeywoodText({true, 3, "", 0, {}}), "");
    EXPECT_EQ(HeywoodText({true, std::nullopt, "no solution inside the hull", 2, {}}), "");

    EveryCriterion every;
    every.Criteria.Hull.HeywoodCases = 2;
    bool hull = false;
    for (const CriterionRow& row : CriteriaRows(every.Analysis, every.Criteria))
        if (row.Name == "Hull") {
            EXPECT_EQ(row.Note, "2 Heywood cases in its fit");
            hull = true;
        }
    EXPECT_TRUE(hull);
}

} // namespace
} // namespace tarvodex::engine
