// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/criteria.h"

#include "engine/counted.h"
#include "engine/number_format.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace tarvodex::engine {

namespace {

double Gate(const std::vector<double>& random, std::size_t index) {
    return index < random.size() ? random[index] : 1.0;
}

std::size_t EmpiricalKaiser(const std::vector<double>& values, std::int64_t subjects,
                            std::size_t variables) {
    const auto p = static_cast<double>(variables);
    const double bound = std::pow(1.0 + std::sqrt(p / static_cast<double>(subjects)), 2.0);
    double taken = 0.0;
    std::size_t count = 0;
    for (std::size_t j = 0; j < values.size() && j < variables; ++j) {
        const double reference = std::max(1.0, (p - taken) / (p - static_cast<double>(j)) * bound);
        if (!(values[j] > reference))
            break;
        taken += values[j];
        ++count;
    }
    return count;
}

std::size_t OptimalCoordinates(const std::vector<double>& values,
                               const std::vector<double>& random) {
    const std::size_t n = values.size();
    std::size_t count = 0;
    // Component i (from 0) against the line through components i + 1 and n − 1; a tie passes.
    for (std::size_t i = 0; i + 2 < n; ++i) {
        const double slope = (values[n - 1] - values[i + 1]) / static_cast<double>(n - 1 - (i + 1));
        const double predicted = values[i + 1] - slope;
        if (!(values[i] >= predicted && values[i] >= Gate(random, i)))
            break;
        ++count;
    }
    return count;
}

std::size_t AccelerationFactor(const std::vector<double>& values,
                               const std::vector<double>& random) {
    const std::size_t n = values.size();
    if (n < 3)
        return 0;
    // From 0: the component where the acceleration is largest, among those whose predecessor
    // passes the gate; none passing, nothing is kept.
    std::optional<std::size_t> elbow;
    double largest = -INFINITY;
    for (std::size_t i = 1; i + 1 < n; ++i) {
        if (!(values[i - 1] >= Gate(random, i - 1)))
            continue;
        const double acceleration = values[i + 1] - 2.0 * values[i] + values[i - 1];
        if (acceleration > largest) {
            largest = acceleration;
            elbow = i;
        }
    }
    return elbow.value_or(0);
}

} // namespace

CriteriaCounts CountCriteria(const std::vector<double>& eigenvalues, std::int64_t subjects,
                             std::size_t variables, const std::vector<double>& random,
                             bool principalComponents) {
    CriteriaCounts counts;
    if (principalComponents) {
        std::size_t kaiser = 0;
        while (kaiser < eigenvalues.size() && eigenvalues[kaiser] > 1.0)
            ++kaiser;
        counts.Kaiser = kaiser;
    }
    if (principalComponents)
        counts.EmpiricalKaiser = EmpiricalKaiser(eigenvalues, subjects, variables);
    if (eigenvalues.size() >= variables)
        counts.OptimalCoordinates = OptimalCoordinates(eigenvalues, random);
    counts.AccelerationFactor = AccelerationFactor(eigenvalues, random);
    return counts;
}

std::vector<std::string> EigenvalueSumWarnings(const std::vector<double>& eigenvalues,
                                               std::size_t variables, bool principalComponents) {
    double sum = 0.0;
    for (const double value : eigenvalues)
        sum += value;
    const auto p = static_cast<double>(variables);
    const bool all = eigenvalues.size() == variables;
    const bool nearP = std::fabs(sum - p) <= 0.01 * p;
    const std::string total = "The eigenvalues add up to " + FormatPlain(sum);
    const std::string variablesText =
        std::to_string(variables) + " variable" + (variables == 1 ? "" : "s");
    const std::string why = ": a correlation matrix's eigenvalues add up to the number of "
                            "variables, so these may come from a covariance matrix or a factor "
                            "solution.";
    if (principalComponents && sum > p * 1.01)
        return {total + ", more than the " + variablesText + why};
    if (principalComponents && all && !nearP)
        return {total + ", not " + std::to_string(variables) + why};
    if (!principalComponents && all && nearP)
        return {total + ", the number of variables, as principal component eigenvalues do: "
                        "choose principal components if they come from a correlation matrix."};
    return {};
}

} // namespace tarvodex::engine

namespace tarvodex::engine {

namespace {

// "86%"; "over 99%" and "under 1%" where rounding would claim certainty.
std::string Percent(double share) {
    if (share >= 0.995)
        return "over 99%";
    if (share < 0.005)
        return "under 1%";
    return std::to_string(std::lround(100.0 * share)) + "%";
}

} // namespace

std::string RecommendationEvidence(const Recommendation& recommended) {
    if (recommended.Probability) {
        std::string text = std::string(kLearnedRule) +
                           "; in its simulated data sets whose criteria looked like these, this "
                           "count was right in " +
                           Percent(*recommended.Probability);
        if (recommended.RunnerUp)
            text += "; runner-up: " + Counted(*recommended.RunnerUp, "factor", "factors") + ", " +
                    Percent(recommended.RunnerUpProbability);
        return text;
    }
    const std::string rule = "parallel analysis of the full Pearson correlation matrix";
    if (recommended.OutsideDesign.empty())
        return rule;
    return rule + "; no probability: the accuracy study had no data sets like these (" +
           recommended.OutsideDesign + ")";
}

std::string RecommendationLine(const Recommendation& recommended) {
    return "Recommended: " + Counted(recommended.Count, "factor", "factors") + " (" +
           RecommendationEvidence(recommended) + ")." +
           (recommended.Caution.empty() ? "" : " Uncertain: " + recommended.Caution + ".");
}

std::string RunSpread(const ModelCriterion& criterion) {
    if (criterion.RunCounts.empty())
        return {};
    const auto [low, high] =
        std::minmax_element(criterion.RunCounts.begin(), criterion.RunCounts.end());
    if (*low == *high)
        return {};
    return std::to_string(*low) + " to " + std::to_string(*high) + " over " +
           std::to_string(criterion.RunCounts.size()) + " runs";
}

std::string AgreementLine(const CriteriaCounts& criteria, std::optional<std::size_t> parallel) {
    // The criteria the comparisons rank best, in the order the line names them.
    const std::pair<const char*, std::optional<std::size_t>> named[] = {
        {"NEST", criteria.Nest.Count},
        {"CD", criteria.ComparisonData.Count},
        {"PA", parallel},
        {"MAP", criteria.MapSquared},
        {"Hull", criteria.Hull.Count},
        {"SMT", criteria.SequentialTest.Count},
    };
    if (!criteria.Nest.Count && !criteria.ComparisonData.Count && !criteria.Hull.Count &&
        !criteria.SequentialTest.Count)
        return {};
    std::vector<std::pair<std::size_t, std::vector<std::string>>> groups; // count, names
    for (const auto& [name, count] : named) {
        if (!count)
            continue;
        const std::size_t value = *count; // a lambda may not capture a structured binding
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [value](const auto& g) { return g.first == value; });
        if (group == groups.end())
            groups.push_back({value, {name}});
        else
            group->second.emplace_back(name);
    }
    std::stable_sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) {
        return a.second.size() != b.second.size() ? a.second.size() > b.second.size()
                                                  : a.first < b.first;
    });
    std::string line;
    for (const auto& [count, names] : groups) {
        if (!line.empty())
            line += "; ";
        if (names.size() == 1) {
            line += names.front() + " " + std::to_string(count);
            continue;
        }
        for (std::size_t i = 0; i < names.size(); ++i)
            line += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
        line += ": " + std::to_string(count);
    }
    return line;
}

} // namespace tarvodex::engine
