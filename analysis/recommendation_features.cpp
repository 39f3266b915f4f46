// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/recommendation_features.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace tarvodex::analysis {

namespace {

// NaN rather than 0 stands for a figure the run lacks, because 0 is a real count here. NaN
// compares unequal even to itself, so the code below tests for it with std::isnan and never with
// ==.
constexpr double kMissing = std::numeric_limits<double>::quiet_NaN();
constexpr std::size_t kEigenvalues = 10; // eigenvalues and margins given one by one
constexpr std::size_t kRatios = 8;       // e_k / e_(k+1)

double Value(std::optional<std::size_t> count) {
    return count ? static_cast<double>(*count) : kMissing;
}

double Value(const engine::ModelCriterion& criterion) {
    return Value(criterion.Count);
}

// How far a criterion's count lies from parallel analysis's, with its sign: 3 against 5 gives -2.
// It is missing as soon as either count is.
double Difference(double value, double parallel) {
    return std::isnan(value) || std::isnan(parallel) ? kMissing : value - parallel;
}

// The k-th (1-based) observed eigenvalue and random one, where the run has them.
double Observed(const Result& run, std::size_t k) {
    // k is tested against 1 first, since k - 1 on an unsigned 0 would wrap round to a huge index.
    const auto& components = run.Analysis.Components;
    return k >= 1 && k <= components.size() ? components[k - 1].Interval.Eigenvalue : kMissing;
}

// Positive where the observed eigenvalue exceeds its random counterpart. It is missing for k = 0,
// for k past the last component and for a component that has no random eigenvalue, so callers may
// pass a count or the count plus one unchecked.
double Margin(const Result& run, std::size_t k) {
    const auto& components = run.Analysis.Components;
    if (k < 1 || k > components.size() || !components[k - 1].Random)
        return kMissing;
    return components[k - 1].Interval.Eigenvalue - *components[k - 1].Random;
}

// The CFI of Hull's model of k factors, where it was fitted.
double Cfi(const std::vector<double>& fits, double k) {
    // k is a double because callers pass the parallel analysis count minus or plus one, which may
    // be NaN or -1. Both must be turned away before the cast below, as converting either to an
    // unsigned integer is undefined.
    if (std::isnan(k) || k < 0.0 || k >= static_cast<double>(fits.size()))
        return kMissing;
    return fits[static_cast<std::size_t>(k)];
}

// The order is a contract with RecommendationFeatures, which returns bare numbers matched to these
// names by position alone: 42 fixed features, then 10 eigenvalues, 10 margins and 8 ratios, 70 in
// all. A feature added, moved or dropped here needs the same change at the same place there.
std::vector<std::string> Names() {
    std::vector<std::string> names = {"n_log10",
                                      "p",
                                      "n_per_variable",
                                      "share_continuous",
                                      "share_binary",
                                      "share_3_4",
                                      "share_5_7",
                                      "kinds",
                                      "pa",
                                      "nest",
                                      "cd",
                                      "hull",
                                      "smt",
                                      "map",
                                      "map4",
                                      "ekc",
                                      "kaiser",
                                      "oc",
                                      "af",
                                      "intervals",
                                      "cd_spread",
                                      "nest_heywood",
                                      "hull_heywood",
                                      "smt_heywood",
                                      "nest_minus_pa",
                                      "cd_minus_pa",
                                      "hull_minus_pa",
                                      "smt_minus_pa",
                                      "map_minus_pa",
                                      "ekc_minus_pa",
                                      "oc_minus_pa",
                                      "model_median",
                                      "model_range",
                                      "agree_with_pa",
                                      "reduced_positive",
                                      "margin_at_pa",
                                      "margin_after_pa",
                                      "relative_margin_at_pa",
                                      "relative_margin_after_pa",
                                      "cfi_pa_minus_1",
                                      "cfi_pa",
                                      "cfi_pa_plus_1"};
    for (std::size_t k = 1; k <= kEigenvalues; ++k)
        names.push_back("eigenvalue_" + std::to_string(k));
    for (std::size_t k = 1; k <= kEigenvalues; ++k)
        names.push_back("margin_" + std::to_string(k));
    for (std::size_t k = 1; k <= kRatios; ++k)
        names.push_back("ratio_" + std::to_string(k));
    return names;
}

} // namespace

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid.
const std::vector<std::string>& RecommendationFeatureNames() {
    static const std::vector<std::string> names = Names();
    return names;
}

std::vector<double> RecommendationFeatures(const PreparedData& data, const Result& run) {
    const engine::CriteriaCounts& c = run.Criteria;
    const double p = static_cast<double>(data.Variables());
    const double n = static_cast<double>(run.Observed.Subjects);

    // Kinds of variable, as the item rule tells them: 0 values counted is a continuous variable.
    double continuous = 0, binary = 0, few = 0, many = 0;
    // Each variable is classed by itself, so mixed data keep their shares: 5 binary items and 5
    // continuous variables give 0.5 and 0.5, with 2 kinds. The four shares add up to 1.
    for (const int categories : CategoriesOfEach(data.Data)) {
        if (categories == 0)
            ++continuous;
        else if (categories <= 2)
            ++binary;
        else if (categories <= 4)
            ++few;
        else
            ++many;
    }
    const double kinds = (continuous > 0) + (binary > 0) + (few > 0) + (many > 0);

    const double pa = Value(ParallelCount(run));
    const double nest = Value(c.Nest), cd = Value(c.ComparisonData), hull = Value(c.Hull),
                 smt = Value(c.SequentialTest), map = Value(c.MapSquared),
                 map4 = Value(c.MapFourth), ekc = Value(c.EmpiricalKaiser),
                 oc = Value(c.OptimalCoordinates);
    // The largest minus the smallest count among comparison data's runs: 3, 4, 3 and 5 give 2.
    // Without runs it stays missing, since there would be no element for the iterators below to
    // point to.
    double spread = kMissing;
    if (!c.ComparisonData.RunCounts.empty()) {
        const auto [low, high] = std::minmax_element(c.ComparisonData.RunCounts.begin(),
                                                     c.ComparisonData.RunCounts.end());
        spread = static_cast<double>(*high - *low);
    }

    // The model criteria's median and range, over those that gave a count.
    std::vector<double> model;
    // Missing counts must be dropped before the sort below, because NaN has no place in the
    // ordering std::sort relies on.
    for (const double count : {nest, cd, hull, smt})
        if (!std::isnan(count))
            model.push_back(count);
    // Counts of 2, 3, 5 and 5 give a median of 4 and a range of 3. A single count is its own
    // median with range 0, and with none both stay missing.
    double median = kMissing, range = kMissing;
    if (!model.empty()) {
        std::sort(model.begin(), model.end());
        const std::size_t middle = model.size() / 2;
        median = model.size() % 2 == 1 ? model[middle] : (model[middle - 1] + model[middle]) / 2.0;
        range = model.back() - model.front();
    }
    // Out of seven criteria; the fourth-power MAP and Kaiser counts have no vote. Where parallel
    // analysis gave no count no comparison holds, so the result is 0 and not missing.
    double agree = 0;
    for (const double count : {nest, cd, hull, smt, map, ekc, oc})
        agree += !std::isnan(count) && count == pa;

    double reducedPositive = 0;
    for (const double value : data.Reduced.Values)
        reducedPositive += value > 0.0;

    // The 0 only keeps NaN out of the cast: without a parallel analysis count both margins below
    // are set to missing, whatever k is.
    const auto k = static_cast<std::size_t>(std::isnan(pa) ? 0.0 : pa);
    // With a count of 3, these are the margins of the third eigenvalue, the last one counted, and
    // of the fourth, the first left out. A count of 0 has no margin at it, only the one after.
    const double atPa = std::isnan(pa) ? kMissing : Margin(run, k);
    const double afterPa = std::isnan(pa) ? kMissing : Margin(run, k + 1);
    // Gets the random eigenvalue back as observed minus margin: 1.5 with a margin of 0.3 gives
    // 1.2, so the relative margin is 0.25. A random eigenvalue at or below zero gives no
    // meaningful ratio and counts as missing.
    auto relative = [&](double margin, std::size_t at) {
        const double random = Observed(run, at) - margin;
        return std::isnan(margin) || random <= 0.0 ? kMissing : margin / random;
    };

    // Same order as the list in Names, entry for entry.
    std::vector<double> values = {std::log10(n),
                                  p,
                                  n / p,
                                  continuous / p,
                                  binary / p,
                                  few / p,
                                  many / p,
                                  kinds,
                                  pa,
                                  nest,
                                  cd,
                                  hull,
                                  smt,
                                  map,
                                  map4,
                                  ekc,
                                  Value(c.Kaiser),
                                  oc,
                                  static_cast<double>(c.AccelerationFactor),
                                  static_cast<double>(run.Analysis.RetainedByIntervals),
                                  spread,
                                  static_cast<double>(c.Nest.HeywoodCases),
                                  static_cast<double>(c.Hull.HeywoodCases),
                                  static_cast<double>(c.SequentialTest.HeywoodCases),
                                  Difference(nest, pa),
                                  Difference(cd, pa),
                                  Difference(hull, pa),
                                  Difference(smt, pa),
                                  Difference(map, pa),
                                  Difference(ekc, pa),
                                  Difference(oc, pa),
                                  median,
                                  range,
                                  agree,
                                  reducedPositive,
                                  atPa,
                                  afterPa,
                                  relative(atPa, k),
                                  relative(afterPa, k + 1),
                                  Cfi(c.HullFits, pa - 1.0),
                                  Cfi(c.HullFits, pa),
                                  Cfi(c.HullFits, pa + 1.0)};
    // Always ten slots, however few the components: with 6 of them the last four are missing, so
    // the features that follow keep their positions.
    for (std::size_t e = 1; e <= kEigenvalues; ++e)
        values.push_back(Observed(run, e));
    for (std::size_t e = 1; e <= kEigenvalues; ++e)
        values.push_back(Margin(run, e));
    for (std::size_t e = 1; e <= kRatios; ++e) {
        const double next = Observed(run, e + 1);
        // Eigenvalues of 4.0 and 1.6 give 2.5. A next eigenvalue at or below zero would divide by
        // zero or turn the sign, so the ratio is then missing.
        values.push_back(std::isnan(next) || next <= 0.0 ? kMissing : Observed(run, e) / next);
    }
    return values;
}

} // namespace tarvodex::analysis
