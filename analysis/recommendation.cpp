// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/recommendation.h"

#include "data/correlation.h"

#include <algorithm>

namespace tarvodex::analysis {

namespace {

// The rule's hit rates on the held-out part of the accuracy study (seed 2, 300 data sets; see
// bench/accuracy and the README), per kind of item.
struct HeldOutFigure {
    ItemKind Kind;
    const char* Items;
    double HitRate;
    std::size_t Sets;
};
constexpr HeldOutFigure kHeldOut[] = {
    {ItemKind::Continuous, "continuous variables", 58.0 / 69, 69},
    {ItemKind::Binary, "binary items", 46.0 / 74, 74},
    {ItemKind::FewCategories, "items with 3 or 4 categories", 42.0 / 54, 54},
    {ItemKind::ManyCategories, "items with 5 to 7 categories", 81.0 / 103, 103},
};

// The full matrix's eigenvalues the rule compares: the Pearson correlations' (for polychoric
// data the items' own Pearson matrix).
std::vector<double> FullEigenvalues(const PreparedData& data) {
    if (data.PearsonMatrix.empty())
        return data.Full.Values;
    return data::SymmetricMatrixEigenvalues(data.PearsonMatrix, data.Variables());
}

} // namespace

ItemKind KindOfItems(const data::DataSet& data) {
    const std::vector<int> categories = ItemCategories(data);
    if (categories.empty())
        return ItemKind::Continuous;
    const int most = *std::max_element(categories.begin(), categories.end());
    return most <= 2   ? ItemKind::Binary
           : most <= 4 ? ItemKind::FewCategories
                       : ItemKind::ManyCategories;
}

bool IsRecommendationRule(const PreparedData& data, const SimulationSettings& settings) {
    const SimulationSettings rule;
    return data.Kind == Correlation::Pearson && settings.Analysis == PaAnalysis::Pca &&
           settings.Replications == rule.Replications && settings.Criterion == rule.Criterion &&
           settings.Percentile == rule.Percentile;
}

std::optional<Recommendation> Recommend(const PreparedData& data, std::uint64_t seed,
                                        const SimulationControl& control,
                                        std::optional<std::size_t> known) {
    // The study measured the rule on Pearson correlations; rank correlations get no
    // recommendation rather than one whose evidence is not theirs.
    if (data.Kind == Correlation::Spearman)
        return std::nullopt;
    Recommendation recommendation;
    if (known) {
        recommendation.Count = *known;
    } else {
        SimulationSettings settings;
        settings.Subjects = static_cast<std::int64_t>(data.Data.Rows);
        settings.Variables = data.Variables();
        settings.Analysis = PaAnalysis::Pca;
        settings.Seed = seed;
        if (!SimulationProblem(settings).empty())
            return std::nullopt;
        const SimulationResult random = SimulateParallelAnalysis(settings, control);
        if (random.Cancelled)
            return std::nullopt;
        const std::vector<double> observed = FullEigenvalues(data);
        while (recommendation.Count < std::min(observed.size(), random.Criterion.size()) &&
               observed[recommendation.Count] > random.Criterion[recommendation.Count])
            ++recommendation.Count;
    }
    if (data.FromMatrix) {
        // A matrix does not say what kind of variables it came from: the figure of all of them.
        recommendation.Items = "variables of every kind";
        recommendation.HitRate = 227.0 / 300;
        recommendation.Sets = 300;
        return recommendation;
    }
    const ItemKind kind = KindOfItems(data.Data);
    for (const HeldOutFigure& figure : kHeldOut)
        if (figure.Kind == kind) {
            recommendation.Items = figure.Items;
            recommendation.HitRate = figure.HitRate;
            recommendation.Sets = figure.Sets;
        }
    return recommendation;
}

} // namespace tarvodex::analysis
