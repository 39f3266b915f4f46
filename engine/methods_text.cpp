// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/methods_text.h"

#include "engine/counted.h"
#include "engine/criteria_catalogue.h"
#include "engine/number_format.h"
#include "engine/recommendation_methods_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>
#include <vector>

namespace tarvodex::engine {

namespace {

std::string ZText(double z) {
    return z == 1.96 ? "1.96" : FormatPlain(z);
}

// What is counted: components, or the factors of common factor analysis.
std::string Components(std::size_t count, bool factors) {
    return factors ? Counted(count, "factor", "factors")
                   : Counted(count, "component", "components");
}

// "components 1 and 2", "components 1, 2 and 4", "component 1".
std::string ComponentList(const std::vector<std::size_t>& numbers, bool factors) {
    std::string text = numbers.size() == 1 ? (factors ? "factor " : "component ")
                                           : (factors ? "factors " : "components ");
    for (std::size_t i = 0; i < numbers.size(); ++i)
        text += (i == 0                    ? ""
                 : i + 1 == numbers.size() ? " and "
                                           : ", ") +
                std::to_string(numbers[i]);
    return text;
}

// The bootstrap's sentences: how the intervals were made, and which components kept the
// asymptotic interval because their eigenvalues are not separated.
std::string BootstrapText(const RetentionAnalysis& analysis, const MethodsExtras& extras,
                          const std::string& divisor) {
    std::vector<std::size_t> separated;
    for (std::size_t i = 0; i < analysis.Components.size(); ++i)
        if (analysis.Components[i].Bootstrapped)
            separated.push_back(i + 1);
    const double tail = (100.0 - analysis.Settings.Level) / 2.0;
    std::string text =
        "Confidence intervals for the eigenvalues were computed by the bootstrap: " +
        WithThousands(extras.BootstrapResamples) +
        " resamples of the N = " + WithThousands(static_cast<std::size_t>(analysis.Subjects)) +
        " rows (seed " + std::to_string(extras.BootstrapSeed) +
        "), the eigenvalues of each resample's correlation matrix, and the " +
        FormatShortest(tail) + "th and " + FormatShortest(100.0 - tail) +
        "th percentiles of each eigenvalue's resampled values as its " +
        FormatShortest(analysis.Settings.Level) +
        "% interval (Efron & Tibshirani, 1993). The bootstrap is inconsistent for equal "
        "eigenvalues and unreliable for nearly equal ones in finite samples (Beran & Srivastava, "
        "1985; Hall, Lee, Park, & Paul, 2009), so, by a screen of this analysis's own, it was "
        "used only for " +
        std::string(analysis.Factors ? "factors" : "components") +
        " whose percentile intervals at that level did not overlap "
        "those of their neighbours (" +
        (separated.empty() ? std::string("none") : ComponentList(separated, analysis.Factors)) +
        "); the others kept the asymptotic interval \u03bb \u00b1 z\u00b7SE, SE = "
        "\u221a(2\u03bb\u00b2/d) with d = " +
        divisor + " and z = " + ZText(analysis.Z) +
        ", which also assumes distinct eigenvalues, so that neither interval is reliable for "
        "them (after Anderson, 1963).";
    return text;
}

// " The interval rule left components 3 and 4 uncertain.", or nothing.
std::string UncertainText(const RetentionAnalysis& analysis) {
    std::vector<std::size_t> uncertain;
    for (std::size_t i = 0; i < analysis.Components.size(); ++i)
        if (analysis.Components[i].Status == RetentionStatus::Uncertain)
            uncertain.push_back(i + 1);
    if (uncertain.empty())
        return {};
    return " The interval rule left " + ComponentList(uncertain, analysis.Factors) + " uncertain.";
}

} // namespace

namespace {

// " (its 13-factor solution has 2 Heywood cases)" after a fitted criterion's count, or nothing.
std::string HeywoodClause(const ModelCriterion& criterion) {
    const std::string heywood = HeywoodText(criterion);
    if (heywood.empty())
        return {};
    return " (its " + std::to_string(*criterion.Count) + "-factor solution has " + heywood + ")";
}

// A significance level as papers write it: "α = .05".
std::string AlphaText(double alpha) {
    // Two decimals where they say it all (.05, .30), else every digit it needs (.001).
    std::string text;
    if (std::round(alpha * 100.0) == alpha * 100.0) {
        char buffer[32]; // whatever the locale: to_chars writes a full stop
        const auto written =
            std::to_chars(buffer, buffer + sizeof buffer, alpha, std::chars_format::fixed, 2);
        text.assign(buffer, written.ptr);
    } else {
        text = FormatShortest(alpha);
    }
    if (text.rfind("0.", 0) == 0)
        text.erase(0, 1);
    return "\u03b1 = " + text;
}

// "; the median of 3 independent runs" where a criterion ran more than once.
std::string RunsText(const ModelCriterion& criterion) {
    return criterion.RunCounts.size() > 1
               ? "; the median of " + std::to_string(criterion.RunCounts.size()) +
                     " independent runs"
               : std::string();
}

// " (6 to 9 over 3 runs)" where the runs differed, " (in each of the 3 runs)" where they agreed.
std::string RunSpreadText(const ModelCriterion& criterion) {
    if (criterion.RunCounts.size() < 2)
        return {};
    const std::string spread = RunSpread(criterion);
    return spread.empty()
               ? " (in each of the " + std::to_string(criterion.RunCounts.size()) + " runs)"
               : " (" + spread + ")";
}

// The criteria on fitted factor models that ran, with their settings; empty when none ran. They
// count factors whatever the analysis.
std::string ModelCriteriaText(const CriteriaCounts& criteria) {
    const ModelCriteriaSettings& settings = criteria.ModelSettings;
    std::vector<std::string> clauses;
    if (criteria.Nest.Count)
        clauses.push_back("the next eigenvalue sufficiency test (NEST; Achim, 2017; " +
                          WithThousands(settings.NestReplications) +
                          " data sets per step from the fitted maximum likelihood model, " +
                          AlphaText(settings.NestAlpha) + ") retained " +
                          Components(*criteria.Nest.Count, true) + HeywoodClause(criteria.Nest));
    if (criteria.ComparisonData.Count)
        clauses.push_back("comparison data (Ruscio & Roche, 2012; " +
                          WithThousands(settings.ComparisonSamples) +
                          " samples per step from populations of " +
                          WithThousands(settings.ComparisonPopulation) +
                          " cases that keep each variable's distribution, generated by the "
                          "algorithm of Ruscio & Kaczetow, 2008; " +
                          AlphaText(settings.ComparisonAlpha) + RunsText(criteria.ComparisonData) +
                          ") retained " + Components(*criteria.ComparisonData.Count, true) +
                          RunSpreadText(criteria.ComparisonData));
    if (criteria.Hull.Count)
        clauses.push_back("the Hull method (Lorenzo-Seva, Timmerman, & Kiers, 2011; maximum "
                          "likelihood fits of 0 to " +
                          std::to_string(settings.HullMost) +
                          " factors, CFI against the number of parameters) retained " +
                          Components(*criteria.Hull.Count, true) + HeywoodClause(criteria.Hull));
    if (criteria.SequentialTest.Count)
        clauses.push_back("the sequential \u03c7\u00b2 model test of the maximum likelihood fits "
                          "(Auerswald & Moshagen, 2019; " +
                          AlphaText(settings.SequentialAlpha) + ") retained " +
                          Components(*criteria.SequentialTest.Count, true) +
                          HeywoodClause(criteria.SequentialTest));
    // Those asked for that gave no count are said, not dropped; with typed eigenvalues none could
    // run, which the paragraph's opening already makes plain.
    std::string missing;
    for (const CriterionEntry& entry : CriteriaCatalogue()) {
        if (entry.Model == nullptr)
            continue;
        const ModelCriterion& criterion = criteria.*entry.Model;
        if (criterion.Chosen && !criterion.Count && !criterion.Unavailable.empty() &&
            criterion.Unavailable != "needs the data")
            missing += " " + std::string(entry.MethodsName) +
                       (criterion.Unavailable.starts_with("needs ")
                            ? " was not run: it " + criterion.Unavailable + "."
                            : " gave no count: " + criterion.Unavailable + ".");
    }
    if (clauses.empty())
        return missing;
    std::string text = " On fitted factor models";
    if (settings.OnPearsonOfItems)
        text += ", fitted to the items' Pearson correlations because the references of these "
                "criteria assume continuous normal data and over-extract on ordinal correlation "
                "matrices";
    text += ", with seed " + std::to_string(settings.Seed) + ", ";
    for (std::size_t i = 0; i < clauses.size(); ++i)
        text += (i == 0 ? "" : i + 1 == clauses.size() ? ", and " : ", ") + clauses[i];
    return text + "." + missing;
}

} // namespace

std::string MethodsText(const RetentionAnalysis& analysis, std::string_view randomSource,
                        const MethodsExtras& extras) {
    const bool log = analysis.Settings.Method == IntervalMethod::Log;
    const bool lessOne = analysis.Settings.Divisor == DivisorChoice::SubjectsLessOne;
    const std::string divisor = lessOne ? "N \u2212 1" : "N";
    const bool bootstrap = analysis.Settings.Method == IntervalMethod::Bootstrap;
    const std::string noun = analysis.Factors ? "factor" : "component";
    std::string text = extras.Opening.empty() ? "" : extras.Opening + " ";
    if (bootstrap) {
        text += BootstrapText(analysis, extras, divisor);
    } else {
        text += "Confidence intervals for the eigenvalues were computed from their asymptotic "
                "standard errors, SE = \u221a(2\u03bb\u00b2/d) with d = " +
                divisor + " and N = " + WithThousands(static_cast<std::size_t>(analysis.Subjects)) +
                " subjects, as " + FormatShortest(analysis.Settings.Level) + "% intervals ";
        text += log ? "on the log scale, \u03bb\u00b7exp(\u00b1z\u00b7\u221a(2/d))"
                    : "\u03bb \u00b1 z\u00b7SE";
        text += ", with z = " + ZText(analysis.Z) +
                ", an approximation after Anderson's (1963) result for the distinct eigenvalues of "
                "a covariance matrix of normal data.";
    }
    if (analysis.HasRandom) {
        const std::string source =
            randomSource.empty() ? std::string("parallel analysis") : std::string(randomSource);
        text += " Each observed eigenvalue was compared with the random eigenvalue of the same "
                "rank from " +
                source + " (Horn, 1965" +
                std::string(extras.CitesBuja ? "; Buja & Eyuboglu, 1992" : "") +
                (extras.CitesGlorfeld ? "; Glorfeld, 1995" : "") +
                (extras.CitesCrawford ? "; Crawford et al., 2010" : "") +
                "); by this interval rule, a heuristic without an established error rate, a " +
                noun +
                " was counted as retained when the random eigenvalue lay below the whole "
                "interval of the observed one. By this rule " +
                Components(analysis.RetainedByIntervals, analysis.Factors) +
                (analysis.RetainedByIntervals == 1 ? " was" : " were") +
                " retained; parallel analysis alone, which keeps a " + noun +
                " while its eigenvalue exceeds the random one, retained " +
                Components(analysis.RetainedByParallelAnalysis, analysis.Factors) + "." +
                UncertainText(analysis);
    }
    text += " Neighbouring eigenvalues whose intervals overlap were flagged, as their " + noun +
            "s may not be told apart: a stricter variant of the rule of North, Bell, Cahalan, and "
            "Moeng (1982), which compares the spacing of two eigenvalues with one sampling error "
            "\u03bb\u221a(2/N).";
    const CriteriaCounts* criteria = extras.Criteria;
    if (criteria != nullptr) {
        std::vector<std::string> clauses;
        if (criteria->Kaiser)
            clauses.push_back("Kaiser's rule of eigenvalues above 1 (Kaiser, 1960) retained " +
                              Components(*criteria->Kaiser, analysis.Factors));
        if (criteria->EmpiricalKaiser)
            clauses.push_back(
                "the empirical Kaiser criterion (Braeken & van Assen, 2017) retained " +
                Components(*criteria->EmpiricalKaiser, analysis.Factors));
        // The acceleration factor's gate picks where the bend may lie, eigenvalue by eigenvalue;
        // it does not cut the count as the optimal coordinates' gate does.
        if (criteria->OptimalCoordinates)
            clauses.push_back("the optimal coordinates and the acceleration factor (Ra\u00eeche, "
                              "Walls, Magis, Riopel, & Blais, 2013; the first counting only "
                              "eigenvalues at or above the random eigenvalues of parallel "
                              "analysis, the second seeking its bend only after an eigenvalue at "
                              "or above its random one; 1 in their place without them) retained " +
                              Components(*criteria->OptimalCoordinates, analysis.Factors) +
                              " and " + Components(criteria->AccelerationFactor, analysis.Factors));
        else
            clauses.push_back("the acceleration factor (Ra\u00eeche, Walls, Magis, Riopel, & "
                              "Blais, 2013; its bend sought only after an eigenvalue at or above "
                              "its random one of parallel analysis, 1 without them) retained " +
                              Components(criteria->AccelerationFactor, analysis.Factors));
        text += " For comparison, ";
        for (std::size_t i = 0; i < clauses.size(); ++i)
            text += (i == 0 ? "" : i + 1 == clauses.size() ? ", and " : ", ") + clauses[i];
        text += ".";
        if (!criteria->OptimalCoordinates)
            text += " The optimal coordinates were not computed: their line runs to the last of "
                    "the p eigenvalues, and only the first ones were given.";
        if (!criteria->EmpiricalKaiser)
            text += " The empirical Kaiser criterion is defined for the eigenvalues of a full "
                    "correlation matrix and was not applied to the reduced ones.";
        if (criteria->MapSquared && criteria->MapFourth)
            text += " Velicer's minimum average partial test retained " +
                    Components(*criteria->MapSquared, false) +
                    " with squared partial correlations "
                    "(Velicer, 1976) and " +
                    Components(*criteria->MapFourth, false) +
                    " with their fourth powers (Velicer, Eaton, & Fava, 2000).";
        text += ModelCriteriaText(*criteria);
        if (criteria->Recommended)
            text += RecommendationMethodsText(*criteria->Recommended);
    }
    // The references in alphabetical order, each with what cites it.
    std::vector<std::string> references{
        "Anderson, T. W. (1963). Asymptotic theory for principal component analysis. Annals of "
        "Mathematical Statistics, 34, 122\u2013148.",
        "North, G. R., Bell, T. L., Cahalan, R. F., & Moeng, F. J. (1982). Sampling errors in the "
        "estimation of empirical orthogonal functions. Monthly Weather Review, 110, "
        "699\u2013706."};
    const auto cite = [&references](bool cited, const char* reference) {
        if (cited)
            references.emplace_back(reference);
    };
    cite(extras.CitesFullInformation,
         "Arbuckle, J. L. (1996). Full information estimation in the presence of incomplete "
         "data. In G. A. Marcoulides & R. E. Schumacker (Eds.), Advanced structural equation "
         "modeling: Issues and techniques (pp. 243\u2013277). Mahwah, NJ: Lawrence Erlbaum.");
    cite(analysis.HasRandom && extras.CitesBuja,
         "Buja, A., & Eyuboglu, N. (1992). Remarks on parallel analysis. Multivariate Behavioral "
         "Research, 27, 509\u2013540.");
    cite(analysis.HasRandom && extras.CitesCrawford,
         "Crawford, A. V., Green, S. B., Levy, R., Lo, W.-J., Scott, L., Svetina, D., & Thompson, "
         "M. S. (2010). Evaluation of parallel analysis methods for determining the number of "
         "factors. Educational and Psychological Measurement, 70, 885\u2013901.");
    cite(bootstrap, "Beran, R., & Srivastava, M. S. (1985). Bootstrap tests and confidence "
                    "regions for functions of a covariance matrix. Annals of Statistics, 13, "
                    "95\u2013115.");
    cite(extras.CitesFullInformation,
         "Dempster, A. P., Laird, N. M., & Rubin, D. B. (1977). Maximum likelihood from "
         "incomplete data via the EM algorithm. Journal of the Royal Statistical Society, Series "
         "B, 39, 1\u201338.");
    cite(bootstrap, "Efron, B., & Tibshirani, R. J. (1993). An introduction to the bootstrap. New "
                    "York: Chapman & Hall.");
    cite(extras.CitesFullInformation,
         "Enders, C. K. (2010). Applied missing data analysis. New York: Guilford Press.");
    cite(
        analysis.HasRandom && extras.CitesGarrido,
        "Garrido, L. E., Abad, F. J., & Ponsoda, V. (2013). A new look at Horn's parallel analysis "
        "with ordinal variables. Psychological Methods, 18, 454\u2013474.");
    cite(analysis.HasRandom && extras.CitesGlorfeld,
         "Glorfeld, L. W. (1995). An improvement on Horn's parallel analysis methodology for "
         "selecting the correct number of factors to retain. Educational and Psychological "
         "Measurement, 55, 377\u2013393.");
    cite(bootstrap, "Hall, P., Lee, Y. K., Park, B. U., & Paul, D. (2009). Tie-respecting "
                    "bootstrap methods for estimating distributions of sets and functions of "
                    "eigenvalues. Bernoulli, 15, 380\u2013401.");
    cite(extras.CitesOlsson, "Olsson, U. (1979). Maximum likelihood estimation of the polychoric "
                             "correlation coefficient. Psychometrika, 44, 443\u2013460.");
    cite(extras.CitesWothke, "Wothke, W. (1993). Nonpositive definite matrices in structural "
                             "modeling. In K. A. Bollen & J. S. Long (Eds.), Testing structural "
                             "equation models (pp. 256\u2013293). Newbury Park, CA: Sage.");
    // Each criterion's references where it gave a count; parallel analysis's also where the
    // recommendation rests on it.
    for (const CriterionEntry& entry : CriteriaCatalogue()) {
        const bool cited =
            entry.Id == "parallel_analysis"
                ? analysis.HasRandom || (criteria != nullptr && criteria->Recommended)
                : criteria != nullptr && entry.Count(analysis, *criteria).has_value();
        for (const std::string_view reference : entry.Citations)
            if (cited &&
                std::find(references.begin(), references.end(), reference) == references.end())
                references.emplace_back(reference);
    }
    if (criteria != nullptr && criteria->Recommended)
        for (std::string& reference : RecommendationReferences(*criteria->Recommended))
            references.push_back(std::move(reference));
    std::sort(references.begin(), references.end());
    text += "\n\nReferences";
    for (const std::string& reference : references)
        text += "\n" + reference;
    return text + "\n";
}

} // namespace tarvodex::engine
