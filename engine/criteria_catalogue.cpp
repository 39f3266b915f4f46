// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/criteria_catalogue.h"

#include "engine/counted.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace tarvodex::engine {

namespace {

using Count = std::optional<std::size_t>;

// The interval rule and parallel analysis count only with random eigenvalues.
Count IntervalRule(const RetentionAnalysis& analysis, const CriteriaCounts&) {
    // Asking HasRandom first keeps "no random eigenvalues to compare with" apart from a genuine
    // count of 0, which comes back as an engaged optional holding 0. The explicit Count(...) is
    // needed: a bare std::size_t and std::nullopt have no common type, so the conditional would
    // not compile.
    return analysis.HasRandom ? Count(analysis.RetainedByIntervals) : std::nullopt;
}
// Has the CriterionCount signature so that the catalogue can store it as a plain function pointer.
// The criteria parameter stays unnamed because this count lives in the analysis, as the interval
// rule's does; the functions below take theirs from the criteria instead.
Count ParallelAnalysis(const RetentionAnalysis& analysis, const CriteriaCounts&) {
    // With HasRandom true and RetainedByParallelAnalysis 0 the result holds 0 and tests as true.
    // With HasRandom false it is empty, whatever number the field holds. Callers must test the
    // optional itself, not its value.
    return analysis.HasRandom ? Count(analysis.RetainedByParallelAnalysis) : std::nullopt;
}
// From here on the counts were worked out beforehand in CriteriaCounts and are only handed over,
// an empty optional included, so the rule for when a criterion applies stays with the code that
// fills the struct.
Count Kaiser(const RetentionAnalysis&, const CriteriaCounts& criteria) {
    return criteria.Kaiser;
}
// Empty under the same condition as Kaiser's, common factor eigenvalues. Its entry keeps the
// default CriterionShown::WithCount, so an empty result means no row rather than a row with a
// reason.
Count EmpiricalKaiser(const RetentionAnalysis&, const CriteriaCounts& criteria) {
    return criteria.EmpiricalKaiser;
}
// An empty result matters more here than for the two Kaiser criteria: the entry is shown always,
// so it carries the Unavailable text "needs all p eigenvalues" for this case. With 5 eigenvalues
// given of p = 20, that text stands in for the count.
Count OptimalCoordinates(const RetentionAnalysis&, const CriteriaCounts& criteria) {
    return criteria.OptimalCoordinates;
}
Count AccelerationFactor(const RetentionAnalysis&, const CriteriaCounts& criteria) {
    // The field is a plain std::size_t, so the conversion yields an engaged optional every time,
    // also for 0. That is why its entry can be shown always and yet have no Unavailable text; if
    // the field became optional, the entry would need one.
    return criteria.AccelerationFactor;
}
// The main count of the "map" entry, from squared partial correlations. It goes out under the JSON
// key "map_squared", which differs from the entry's Id.
Count MapSquared(const RetentionAnalysis&, const CriteriaCounts& criteria) {
    return criteria.MapSquared;
}
// Stored as the SecondCount of the "map" entry, not as an entry of its own. The other entries
// leave SecondCount null, so a loop over the catalogue must test the pointer before calling it.
Count MapFourth(const RetentionAnalysis&, const CriteriaCounts& criteria) {
    return criteria.MapFourth;
}
// The member is a template argument because CriterionCount is a plain function pointer and cannot
// carry captured state: each instantiation is a separate function with the member built in. An
// entry names the same member twice, here and in its Model field. The two must agree, or the count
// would come from one criterion and its reason for none and Heywood cases from another.
template <ModelCriterion CriteriaCounts::*member>
Count Model(const RetentionAnalysis&, const CriteriaCounts& criteria) {
    // The parentheses are required: the dot binds tighter than .*, so without them the compiler
    // would look for Count in the member pointer. Chosen is not consulted; a criterion without a
    // result shows only through its empty Count.
    return (criteria.*member).Count;
}

// Entries hold these references as a std::span, which points at the array without owning it, so
// the arrays need static storage, as they have here at namespace scope. A single reference is
// still an array of one, since the span needs a range. Adjacent literals join into one string;
// only a comma starts the next reference.
constexpr std::string_view kHorn[] = {
    "Horn, J. L. (1965). A rationale and test for the number of factors "
    "in factor analysis. Psychometrika, 30, 179\u2013185."};
constexpr std::string_view kKaiser[] = {
    "Kaiser, H. F. (1960). The application of electronic computers to factor analysis. "
    "Educational and Psychological Measurement, 20, 141\u2013151."};
constexpr std::string_view kBraeken[] = {
    "Braeken, J., & van Assen, M. A. L. M. (2017). An empirical Kaiser criterion. "
    "Psychological Methods, 22, 450\u2013466."};
constexpr std::string_view kRaiche[] = {
    "Ra\u00eeche, G., Walls, T. A., Magis, D., Riopel, M., & Blais, J.-G. (2013). "
    "Non-graphical solutions for Cattell's scree test. Methodology, 9, 23\u201329."};
// Two references, one for each of the entry's counts: 1976 for the squared partial correlations,
// 2000 for their fourth powers. The comma after the first is what separates them; without it both
// would silently merge into one string.
constexpr std::string_view kVelicer[] = {
    "Velicer, W. F. (1976). Determining the number of components from the matrix of partial "
    "correlations. Psychometrika, 41, 321\u2013327.",
    "Velicer, W. F., Eaton, C. A., & Fava, J. L. (2000). Construct explication through "
    "factor or component analysis: A review and evaluation of alternative procedures for "
    "determining the number of factors or components. In R. D. Goffin & E. Helmes (Eds.), "
    "Problems and solutions in human assessment (pp. 41\u201371). Boston: Kluwer."};
constexpr std::string_view kAchim[] = {
    "Achim, A. (2017). Testing the number of required dimensions in exploratory factor "
    "analysis. The Quantitative Methods for Psychology, 13, 64\u201374."};
// The first reference is for the test itself, the second for the algorithm that builds its
// populations; both belong to the one entry.
constexpr std::string_view kRuscio[] = {
    "Ruscio, J., & Roche, B. (2012). Determining the number of factors to retain in an "
    "exploratory factor analysis using comparison data of known factorial structure. "
    "Psychological Assessment, 24, 282\u2013292.",
    "Ruscio, J., & Kaczetow, W. (2008). Simulating multivariate nonnormal data using an "
    "iterative algorithm. Multivariate Behavioral Research, 43, 355\u2013381."};
constexpr std::string_view kLorenzoSeva[] = {
    "Lorenzo-Seva, U., Timmerman, M. E., & Kiers, H. A. L. (2011). The Hull method for "
    "selecting the number of common factors. Multivariate Behavioral Research, 46, "
    "340\u2013364."};
constexpr std::string_view kAuerswald[] = {
    "Auerswald, M., & Moshagen, M. (2019). How to determine the number of factors to retain "
    "in exploratory factor analysis: A comparison of extraction methods under realistic "
    "conditions. Psychological Methods, 24, 468\u2013491."};

// The interval rule is this program's own heuristic: no reference names it.
const std::array<CriterionEntry, 11> kCatalogue = {{
    {.Id = "interval_rule",
     .Name = "Interval rule",
     .ShortName = "interval rule",
     .JsonKey = "interval_rule",
     .Count = IntervalRule,
     .TableNote = "lower bound above the random eigenvalue",
     .StudyEvidence = false,
     .Help = HelpSection::Status,
     .HelpText =
         "<p><b>Retain</b>: the random eigenvalue lies below the whole interval of the observed "
         "one. "
         "<b>Uncertain</b>: it lies inside the interval. <b>Drop</b>: it lies above the interval. "
         "These are what the interval rule says, not proof: the rule is a heuristic with no "
         "established error rate, and the random eigenvalue it compares with is already a "
         "percentile "
         "of random data. The interval rule counts the leading components up to the first that is "
         "not retained; plain parallel analysis counts them while the observed eigenvalue exceeds "
         "the "
         "random one.</p>"},
    {.Id = "parallel_analysis",
     .Name = "Parallel analysis",
     .ShortName = "parallel analysis",
     .JsonKey = "parallel_analysis",
     .Count = ParallelAnalysis,
     .Citations = kHorn,
     .Help = HelpSection::RandomEigenvalues,
     .HelpText =
         "<p>Compare like with like: random eigenvalues of principal components with observed "
         "principal-component eigenvalues, those of a common factor analysis (reduced correlation "
         "matrix) with factor eigenvalues; with a data file open, <b>Common factor</b> computes "
         "the "
         "data's reduced eigenvalues itself.</p>"
         "<p>For the number of factors, Tarvodex's accuracy study (simulated data of known "
         "structure, "
         "see the README) found parallel analysis of the full matrix right more often than of the "
         "reduced one: in 73% of its held-out data sets against 62%, and in 64% against 26% where "
         "minor factors carried 15% of the items' variance; the reduced matrix did better only "
         "without "
         "minor factors (84% against 77%). psych's default for factors, communalities of a "
         "one-factor "
         "fit on the diagonal, did no better than squared multiple correlations (67% against 67%; "
         "the "
         "full matrix 75% in that run).</p>"
         "<p><b>Simulate</b> draws the random eigenvalues here: normal data with the same N and p, "
         "the "
         "chosen percentile (Glorfeld) or mean over the replications; the same seed gives the same "
         "numbers. With a data file open, <b>Permute the data</b> shuffles each variable on its "
         "own "
         "instead, which keeps every variable's own distribution (Buja &amp; Eyuboglu). With "
         "polychoric correlations of ordinal items both keep each item's categories.</p>"},
    {.Id = "kaiser",
     .Name = "Kaiser",
     .ShortName = "Kaiser",
     .JsonKey = "kaiser",
     .Count = Kaiser,
     .TableNote = "eigenvalues above 1",
     .Citations = kKaiser,
     .HelpText = "<p><b>Kaiser</b> keeps eigenvalues above 1 (Kaiser, 1960; principal components "
                 "only).</p>"},
    {.Id = "empirical_kaiser",
     .Name = "Empirical Kaiser",
     .ShortName = "empirical Kaiser",
     .JsonKey = "empirical_kaiser",
     .Count = EmpiricalKaiser,
     .Citations = kBraeken,
     .HelpText =
         "<p>The <b>empirical Kaiser</b> criterion raises that bar to (1 + \u221a(p/N))\u00b2, the "
         "asymptotic upper edge of random eigenvalues (Marchenko\u2013Pastur), lowered by what "
         "earlier "
         "components took (defined for a correlation matrix's eigenvalues, so not for reduced "
         "ones).</p>"},
    {.Id = "optimal_coordinates",
     .Name = "Optimal coordinates",
     .ShortName = "optimal coordinates",
     .JsonKey = "optimal_coordinates",
     .Count = OptimalCoordinates,
     .Shown = CriterionShown::Always,
     .Unavailable = "needs all p eigenvalues",
     .Citations = kRaiche,
     .HelpText =
         "<p><b>Optimal coordinates</b> keep a leading eigenvalue at or above the line through the "
         "next one and the last of all p (so they need all p eigenvalues) and at or above the "
         "random "
         "eigenvalue (1 without one).</p>"},
    {.Id = "acceleration_factor",
     .Name = "Acceleration factor",
     .ShortName = "acceleration factor",
     .JsonKey = "acceleration_factor",
     .Count = AccelerationFactor,
     .Shown = CriterionShown::Always,
     .Citations = kRaiche,
     .HelpText =
         "<p>The <b>acceleration factor</b> keeps the components before the sharpest bend of the "
         "scree, looking for the bend only right after an eigenvalue at or above its own random "
         "eigenvalue (Ra\u00eeche et al., as R's nFactors). Each eigenvalue is tested on its own, "
         "so "
         "the bend may lie after eigenvalues below the random ones and the count can exceed "
         "parallel "
         "analysis's: on pure noise, where one of the later eigenvalues often passes its random "
         "one by "
         "chance, it can keep most of the components.</p>"},
    {.Id = "map",
     .Name = "MAP",
     .ShortName = "MAP",
     .JsonKey = "map_squared",
     .Count = MapSquared,
     .SecondJsonKey = "map_fourth",
     .SecondLabel = "fourth power",
     .SecondCount = MapFourth,
     .Citations = kVelicer,
     .HelpText =
         "<p><b>MAP</b>, Velicer's minimum average partial test (with a data file): it removes the "
         "first m principal components from the correlation matrix, for m = 0, 1, 2, \u2026, and "
         "averages the squares of the partial correlations that are left (Velicer, 1976), or their "
         "fourth powers (Velicer, Eaton &amp; Fava, 2000). While components remove what the "
         "variables "
         "share, the average falls; once they begin to remove what is unique to single variables, "
         "it "
         "rises again. The count is the m where the average is smallest, so 0 means that no "
         "component "
         "leaves less partial correlation than none. MAP always works on the full correlation "
         "matrix "
         "of the kind chosen (Pearson, Spearman or polychoric), also when the window analyses "
         "common "
         "factors.</p>"},
    {.Id = "nest",
     .Name = "NEST",
     .ShortName = "NEST",
     .JsonKey = "nest",
     .Count = Model<&CriteriaCounts::Nest>,
     .Shown = CriterionShown::WhenChosen,
     .Model = &CriteriaCounts::Nest,
     .MethodsName = "NEST",
     .FitsPearsonOfItems = true,
     .Citations = kAchim,
     .Help = HelpSection::FittedModels,
     .HelpText =
         "<p><b>NEST</b>, the next eigenvalue sufficiency test (Achim, 2017), asks for k = 1, 2, "
         "\u2026 whether k \u2212 1 factors are enough: it draws 1,000 normal data sets of N rows "
         "from "
         "the fitted (k \u2212 1)-factor model (for k = 1, uncorrelated variables) and keeps going "
         "while "
         "the observed k-th eigenvalue of the correlation matrix lies above the 95th percentile of "
         "theirs. The count is the last k that passed (at most 80% of the variables are "
         "tested).</p>"},
    {.Id = "comparison_data",
     .Name = "Comparison data",
     .ShortName = "comparison data",
     .JsonKey = "comparison_data",
     .Count = Model<&CriteriaCounts::ComparisonData>,
     .Shown = CriterionShown::WhenChosen,
     .Model = &CriteriaCounts::ComparisonData,
     .MethodsName = "Comparison data",
     .LeastCount = "its least count: it starts from one factor, so it cannot find none",
     .Citations = kRuscio,
     .Help = HelpSection::FittedModels,
     .HelpText =
         "<p><b>Comparison data</b> (CD; Ruscio &amp; Roche, 2012) builds for k = 1, 2, \u2026 a "
         "population of 10,000 cases that keeps every variable's own distribution (rating-scale "
         "items "
         "keep their categories) and reproduces the correlations with k factors (Ruscio &amp; "
         "Kaczetow, 2008), draws 500 samples of N rows from it and measures how far each sample's "
         "eigenvalues lie from the observed ones. It adds a factor while that brings them "
         "significantly closer (a one-sided Mann\u2013Whitney test at .30). It uses Pearson "
         "correlations of the values (of their ranks for Spearman) and needs whole rows, so not "
         "pairwise deletion. Its populations and samples are random: in our accuracy study another "
         "seed changed one run's count on 27% of the data sets. Tarvodex therefore runs it three "
         "times, each run with its own populations, and counts the median; where the runs differ, "
         "the summary, the Criteria tab and the methods text give their range (\u201c6 to 9 over 3 "
         "runs\u201d). Where the three runs agreed, another seed gave the same median on 97% of "
         "the "
         "data sets; where they differ, the method itself is unsure of the count, so read the "
         "range "
         "as part of the answer. NEST's count changed with another seed on 2% of the data sets, "
         "parallel analysis's on 1%.</p>"},
    {.Id = "hull",
     .Name = "Hull",
     .ShortName = "Hull",
     .JsonKey = "hull",
     .Count = Model<&CriteriaCounts::Hull>,
     .Shown = CriterionShown::WhenChosen,
     .Model = &CriteriaCounts::Hull,
     .MethodsName = "The Hull method",
     .LeastCount = "its least count: the fit with no factors starts the hull and cannot be "
                   "its elbow",
     .FitsPearsonOfItems = true,
     .Citations = kLorenzoSeva,
     .Help = HelpSection::FittedModels,
     .HelpText =
         "<p>The <b>Hull</b> method (Lorenzo-Seva, Timmerman &amp; Kiers, 2011) plots the fit "
         "(CFI) of "
         "0 up to the parallel analysis count + 1 factors against their number of parameters, "
         "keeps the "
         "solutions on the upper convex hull and picks the one after which the fit gains least per "
         "parameter. Where the fit stops rising (the CFI reaches 1, or more factors fit no "
         "better), "
         "the solution where it stops is that point. It never picks the largest number it fits, "
         "nor "
         "the fit with no factors, which starts the hull; comparison data start from one factor "
         "too. "
         "So neither gives 0, also on pure noise where other criteria do: their 1 is their least "
         "count, and the Criteria tab says so.</p>"},
    {.Id = "smt",
     .Name = "SMT",
     .ShortName = "SMT",
     .JsonKey = "smt",
     .Count = Model<&CriteriaCounts::SequentialTest>,
     .Shown = CriterionShown::WhenChosen,
     .Model = &CriteriaCounts::SequentialTest,
     .MethodsName = "The sequential \u03c7\u00b2 model test",
     .FitsPearsonOfItems = true,
     .Citations = kAuerswald,
     .Help = HelpSection::FittedModels,
     .HelpText =
         "<p><b>SMT</b>, the sequential \u03c7\u00b2 model test, takes the first k whose test of "
         "exact "
         "fit is not significant at .05. With large samples it tends to ask for more factors, as "
         "small misfits become significant.</p>"},
}};

} // namespace

// Returns a view of the static array, not a copy, so the span and the entries' string views stay
// valid as long as the program runs.
std::span<const CriterionEntry> CriteriaCatalogue() {
    // The array's size is written out as 11 and must change with the entries. One entry too many
    // does not compile, but a size larger than the list compiles and leaves trailing entries with
    // an empty Id and a null Count, which a loop would then call.
    return kCatalogue;
}

// Searches the Id alone, not the Name or the JsonKey: "map" is found, "map_squared" is not. The
// reference returned points into the static catalogue and may be kept.
const CriterionEntry& CatalogueEntry(std::string_view id) {
    // A linear search is enough for 11 entries. The comparison is exact, case included, so "NEST"
    // does not match "nest". Ids must be unique, since a second entry with the same Id could not
    // be reached.
    const auto found = std::find_if(kCatalogue.begin(), kCatalogue.end(),
                                    [id](const CriterionEntry& entry) { return entry.Id == id; });
    // The end iterator must not be dereferenced, so an unknown id stops here. It is a
    // std::logic_error because ids are written in the program, not typed by a user: a miss means a
    // misspelt or removed id. The message names it.
    if (found == kCatalogue.end())
        throw std::logic_error("no criterion " + std::string(id) + " in the catalogue");
    return *found;
}

std::string HeywoodText(const ModelCriterion& criterion) {
    // The number of cases describes the fit of Count factors, so without a count there is no model
    // it could refer to. The first test asks whether a count is present, not whether it is above
    // 0. A Count of 3 with HeywoodCases 2 passes both tests and gives "2 Heywood cases"; with
    // HeywoodCases 0 the text is empty.
    if (!criterion.Count || criterion.HeywoodCases == 0)
        return {};
    // Reached only with at least one case, so callers can take an empty string as the sign to
    // leave out their surrounding words.
    return Counted(criterion.HeywoodCases, "Heywood case", "Heywood cases");
}

} // namespace tarvodex::engine
