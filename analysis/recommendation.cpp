// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/recommendation.h"

#include "analysis/learned_recommendation.h"
#include "analysis/recommendation_features.h"
#include "data/correlation.h"
#include "engine/counted.h"
#include "engine/number_format.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <utility>

namespace tarvodex::analysis {

namespace {

// The learned count's and every criterion's held-out figures per kind of item and band of N
// (bench/accuracy/train_recommendation.py): the Criteria tab gives each beside its count, so that
// a reader can weigh a criterion that disagrees with the recommendation.
struct NBand {
    std::size_t Smallest, Largest;
    const char* Words;
};

struct CriterionFigure {
    ItemKind Kind;
    std::size_t Band;
    const char* Name;
    std::size_t Hits;
    std::size_t Sets;
};

#include "analysis/criteria_evidence.inc"

constexpr const char* kLearnedFigure = "Recommended";

// A bit per kind of variable present, as LearnedDesign's combinations have them.
constexpr unsigned kContinuousBit = 1, kBinaryBit = 2, kFewBit = 4, kManyBit = 8;

// "variables of more than one kind: 5 binary items and 5 continuous variables" where the data mix
// kinds the study never put in one data set, else empty.
std::string MixedKinds(const data::DataSet& data) {
    std::array<std::size_t, 4> counts{}; // continuous, binary, 3 or 4, 5 to 7 categories
    for (const int categories : CategoriesOfEach(data))
        ++counts[categories == 0 ? 0 : categories <= 2 ? 1 : categories <= 4 ? 2 : 3];
    const unsigned seen = (counts[0] > 0 ? kContinuousBit : 0u) |
                          (counts[1] > 0 ? kBinaryBit : 0u) | (counts[2] > 0 ? kFewBit : 0u) |
                          (counts[3] > 0 ? kManyBit : 0u);
    const std::vector<unsigned>& drawn = LearnedStudyDesign().KindCombinations;
    if (std::find(drawn.begin(), drawn.end(), seen) != drawn.end())
        return {};
    // Named items first, as the advice names them.
    constexpr std::array<std::pair<const char*, const char*>, 4> nouns = {{
        {"continuous variable", "continuous variables"},
        {"binary item", "binary items"},
        {"item with 3 or 4 categories", "items with 3 or 4 categories"},
        {"item with 5 to 7 categories", "items with 5 to 7 categories"},
    }};
    std::vector<std::string> parts;
    for (std::size_t kind : {1u, 2u, 3u, 0u})
        if (counts[kind] > 0)
            parts.push_back(engine::Counted(counts[kind], nouns[kind].first, nouns[kind].second));
    std::string text = "variables of more than one kind: ";
    for (std::size_t i = 0; i < parts.size(); ++i)
        text += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
    return text;
}

// Why the data lie outside what the study's training part drew, or empty.
std::vector<std::string> DataOutsideDesign(const PreparedData& data) {
    const LearnedDesign& design = LearnedStudyDesign();
    std::vector<std::string> reasons;
    const std::size_t rows = data.Data.Rows;
    const std::size_t p = data.Variables();
    if (rows < design.FewestRows)
        reasons.push_back("N of " + engine::WithThousands(rows) + ", below its smallest, " +
                          engine::WithThousands(design.FewestRows));
    else if (rows > design.MostRows)
        reasons.push_back("N of " + engine::WithThousands(rows) + ", above its largest, " +
                          engine::WithThousands(design.MostRows));
    if (p < design.FewestVariables)
        reasons.push_back(engine::WithThousands(p) + " variables, fewer than its " +
                          engine::WithThousands(design.FewestVariables));
    else if (p > design.MostVariables)
        reasons.push_back(engine::WithThousands(p) + " variables, more than its " +
                          engine::WithThousands(design.MostVariables));
    // The learned combination reads comparison data's count, which needs whole rows.
    if (data.FromMatrix)
        reasons.push_back("a correlation matrix: the study's criteria ran on the data's rows");
    else if (data.Data.Pairwise)
        reasons.push_back("pairwise deletion: the study's data sets had whole rows");
    else if (data.FullInformation())
        reasons.push_back(
            "full-information maximum likelihood: the study's data sets had whole rows");
    else if (std::string mixed = MixedKinds(data.Data); !mixed.empty())
        reasons.push_back(std::move(mixed));
    return reasons;
}

// "95th", "92nd", "97.5th".
std::string Percentile(double percentile) {
    const char* suffix = "th";
    if (percentile == std::floor(percentile)) {
        const auto whole = static_cast<long>(percentile);
        if (whole % 100 < 11 || whole % 100 > 13)
            suffix = whole % 10 == 1   ? "st"
                     : whole % 10 == 2 ? "nd"
                     : whole % 10 == 3 ? "rd"
                                       : "th";
    }
    return engine::FormatShortest(percentile) + suffix;
}

// Why the run differs from the study's default run in what the learned combination reads, or
// empty.
std::vector<std::string> SettingsOutsideStudy(const Request& request, const Result& run) {
    std::vector<std::string> reasons;
    if (request.Data->Kind != Correlation::Pearson)
        reasons.push_back("polychoric correlations: the study's runs had Pearson ones");
    if (request.Analysis != simulation::PaAnalysis::Pca)
        reasons.push_back("common factor analysis: the study's runs were of principal components");
    const simulation::SimulationSettings study;
    if (request.Source != RandomSource::Simulate || !run.Simulation) {
        reasons.push_back(request.Source == RandomSource::Permute
                              ? "random eigenvalues from permutations: the study's were simulated"
                          : request.Source == RandomSource::Given
                              ? "random eigenvalues from a list: the study's were simulated"
                              : "no random eigenvalues: the study's runs simulated them");
    } else {
        const simulation::SimulationSettings& settings = *run.Simulation;
        if (settings.Replications != study.Replications)
            reasons.push_back("parallel analysis of " +
                              engine::WithThousands(settings.Replications) +
                              " simulated data sets: the study's had " +
                              engine::WithThousands(study.Replications));
        if (settings.Criterion != study.Criterion ||
            (settings.Criterion == simulation::PaCriterion::Percentile &&
             settings.Percentile != study.Percentile))
            reasons.push_back("parallel analysis against " +
                              (settings.Criterion == simulation::PaCriterion::Percentile
                                   ? "the " + Percentile(settings.Percentile) + " percentile"
                                   : std::string("another criterion")) +
                              ": the study's against the " + Percentile(study.Percentile));
    }
    const engine::CriteriaCounts& c = run.Criteria;
    if (!(c.Nest.Chosen && c.ComparisonData.Chosen && c.Hull.Chosen && c.SequentialTest.Chosen))
        reasons.push_back("not every criterion on fitted factor models ran: the study's runs had "
                          "all four");
    const engine::ModelCriteriaSettings defaults, &ran = c.ModelSettings;
    if (ran.NestReplications != defaults.NestReplications || ran.NestAlpha != defaults.NestAlpha ||
        ran.ComparisonPopulation != defaults.ComparisonPopulation ||
        ran.ComparisonSamples != defaults.ComparisonSamples ||
        ran.ComparisonAlpha != defaults.ComparisonAlpha ||
        ran.ComparisonRuns != defaults.ComparisonRuns ||
        ran.SequentialAlpha != defaults.SequentialAlpha)
        reasons.push_back("criteria on fitted factor models with settings of their own: the "
                          "study's had the defaults");
    return reasons;
}

// The learned count's reason to stand aside: a count whose variables per factor the study never
// drew, or a parallel analysis count beyond the largest the trees tell.
std::string CountOutsideDesign(std::size_t variables, std::size_t count,
                               std::optional<std::size_t> parallel) {
    const LearnedDesign& design = LearnedStudyDesign();
    if (parallel && *parallel > design.MostCount)
        return "parallel analysis's " + engine::Counted(*parallel, "factor", "factors") +
               ", more than its " + std::to_string(design.MostCount);
    if (count == 0)
        return {};
    const double perFactor = static_cast<double>(variables) / static_cast<double>(count);
    if (perFactor >= design.FewestPerFactor && perFactor <= design.MostPerFactor)
        return {};
    return engine::FormatShortest(std::round(perFactor * 10.0) / 10.0) +
           " variables per factor of " + engine::Counted(count, "factor", "factors") +
           ", outside its " + engine::FormatShortest(design.FewestPerFactor) + " to " +
           engine::FormatShortest(design.MostPerFactor);
}

// The full matrix's eigenvalues the rule compares: the Pearson correlations' (for polychoric
// data the items' own Pearson matrix).
std::vector<double> FullEigenvalues(const PreparedData& data) {
    if (data.PearsonMatrix.empty())
        return data.Full.Values;
    return data::SymmetricMatrixEigenvalues(data.PearsonMatrix, data.Variables());
}

bool RunIsTheRule(const Request& request, const Result& run) {
    return run.Simulation && request.Source == RandomSource::Simulate &&
           IsRecommendationRule(*request.Data, *run.Simulation);
}

// The rule's parallel analysis of the request's data, as the recommendation simulates it.
simulation::SimulationSettings RuleSimulation(const Request& request) {
    simulation::SimulationSettings settings;
    settings.Subjects = static_cast<std::int64_t>(request.Data->Data.Rows);
    settings.Variables = request.Data->Variables();
    settings.Analysis = simulation::PaAnalysis::Pca;
    settings.Seed = request.Simulation.Seed;
    return settings;
}

// Parallel analysis of the full Pearson matrix: the run's own where it is the rule's, else
// simulated with the rule's settings; none when that cannot run or was cancelled.
std::optional<std::size_t> RuleCount(const Request& request, const Result& run,
                                     const simulation::SimulationControl& control) {
    const PreparedData& data = *request.Data;
    if (RunIsTheRule(request, run))
        return ParallelCount(run);
    const simulation::SimulationSettings settings = RuleSimulation(request);
    if (!SimulationProblem(settings).empty())
        return std::nullopt;
    const simulation::SimulationResult random = SimulateParallelAnalysis(settings, control);
    if (random.Cancelled)
        return std::nullopt;
    const std::vector<double> observed = FullEigenvalues(data);
    std::size_t count = 0;
    while (count < std::min(observed.size(), random.Criterion.size()) &&
           observed[count] > random.Criterion[count])
        ++count;
    return count;
}

std::string Joined(const std::vector<std::string>& reasons) {
    std::string text;
    for (std::size_t i = 0; i < reasons.size(); ++i)
        text += (i == 0 ? "" : "; ") + reasons[i];
    return text;
}

// The held-out figures of the study's cell for the data: their kind of items and band of N.
void AddEvidence(const PreparedData& data, engine::Recommendation& recommendation) {
    const ItemKind kind = KindOfItems(data.Data);
    const std::size_t rows = data.Data.Rows;
    std::size_t band = 0;
    while (band + 1 < std::size(kNBands) && rows > kNBands[band].Largest)
        ++band;
    constexpr const char* kinds[] = {"continuous variables", "binary items",
                                     "items with 3 or 4 categories",
                                     "items with 5 to 7 categories"};
    for (const CriterionFigure& figure : kCriterionFigures) {
        if (figure.Kind != kind || figure.Band != band)
            continue;
        if (std::string_view(figure.Name) == kLearnedFigure) {
            recommendation.Items =
                std::string(kinds[static_cast<int>(kind)]) + " and " + kNBands[band].Words;
            recommendation.Sets = figure.Sets;
            recommendation.HitRate = static_cast<double>(figure.Hits) / figure.Sets;
        } else {
            recommendation.Criteria.push_back({figure.Name, figure.Hits, figure.Sets});
        }
    }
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

bool IsRecommendationRule(const PreparedData& data,
                          const simulation::SimulationSettings& settings) {
    const simulation::SimulationSettings rule;
    return data.Kind == Correlation::Pearson && settings.Analysis == simulation::PaAnalysis::Pca &&
           settings.Replications == rule.Replications && settings.Criterion == rule.Criterion &&
           settings.Percentile == rule.Percentile;
}

std::string RecommendationKey(const Request& request) {
    const simulation::SimulationSettings& s = request.Simulation;
    return "recommendation " + std::to_string(static_cast<int>(request.Source)) + " " +
           std::to_string(static_cast<int>(request.Analysis)) + " " +
           std::to_string(s.Replications) + " " + std::to_string(static_cast<int>(s.Criterion)) +
           " " + engine::FormatShortest(s.Percentile);
}

std::size_t RecommendationWork(const Request& request, const Result& run) {
    // A run that is not the rule's is outside the study's settings (SettingsOutsideStudy), so
    // the learned count never stands in for the rule's simulation there.
    if (!request.Data || request.Data->Kind == Correlation::Spearman || RunIsTheRule(request, run))
        return 0;
    const simulation::SimulationSettings settings = RuleSimulation(request);
    return SimulationProblem(settings).empty() ? settings.Replications : 0;
}

std::optional<engine::Recommendation> Recommend(const Request& request, const Result& run,
                                                const simulation::SimulationControl& control) {
    // The study measured the criteria on Pearson correlations; rank correlations get no
    // recommendation rather than one whose evidence is not theirs.
    if (!request.Data || request.Data->Kind == Correlation::Spearman)
        return std::nullopt;
    const PreparedData& data = *request.Data;
    std::vector<std::string> reasons = DataOutsideDesign(data);
    if (reasons.empty())
        reasons = SettingsOutsideStudy(request, run);
    engine::Recommendation recommendation;
    if (reasons.empty()) {
        const std::vector<double> probabilities =
            LearnedCountProbabilities(RecommendationFeatures(data, run));
        std::vector<std::size_t> order(probabilities.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        // The most probable first; a tie goes to the smaller count.
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return probabilities[a] > probabilities[b];
        });
        const std::string beyond =
            CountOutsideDesign(data.Variables(), order[0], ParallelCount(run));
        if (beyond.empty()) {
            recommendation.Count = order[0];
            recommendation.Rule = engine::kLearnedRule;
            recommendation.Probability = probabilities[order[0]];
            recommendation.RunnerUp = order[1];
            recommendation.RunnerUpProbability = probabilities[order[1]];
            if (*recommendation.Probability < 0.5)
                recommendation.Caution =
                    "this count was right in fewer than half of such data sets; weigh the "
                    "runner-up, " +
                    engine::Counted(order[1], "factor", "factors") +
                    ", as well, by how the two solutions read";
            AddEvidence(data, recommendation);
            return recommendation;
        }
        reasons.push_back(beyond);
    }
    const std::optional<std::size_t> count = RuleCount(request, run, control);
    if (!count)
        return std::nullopt;
    recommendation.Count = *count;
    recommendation.Rule = engine::kRecommendationRule;
    recommendation.OutsideDesign = Joined(reasons);
    return recommendation;
}

} // namespace tarvodex::analysis
