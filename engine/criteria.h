// SPDX-License-Identifier: GPL-3.0-or-later
// Retention criteria that need only the observed eigenvalues, N and p, shown beside the interval
// rule and parallel analysis. Each counts the components it keeps:
// - Kaiser (Kaiser, 1960): eigenvalues above 1 (principal components only).
// - Empirical Kaiser (Braeken & van Assen, 2017): λⱼ above max(1, (p − Σᵢ<ⱼ λᵢ)/(p − j + 1) ·
//   (1 + √(p/N))²), the asymptotic upper edge of random eigenvalues (Marchenko–Pastur), lowered
//   by the variance that the earlier components took. Defined for a correlation matrix's
//   eigenvalues (trace p): none for reduced ones.
// - Optimal coordinates (Raîche et al., 2013, as R's nFactors::nScree): the leading components
//   whose λᵢ is at or above the value at i of the line through (i + 1, λᵢ₊₁) and (p, λₚ), and at
//   or above the gate. The line needs λₚ: none when only the first few eigenvalues are given.
// - Acceleration factor (Raîche et al., 2013, as nScree): the elbow is the component i where the
//   second difference λᵢ₊₁ − 2λᵢ + λᵢ₋₁ is largest, looked for only where λᵢ₋₁ is at or above the
//   gate (the first such component where several are largest); the count is i − 1. The gate does
//   not cut the count itself, so it can exceed parallel analysis's.
// The gate is the parallel analysis's random eigenvalue where there is one, else 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarvodex::engine {

// A criterion that compares fitted factor models (NEST, comparison data, Hull, the sequential χ²
// test): its count, or why there is none.
struct ModelCriterion {
    bool Chosen = false;              // asked for
    std::optional<std::size_t> Count; // when it ran to the end
    std::string Unavailable;          // "needs the data", …; empty when it ran
    // Uniquenesses at the lower bound in the maximum likelihood fit of Count factors (NEST, Hull
    // and SMT rely on such fits): a count whose model has them is doubtful.
    std::size_t HeywoodCases = 0;
    // Comparison data: each run's count where it ran more than once (Count is their median).
    std::vector<std::size_t> RunCounts;
};

// The settings the model criteria ran with, for the methods paragraph and the JSON.
struct ModelCriteriaSettings {
    std::size_t NestReplications = 1000;
    double NestAlpha = 0.05;
    std::size_t ComparisonPopulation = 10'000;
    std::size_t ComparisonSamples = 500;
    double ComparisonAlpha = 0.30;
    // Comparison data's independent runs, whose median is its count: in the accuracy study a
    // second seed changed one run's count on 27% of the held-out data sets and the median of
    // three on 17% (3% where the three agreed); five runs (11%) would break the 10-second goal
    // for the whole default run on a survey.
    std::size_t ComparisonRuns = 3;
    std::size_t HullMost = 0; // J, the most factors Hull fits
    double SequentialAlpha = 0.05;
    std::uint64_t Seed = 1;
    // NEST, Hull and the χ² test fitted the Pearson correlations of ordinal items, whose
    // polychoric matrix the rest of the analysis took.
    bool OnPearsonOfItems = false;
};

// How often a criterion found the true number on the accuracy study's held-out data sets like
// the user's data (the recommendation's: the same kind of item and band of N), run as the
// program's default run runs it, on Pearson correlations.
struct CriterionEvidence {
    std::string Name; // the Criteria tab's row: "NEST", "Parallel analysis", …
    std::size_t Hits = 0;
    std::size_t Sets = 0;
};

// The number of factors the program recommends for a data file, with the evidence for it: the
// learned combination's calibrated probability for these data, and the held-out figures of the
// accuracy study's data sets of the same kind of item and band of N.
struct Recommendation {
    std::size_t Count = 0;
    // With the learned rule: the share of those held-out data sets whose true number the learned
    // combination found, their words ("binary items and N of 150 to 499") and how many they were.
    double HitRate = 0.0; // 0 to 1
    std::string Items;
    std::size_t Sets = 0;
    // Why the count is uncertain where its probability is under 50%, naming the runner-up, or
    // empty.
    std::string Caution;
    // Every criterion's figures on the same data sets.
    std::vector<CriterionEvidence> Criteria;
    // Why the data or the run lie outside what the accuracy study drew ("N of 40, below its
    // smallest, 50"), or empty. Then no probability is given: the learned combination was
    // trained on other data.
    std::string OutsideDesign;
    // How Count was found: kLearnedRule (the most probable count of the learned combination of
    // the criteria) or, where the data lie outside what its study drew, kRecommendationRule.
    std::string Rule = {};
    // The learned combination's calibrated probability that Count is the true number, and the
    // next most probable count with its probability; none with kRecommendationRule.
    std::optional<double> Probability = {}; // 0 to 1
    std::optional<std::size_t> RunnerUp = {};
    double RunnerUpProbability = 0.0; // 0 to 1
};

// The recommendation's rule in words, for the summary, the JSON and the methods paragraph.
inline constexpr const char* kLearnedRule =
    "the accuracy study's learned combination of the criteria";

inline constexpr const char* kRecommendationRule =
    "parallel analysis of the full Pearson correlation matrix (95th percentile of 1,000 "
    "simulated normal data sets)";

struct CriteriaCounts {
    std::optional<std::size_t> Kaiser;          // none for common factor eigenvalues
    std::optional<std::size_t> EmpiricalKaiser; // none for common factor eigenvalues
    // None when fewer eigenvalues than variables are given (the line needs the last one).
    std::optional<std::size_t> OptimalCoordinates;
    std::size_t AccelerationFactor = 0;
    // Velicer's MAP test needs the correlation matrix: only from a data file.
    std::optional<std::size_t> MapSquared;
    std::optional<std::size_t> MapFourth;
    // On fitted factor models, from a data file or its correlation matrix only.
    ModelCriterion Nest;
    ModelCriterion ComparisonData;
    ModelCriterion Hull;
    ModelCriterion SequentialTest;
    std::vector<double> HullFits; // each model Hull fitted: its CFI, from 0 factors on
    ModelCriteriaSettings ModelSettings;
    std::optional<Recommendation> Recommended; // from a data file, with the model criteria

    bool AnyModelCriterion() const {
        return Nest.Chosen || ComparisonData.Chosen || Hull.Chosen || SequentialTest.Chosen;
    }
};

// Where the criteria agree: "NEST, CD, PA and MAP: 5; Hull 4; SMT 7". Counts are grouped by value,
// the largest group first (ties: the smaller count first); `parallel` the parallel analysis's
// count when there is one. Empty when none of the criteria on fitted factor models has a count.
std::string AgreementLine(const CriteriaCounts& criteria, std::optional<std::size_t> parallel);

// "Recommended: 5 factors (the accuracy study's learned combination of the criteria; in its
// simulated data sets whose criteria looked like these, this count was right in 86%; runner-up:
// 6 factors, 10%).", or outside the study's design "Recommended: 2 factors (parallel analysis of
// the full Pearson correlation matrix; no probability: the accuracy study had no data sets like
// these (N of 40, below its smallest, 50)).", with "Uncertain: …" after it where the count's
// probability is under 50%: the summary's first sentence and the command line's note.
std::string RecommendationLine(const Recommendation& recommended);
// Its rule and evidence alone, as the criteria table notes it.
std::string RecommendationEvidence(const Recommendation& recommended);

// "6 to 9 over 5 runs" where a criterion's runs gave different counts, else empty.
std::string RunSpread(const ModelCriterion& criterion);

// `eigenvalues` non-increasing, the first n of p; `random` the parallel analysis's criterion
// values (may be shorter or empty).
CriteriaCounts CountCriteria(const std::vector<double>& eigenvalues, std::int64_t subjects,
                             std::size_t variables, const std::vector<double>& random,
                             bool principalComponents);

// Warnings where the eigenvalues do not look like those of the analysis chosen: principal
// component eigenvalues of a correlation matrix add up to p (so at most p for the first few);
// common factor eigenvalues add up to less.
std::vector<std::string> EigenvalueSumWarnings(const std::vector<double>& eigenvalues,
                                               std::size_t variables, bool principalComponents);

} // namespace tarvodex::engine
