// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/retention_help_dialog.h"

#include "engine/criteria_catalogue.h"
#include "engine/learned_study_figures.h"
#include "engine/number_format.h"
#include "engine/percent_text.h"
#include "windows/named.h"
#include "windows/qt_text.h"

#include <QDialogButtonBox>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace tarvodex::windows {

namespace {

// How to read the window, in the program's own words, around what the catalogue of criteria
// says of each.
const char* const kStatusHeading = "<h3>Status</h3>";

// After the interval rule's statuses: overlaps, the notes, and the random eigenvalues' heading.
const char* const kBeforeRandom =
    "<p><b>Overlaps next</b> marks neighbouring intervals that overlap, a stricter variant of "
    "North et al.'s rule of thumb (which compares the spacing of two eigenvalues with one "
    "sampling error, \u03bb\u221a(2/N)): such components may not be told apart.</p>"
    "<h3>Note</h3>"
    "<p><b>not separated</b>: the bootstrap interval is unreliable for this component (see "
    "Bootstrap below), so the table and the plot show the asymptotic interval instead.<br>"
    "<b>no interval</b>: the eigenvalue is at or below zero, as the last eigenvalues of a reduced "
    "correlation matrix usually are. It counts among the variables but gets no interval and no "
    "status; the plot draws it as a small dot.</p>"
    "<h3>Random eigenvalues</h3>";

// After parallel analysis: the recommended number, the intervals.
const char* const kBeforeOtherCriteria =
    "<h3>The recommended number</h3>"
    "<p>The number at the top of the summary, first in the Criteria tab, is the most probable "
    "count of the accuracy study's learned combination of the criteria: gradient-boosted trees, "
    "trained on {training sets} simulated data sets of known structure (see the README), read "
    "every criterion's count and features of the data (N, the share of each kind of variable, "
    "the eigenvalues, their ratios and their margins over the random ones) and give each number "
    "of factors a probability. On {held-out sets} held-out data sets, which it had not seen, its "
    "count was right in {learned right}, parallel analysis's in {parallel right}.</p>"
    "<p><b>What the probability means</b>: \u201cright in 86%\u201d says that in the study's "
    "simulated data sets whose criteria looked like these, this count was the true number in "
    "86% of them. The probabilities are calibrated: of the counts given about 86%, about 86% "
    "were right. It is not a guarantee for your data: it holds for data like the study's, and "
    "yours may differ from them in ways the criteria do not show (a structure the study did not "
    "draw, items from several questionnaires). A count with 86% is still wrong in about one "
    "such data set in seven. Point at the Recommended row of the Criteria tab to read this for "
    "your data.</p>"
    "<p><b>The runner-up</b> is the next most probable count, with its probability. Weigh it "
    "where the two are close (45% against 50%, say) or the recommended count has under half of "
    "the probability: then the criteria do not decide between the two counts, so fit both, let "
    "their loadings and what their factors mean decide, and report both counts with the reason "
    "for your choice. Where the runner-up is far behind (10% against 86%), the "
    "recommended count stands on its own. Where the summary adds \u201cUncertain\u201d, it "
    "says why.</p>"
    "<p><b>Data outside the study's design</b>: where the data lie outside what the study drew, "
    "the summary says how (\u201cN of 60, below its smallest, 100\u201d) and the recommended "
    "number is the count of parallel analysis of the full Pearson matrix, with no probability: "
    "the learned combination was neither trained nor judged on data like them, so any figure it "
    "gave would be measured on other data.</p>"
    "<h3>Intervals</h3>"
    "<p>The asymptotic standard error \u221a(2\u03bb\u00b2/N) is approximate: derived for a "
    "covariance matrix's distinct eigenvalues of normal data, it is usually too wide for the "
    "largest eigenvalues of a correlation matrix, can be too narrow for small ones, and does not "
    "see the bias of sample eigenvalues (the largest come out too large, the smallest too small). "
    "For reduced eigenvalues it is not derived at all.</p>"
    "<p><b>Bootstrap</b> (with a data file) resamples the rows and takes each eigenvalue's "
    "percentile interval, which does not assume normal data. The bootstrap is inconsistent for "
    "equal eigenvalues (Beran &amp; Srivastava; Hall et al.) and unreliable for nearly equal ones "
    "in finite samples, so this program uses its own screen: a component whose percentile "
    "interval, at the chosen level, overlaps a neighbour's is marked \u201cnot separated: "
    "bootstrap interval unreliable\u201d and shown with the asymptotic interval, which also "
    "assumes distinct eigenvalues: for such components neither interval is reliable.</p>"
    "<h3>The other criteria</h3>";

// After the criteria on the eigenvalues.
const char* const kBeforeFittedModels =
    "<h3>Criteria on fitted factor models</h3>"
    "<p>With a data file open, four more criteria run once the results are shown (the summary "
    "says \u201cbeing computed\u201d until they are done; Cancel stops them). They fit common "
    "factor models by maximum likelihood, count factors whatever the window analyses, and need "
    "the data: with typed eigenvalues they say so. All use the seed above. With polychoric or "
    "tetrachoric correlations, NEST, Hull and SMT fit the items' Pearson correlations instead: "
    "their references (normal data sets, the \u03c7\u00b2 test) assume continuous normal data, "
    "and on ordinal matrices, which vary far more from sample to sample, they asked for too many "
    "factors in our accuracy study, while on the same items' Pearson correlations they were "
    "about as right as on continuous data.</p>";

// After the criteria on fitted factor models: the Criteria tab, data files, missing values and
// the factor solution.
const char* const kAfterCriteria =
    "<p>The <b>Criteria</b> tab beside the eigenvalues lists every criterion's count in one "
    "table, the recommended number first, with its variant or why it gave none: comparisons of "
    "these methods (Auerswald &amp; Moshagen, 2019) advise reporting several and looking at where "
    "they agree. Beside each count is how often that criterion, run as here, found the true "
    "number in the accuracy study's held-out data sets like yours (the recommendation's), so that "
    "a criterion that disagrees with the recommended number can be weighed by its record: with "
    "binary items and N of 100 or 250, for example, parallel analysis of tetrachoric correlations "
    "was right in 20% of them, of Pearson correlations in 40%.</p>"
    "<h3>The variables of a data file</h3>"
    "<p>The variables dialog of File &gt; Open Data says what the ticked variables are "
    "(rating-scale items, whole numbers with at most 7 values, or continuous scores) and which "
    "of them look like background variables, which describe the subject rather than measure what "
    "the factors are to explain, each with its reason: a different whole number on every row (an "
    "ID, gaps and all); a name, a short label or value labels that say what it is (id, age, sex, "
    "gender, education, school, class, grade, group, country \u2026 in English, German, French, "
    "Spanish, Dutch, Italian and Portuguese, as whole words of the name, so that x1 or "
    "agreeableness1 is no age); or a kind unlike most of the others' (more than 7 values among "
    "items, few whole numbers among continuous scores, categories 1/2 or 1 to 5 where most items "
    "have 1 to 6). Its <b>Leave Out</b> button unticks them, and is offered only while they are "
    "at most half of the variables and two or more remain: it never leaves out the larger part. "
    "These are judgements from names and values, so read the reasons and tick again what belongs "
    "to the analysis. A background variable among the measures counts as one of them: in psych's "
    "bfi, gender and education beside the 25 items made parallel analysis count 6 factors, the "
    "items alone 5.</p>"
    "<h3>Missing values</h3>"
    "<p>The variables dialog's <b>Missing values</b> list says how rows with missing values are "
    "used. <b>Listwise</b> keeps only complete rows: right when few rows have gaps, and the only "
    "choice that permutes, bootstraps and runs comparison data; but each "
    "gap costs its whole row, and unless the values are missing completely at random the "
    "complete rows are not a fair sample of the rest. <b>Pairwise</b> takes each correlation "
    "from the rows its two variables share and N as the fewest of those: it keeps more of the "
    "data, and with polychoric correlations it is how ordinal items with missing values are "
    "analysed, but the correlations come from different rows, so the matrix may not be that of "
    "any data set. <b>Full-information ML</b> keeps every row with a value: the means and "
    "covariances are estimated by maximum likelihood from all the values there are, by the EM "
    "algorithm (Dempster, Laird &amp; Rubin, 1977), which is consistent where values are missing "
    "at random (their absence may depend on the values a row has, not on those it lacks; "
    "Enders, 2010), and the factor solution is fitted to the rows themselves (Arbuckle, 1996), "
    "as lavaan's missing = \"ml\" does. It is the choice for continuous variables, or rating "
    "scales analysed with Pearson correlations, when more than a few rows have gaps. The "
    "criteria run on the EM correlation matrix with N the rows with any value; permutations, "
    "the bootstrap, comparison data and factor scores need whole rows and are not available with "
    "it. For ordinal items with polychoric correlations choose pairwise deletion.</p>"
    "<h3>Factor solution: bootstrap intervals</h3>"
    "<p>Each loading and factor correlation gets a basic bootstrap interval: the resamples' "
    "spread reflected about the estimate, widened where needed to hold it. Oblimin "
    "underestimates factor correlations, the more so the larger they are and the smaller N, and "
    "a resample falls short of its sample by about as much; the reflection corrects that, where "
    "percentile intervals would lie below the population's value. On data of known structure (3 "
    "or 4 factors correlating .3 to .7, loadings .4 to .8) the factor correlations' intervals "
    "held the population's value in 88 to 93% of data sets at N = 300 and 92 to 95% at "
    "N = 1,000, the loadings' in 92 to 96%: short of 95% where N is small. <b>large bias "
    "correction</b> beside a factor correlation's interval means most resamples lay on one side "
    "of the estimate (|z0| above 1): the bias the interval corrects is as large as the "
    "estimate's spread, and the interval reaches well beyond the estimate on the other side.</p>";

// Each catalogued criterion's paragraphs that belong in `section`, in the catalogue's order.
QString SectionHelp(engine::HelpSection section) {
    QString text;
    for (const engine::CriterionEntry& entry : engine::CriteriaCatalogue())
        if (entry.Help == section)
            text += QString::fromUtf8(entry.HelpText.data(),
                                      static_cast<qsizetype>(entry.HelpText.size()));
    return text;
}

QString HelpTemplate() {
    return QString::fromUtf8(kStatusHeading) + SectionHelp(engine::HelpSection::Status) +
           QString::fromUtf8(kBeforeRandom) + SectionHelp(engine::HelpSection::RandomEigenvalues) +
           QString::fromUtf8(kBeforeOtherCriteria) +
           SectionHelp(engine::HelpSection::OtherCriteria) +
           QString::fromUtf8(kBeforeFittedModels) + SectionHelp(engine::HelpSection::FittedModels) +
           QString::fromUtf8(kAfterCriteria);
}

} // namespace

QString RetentionHelpHtml() {
    // The study's figures, as its trainer wrote them.
    return HelpTemplate()
        .replace(QStringLiteral("{training sets}"),
                 ToQString(engine::WithThousands(engine::kLearnedTrainingSets)))
        .replace(QStringLiteral("{held-out sets}"),
                 ToQString(engine::WithThousands(engine::kLearnedHeldOutSets)))
        .replace(QStringLiteral("{learned right}"),
                 ToQString(engine::PercentText(engine::kLearnedHeldOutRight)))
        .replace(QStringLiteral("{parallel right}"),
                 ToQString(engine::PercentText(engine::kParallelHeldOutRight)));
}

RetentionHelpDialog::RetentionHelpDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("RetentionHelpDialog"));
    setWindowTitle(QStringLiteral("How to Read This"));
    setAccessibleName(QStringLiteral("How to Read This"));
    Text = Named(new QTextBrowser, "HelpText", QStringLiteral("How to read the retention window"));
    Text->setHtml(RetentionHelpHtml());
    Text->setOpenLinks(false);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Text, 1);
    layout->addWidget(buttons);
    resize(560, 640);
}

} // namespace tarvodex::windows
