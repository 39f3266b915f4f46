// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/recommended_row.h"

#include "engine/counted.h"
#include "engine/percent_text.h"
#include "windows/qt_text.h"

#include <cmath>

#include <QTableWidgetItem>

namespace tarvodex::windows {

namespace {

// Turns a recommendation into one explanatory text and puts it, with bold type, on the cells of
// the recommended row. RecommendedRowTip() picks among three outcomes in order: outside the
// study's design, no usable probability, or a learned count with its probability.
// MarkRecommendedRow() builds that text once and gives the same one to each cell.
QString Factors(std::size_t count) {
    return ToQString(engine::Counted(count, "factor", "factors"));
}

QString Percent(double share) {
    return ToQString(engine::PercentText(share));
}

} // namespace

QString RecommendedRowTip(const engine::Recommendation& recommended) {
    if (!recommended.OutsideDesign.empty())
        return QStringLiteral("%1, parallel analysis's count, with no probability: these data lie "
                              "outside what the accuracy study drew (%2), and its learned "
                              "combination of the criteria was neither trained nor judged on data "
                              "like them.")
            .arg(Factors(recommended.Count), ToQString(recommended.OutsideDesign));
    // The probability is tested for presence before it is read, and one that is not finite counts
    // as missing, so no meaningless percentage is shown.
    if (recommended.Rule != engine::kLearnedRule || !recommended.Probability ||
        !std::isfinite(*recommended.Probability))
        return {};
    // Left empty when there is no runner-up or its probability is not finite; the sentence below
    // then ends right after the first percentage.
    const QString runnerUp =
        recommended.RunnerUp && std::isfinite(recommended.RunnerUpProbability)
            ? QStringLiteral(" and the runner-up, %1, in %2")
                  .arg(Factors(*recommended.RunnerUp), Percent(recommended.RunnerUpProbability))
            : QString();
    // One arg() call fills the places in a single pass. The inserted texts contain percent signs
    // themselves, and separate calls could take one of those, with a digit after it, for a place
    // to fill.
    return QStringLiteral("%1, the most probable count of %2: in its simulated data sets whose "
                          "criteria looked like these, %1 was right in %3%4. A calibrated share, "
                          "not a guarantee (How to Read This says more).")
        .arg(Factors(recommended.Count), ToQString(engine::kLearnedRule),
             Percent(*recommended.Probability), runnerUp);
}

void MarkRecommendedRow(std::initializer_list<QTableWidgetItem*> cells,
                        const engine::Recommendation& recommended) {
    const QString tip = RecommendedRowTip(recommended);
    for (QTableWidgetItem* cell : cells) {
        // Changes a copy of the cell's own font, so its family and size stay as they were.
        QFont font = cell->font();
        font.setBold(true);
        cell->setFont(font);
        cell->setToolTip(tip);
        cell->setData(Qt::AccessibleDescriptionRole, tip);
    }
}

} // namespace tarvodex::windows
