// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/recommendation_methods_text.h"

#include "engine/counted.h"
#include "engine/learned_study_figures.h"
#include "engine/number_format.h"
#include "engine/percent_text.h"

#include <cmath>

namespace tarvodex::engine {

namespace {

// Turns one Recommendation into prose for the methods paragraph and into the references that prose
// needs. A non-empty OutsideDesign is tested first and outweighs the rule's name, so such data get
// parallel analysis's wording and no references even if Rule names the learned rule. Otherwise
// Rule chooses between the learned text and the hit-rate text. Both public functions make the same
// choice, so the two references are returned just when the text cites those works; a change to one
// choice has to be made in the other.
bool IsLearned(const Recommendation& recommended) {
    return recommended.Rule == kLearnedRule;
}

std::string Factors(std::size_t count) {
    return Counted(count, "factor", "factors");
}

// How the learned rule was made and how it did on data it had not seen, then what it gave these.
std::string LearnedText(const Recommendation& recommended) {
    // The count comes from `recommended` and the study's figures from constants, but the list of
    // features is plain wording tied to nothing in the code: a change in what the learned rule
    // reads has to be made here by hand.
    std::string text =
        " The recommended number of factors, " + std::to_string(recommended.Count) +
        ", is the most probable count of " + kLearnedRule +
        ", a retention criterion learned from simulated data of known structure as Goretzko and "
        "B\u00fchner (2020) proposed: gradient-boosted trees (Chen & Guestrin, 2016), trained on " +
        WithThousands(kLearnedTrainingSets) +
        " simulated data sets of known factor structure in Tarvodex's accuracy study, give each "
        "number of factors a calibrated probability from the counts of the criteria above and "
        "features of the data (N, the share of each kind of variable, the ten largest eigenvalues, "
        "their ratios and their margins over parallel analysis's random ones). On " +
        WithThousands(kLearnedHeldOutSets) +
        " held-out data sets its most probable count was right in " +
        PercentText(kLearnedHeldOutRight) +
        ", parallel analysis (Horn, 1965) of the full Pearson correlation matrix in " +
        PercentText(kParallelHeldOutRight) + ".";
    // The separator is joined to the caution here, so an empty caution adds nothing and the last
    // return can append it without a test.
    const std::string caution = recommended.Caution.empty() ? "" : "; " + recommended.Caution;
    // Without a finite probability the sentence about it is left out. A caution of "the sample is
    // small" then ends the text with " It is uncertain; the sample is small."
    if (!recommended.Probability || !std::isfinite(*recommended.Probability))
        return text + (caution.empty() ? "" : " It is uncertain" + caution + ".");
    // This sentence is left without its full stop: the runner-up and the caution may still follow,
    // each after a semicolon, and the last return closes it.
    text += " For these data it gave " + Factors(recommended.Count) + " a probability of " +
            PercentText(*recommended.Probability) +
            ", the share of the study's simulated data sets whose criteria looked like these in "
            "which that count was right";
    if (recommended.RunnerUp && std::isfinite(recommended.RunnerUpProbability))
        text += "; the runner-up, " + Factors(*recommended.RunnerUp) + ", had " +
                PercentText(recommended.RunnerUpProbability);
    return text + caution + ".";
}

// Parallel analysis's count, for data the learned rule was neither trained nor judged on.
std::string OutsideDesignText(const Recommendation& recommended) {
    // OutsideDesign is set between brackets in mid-sentence, so it has to be a phrase without a
    // capital or a full stop. The percentile and the number of simulated data sets are fixed words
    // here and in HitRateText, not values read from the recommendation.
    return " The recommended number of factors, " + std::to_string(recommended.Count) +
           ", is the count of parallel analysis (Horn, 1965) of the full Pearson correlation "
           "matrix against the 95th percentile of 1,000 simulated normal data sets, the single "
           "criterion that found the true number of factors most often in Tarvodex's accuracy "
           "study of simulated data of known structure. It comes with no probability: these data "
           "lie outside what the study drew (" +
           recommended.OutsideDesign +
           "), and its learned combination of the criteria was neither trained nor judged on data "
           "like them, so neither that combination's probabilities nor the study's hit rates "
           "apply to them.";
}

// Parallel analysis's count with its held-out hit rate, as the rule before the learned one gave it.
std::string HitRateText(const Recommendation& recommended) {
    // HitRate is a share from 0 to 1, rounded to a whole percent: 0.874 gives lround(87.4) = 87
    // and so "87%". Items has to read on after "with".
    return " The recommended number of factors, " + std::to_string(recommended.Count) +
           ", is the count of parallel analysis (Horn, 1965) of the full Pearson correlation "
           "matrix against the 95th percentile of 1,000 simulated normal data sets, the rule that "
           "found the true number of factors most often in "
           "Tarvodex's accuracy study of simulated data of known structure: on its held-out data "
           "sets with " +
           recommended.Items + " it was right in " +
           std::to_string(std::lround(100.0 * recommended.HitRate)) + "% (" +
           WithThousands(recommended.Sets) + " data sets)" +
           (recommended.Caution.empty() ? "." : "; " + recommended.Caution + ".");
}

} // namespace

std::string RecommendationMethodsText(const Recommendation& recommended) {
    if (!recommended.OutsideDesign.empty())
        return OutsideDesignText(recommended);
    return IsLearned(recommended) ? LearnedText(recommended) : HitRateText(recommended);
}

std::vector<std::string> RecommendationReferences(const Recommendation& recommended) {
    if (!recommended.OutsideDesign.empty() || !IsLearned(recommended))
        return {};
    // These two entries match the names and years written into LearnedText, so they have to change
    // together with it.
    return {"Chen, T., & Guestrin, C. (2016). XGBoost: A scalable tree boosting system. In "
            "Proceedings of the 22nd ACM SIGKDD International Conference on Knowledge Discovery "
            "and Data Mining (pp. 785\u2013794). New York: ACM.",
            "Goretzko, D., & B\u00fchner, M. (2020). One model to rule them all? Using machine "
            "learning algorithms to determine the number of factors in exploratory factor "
            "analysis. Psychological Methods, 25, 776\u2013786."};
}

} // namespace tarvodex::engine
