// SPDX-License-Identifier: GPL-3.0-or-later
// The Factor Solution window's results: the summary, the loadings and factor correlations, the
// reliability of the scales, and the window's size to show them.
#include "analysis/reliability_text.h"
#include "engine/counted.h"
#include "windows/qt_text.h"
#include "windows/solution_wnd.h"
#include "windows/status_controls.h"

#include <algorithm>
#include <cmath>

#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QStyle>
#include <QTableWidget>

namespace tarvodex::windows {

namespace {

// Turns the stored factor solution into the window's summary, two tables and reliability text,
// then grows the window to fit them. ShowReport reads report_, fills the controls from it, enables
// the exports and calls FitToContent last, since the fit measures what was just filled in.
// ShowEmpty drops report_, empties the tables and disables the exports. FitToContent and
// resizeEvent share fittedSize_ and sizedByUser_: the first records the size it is about to apply,
// and the second takes a different size as the user's choice, after which fitting leaves the
// window's size alone.
QTableWidgetItem* Cell(const QString& text, bool number) {
    auto* item = new QTableWidgetItem(text);
    if (number)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

QString Decimals(double value, int decimals) {
    return ToQString(analysis::FixedDecimals(value, decimals));
}

QString FactorName(int factor) {
    return ToQString(analysis::FactorName(factor));
}

// The test against one factor more, a line of its own below the fit; nothing where there is none.
QString NextModelText(const analysis::SolutionReport& report) {
    return report.NextModel ? u'\n' + ToQString(analysis::NextModelLine(report)) + u'.' : QString();
}

} // namespace

// Afterwards there is no report, so ShowReport must not run until report_ is filled again.
// QTableWidget::clear() removes items and headers but keeps the dimensions, which is why both
// counts are set to zero as well.
void SolutionWnd::ShowEmpty(const QString& why) {
    report_.reset();
    Announce(SummaryText, why);
    LoadingsTable->clear();
    LoadingsTable->setRowCount(0);
    LoadingsTable->setColumnCount(0);
    CorrelationsTable->clear();
    CorrelationsTable->setRowCount(0);
    CorrelationsTable->setColumnCount(0);
    Announce(ReliabilityText, QString());
    EnableExports(false);
}

void SolutionWnd::EnableExports(bool enabled) {
    for (QPushButton* button :
         {CopyTsvBtn, SaveCsvBtn, CopyPaperBtn, CopyMethodsBtn, CopyLavaanBtn, SaveScoresBtn})
        button->setEnabled(enabled);
}

// report_ must hold a value here, as it is dereferenced unchecked. The references and the
// bootstrap pointer below point into it, so it must not be replaced while this runs.
void SolutionWnd::ShowReport() {
    const analysis::SolutionReport& report = *report_;
    const factor::FactorSolution& solution = report.Solution;
    const int k = solution.Factors;
    // Null when the report has no bootstrap; the intervals, their summary sentences and the bias
    // tips below depend on it.
    const factor::SolutionBootstrap* boot = report.Bootstrap ? &*report.Bootstrap : nullptr;
    QString summary = FactorsSentence() + u' ' + ToQString(analysis::SolutionSentence(report));
    for (const std::string& warning : analysis::SolutionWarnings(report))
        summary += u' ' + ToQString(warning);
    if (boot) {
        summary += u' ' + ToQString(analysis::BootstrapSentence(*boot));
        // Intervals for factor correlations are worth a note only where correlations are
        // estimated: after an oblique rotation with at least two factors.
        if (factor::IsOblique(solution.Rotated.Method) && k > 1) {
            summary += u' ' + ToQString(analysis::FactorCorrelationIntervalNote(false));
            if (const std::string large = analysis::LargeBiasSentence(*boot); !large.empty())
                summary += u' ' + ToQString(large);
        }
    }
    if (report.Ordinal)
        summary += QStringLiteral(" The chi-square, its p, RMSEA, TLI, CFI and BIC assume "
                                  "continuous normal data; on polychoric correlations the "
                                  "chi-square is too large.");
    // Announced once, as a whole: a label set piece by piece would make a screen reader hear
    // several changes.
    Announce(SummaryText, summary + NextModelText(report));

    // Loadings: items sorted by scale, loadings below the cut faint.
    const std::vector<int> scales = analysis::ScaleOfItems(report);
    // Maps a table row to an item index. With order {2, 0, 1}, row 0 shows item 2; names, loadings
    // and scales are all looked up by the item, not by the row.
    const std::vector<int> order = analysis::SortedItems(report);
    QStringList headers{QStringLiteral("Item")};
    for (int f = 0; f < k; ++f)
        headers << FactorName(f);
    headers << QStringLiteral("h\u00b2") << QStringLiteral("u\u00b2")
            << QStringLiteral("Complexity") << QStringLiteral("Scale");
    LoadingsTable->clear();
    // There are k + 5 columns: the item, k factors, then four more. With k = 3 the factors take
    // columns 1 to 3 and the scale column 7. The count is set before the labels because labels go
    // only to columns that exist.
    LoadingsTable->setColumnCount(static_cast<int>(headers.size()));
    LoadingsTable->setHorizontalHeaderLabels(headers);
    LoadingsTable->setRowCount(static_cast<int>(order.size()));
    const QColor faint = palette().color(QPalette::Disabled, QPalette::Text);
    for (int row = 0; row < static_cast<int>(order.size()); ++row) {
        const int i = order[static_cast<std::size_t>(row)];
        LoadingsTable->setItem(row, 0,
                               Cell(ToQString(report.Names[static_cast<std::size_t>(i)]), false));
        for (int f = 0; f < k; ++f) {
            const double loading = solution.Rotated.Pattern(i, f);
            QTableWidgetItem* cell = Cell(
                Decimals(loading, 2) +
                    (boot ? u' ' + ToQString(analysis::IntervalText(boot->LoadingsLower(i, f),
                                                                    boot->LoadingsUpper(i, f), 2))
                          : QString()),
                true);
            // The matrix has no rows when the solution comes without standard errors, and must not
            // be indexed then.
            if (solution.LoadingStandardErrors.rows() > 0)
                cell->setToolTip(QStringLiteral("Robust standard error ") +
                                 Decimals(solution.LoadingStandardErrors(i, f), 3));
            // The unrounded loading is compared, by absolute value: with a cut of 0.30, -0.45
            // keeps its normal colour, while 0.296 turns faint whatever its two decimals show.
            if (std::abs(loading) < report.LoadingCut) {
                cell->setForeground(faint);
                // The colour alone tells a screen reader nothing, so the same fact is given in
                // words.
                cell->setData(Qt::AccessibleDescriptionRole, QStringLiteral("below the cut"));
            }
            LoadingsTable->setItem(row, 1 + f, cell);
        }
        LoadingsTable->setItem(row, k + 1, Cell(Decimals(solution.Communalities(i), 2), true));
        LoadingsTable->setItem(row, k + 2, Cell(Decimals(solution.Uniquenesses(i), 2), true));
        LoadingsTable->setItem(row, k + 3, Cell(Decimals(solution.Complexity(i), 2), true));
        const int scale = scales[static_cast<std::size_t>(i)];
        // A negative scale index means the item belongs to no scale, and its cell stays blank.
        LoadingsTable->setItem(row, k + 4,
                               Cell(scale < 0
                                        ? QString()
                                        : FactorName(scale) + (analysis::IsReverseKeyed(report, i)
                                                                   ? QStringLiteral(" (reversed)")
                                                                   : QString()),
                                    false));
    }

    CorrelationsTable->clear();
    CorrelationsTable->setRowCount(k);
    CorrelationsTable->setColumnCount(k);
    QStringList names;
    for (int f = 0; f < k; ++f)
        names << FactorName(f);
    CorrelationsTable->setHorizontalHeaderLabels(names);
    CorrelationsTable->setVerticalHeaderLabels(names);
    CorrelationsTable->verticalHeader()->setVisible(true);
    for (int i = 0; i < k; ++i)
        for (int j = 0; j < k; ++j) {
            // The diagonal is a factor's correlation with itself, so it gets no interval.
            QTableWidgetItem* cell =
                Cell(Decimals(solution.Rotated.FactorCorrelations(i, j), 2) +
                         (boot && i != j ? u' ' + ToQString(analysis::IntervalText(
                                                      boot->CorrelationsLower(i, j),
                                                      boot->CorrelationsUpper(i, j), 2))
                                         : QString()),
                     true);
            if (boot)
                cell->setToolTip(ToQString(analysis::LargeBiasText(*boot, i, j)));
            CorrelationsTable->setItem(i, j, cell);
        }

    QStringList reliability{ToQString(analysis::ReliabilityHeading(report))};
    // The items' figures (alpha if deleted, corrected item-total r) would push the loadings off
    // the screen: they sit in the tip and in the exports.
    for (const std::string& line : analysis::ReliabilityLines(report, false))
        reliability << ToQString(line);
    QStringList items;
    for (const std::string& line : analysis::ItemReliabilityLines(report))
        items << ToQString(line);
    Announce(ReliabilityText, reliability.join(u'\n'));
    ReliabilityText->setToolTip(items.join(u'\n'));
    ReliabilityText->setAccessibleDescription(items.join(u'\n'));
    EnableExports(true);
    FitToContent();
}

// Sets the correlation table's height in every case, but sizes and moves the window only while its
// size is still the program's own. It needs filled tables and labels, whose sizes it measures.
void SolutionWnd::FitToContent() {
    // The factor correlations show every row; past ten they scroll.
    const auto rowsHeight = [](const QTableWidget* table, int rows) {
        // Header, rows at the default height and both frame edges: a 25-pixel header, 4 rows of 30
        // and a 1-pixel frame give 25 + 120 + 2 = 147.
        return table->horizontalHeader()->sizeHint().height() +
               rows * table->verticalHeader()->defaultSectionSize() + 2 * table->frameWidth();
    };
    // An empty table keeps room for one row; twelve factors get the height of ten.
    CorrelationsTable->setFixedHeight(
        rowsHeight(CorrelationsTable, std::clamp(CorrelationsTable->rowCount(), 1, 10)));
    QScreen* shown = screen();
    if (sizedByUser_ || isMaximized() || isFullScreen() || shown == nullptr)
        return;
    // The loadings' every row and column, within the screen's free area less the frame (guessed
    // before the window is first shown).
    const QRect available = shown->availableGeometry();
    // An outer size equal to the inner one means that no frame is known yet, so the guess is used
    // then too.
    const QSize frame = isVisible() && frameGeometry().size() != size()
                            ? frameGeometry().size() - size()
                            : QSize(8, 32);
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int tableWidth =
        LoadingsTable->horizontalHeader()->length() + scrollBar + 2 * LoadingsTable->frameWidth();
    const int tableHeight = rowsHeight(LoadingsTable, LoadingsTable->rowCount()) + scrollBar;
    QLayout* layout = centralWidget()->layout();
    const QMargins margins = layout->contentsMargins();
    // Grows the window but does not shrink it, except to fit the screen. From 900 wide, a table of
    // 1100 with margins of 9 and 9 asks for 1118, which stands if the screen has that much room.
    const int width =
        std::clamp(std::max({size().width(), tableWidth + margins.left() + margins.right()}),
                   minimumWidth(), available.width() - frame.width());
    // The width comes first because wrapped labels change height with it. The layout's height
    // counts the table at its size hint, which is swapped for the full height: 22 for the menu +
    // 600 - 192 + 500 = 930.
    const int height = std::clamp(
        std::max(size().height(), menuBar()->sizeHint().height() + layout->heightForWidth(width) -
                                      LoadingsTable->sizeHint().height() + tableHeight),
        minimumHeight(), available.height() - frame.height());
    // Stored before resize(), whose event may arrive during the call; with the old value still in
    // place, resizeEvent would take this size for the user's.
    fittedSize_ = QSize(width, height);
    resize(fittedSize_);
    // Wholly on the screen: moved up or left where the larger window would cross its edge.
    const QPoint corner = isVisible() ? frameGeometry().topLeft() : pos();
    // QRect's right() and bottom() are the last pixel inside, hence the + 1. On an area from 0 to
    // 1919, a window 1118 wide with a frame of 8 may start at 794 at most, so one at 1000 moves
    // left to 794.
    const QPoint inside(
        std::clamp(corner.x(), available.left(), available.right() + 1 - width - frame.width()),
        std::clamp(corner.y(), available.top(), available.bottom() + 1 - height - frame.height()));
    if (inside != corner)
        move(inside);
}

// Sizes set before the window is visible, or before the first fit, do not count as the user's.
// Nothing here clears the flag once it is set.
void SolutionWnd::resizeEvent(QResizeEvent* event) {
    // A size the window did not give itself is the user's, and stays.
    if (isVisible() && fittedSize_.isValid() && event->size() != fittedSize_)
        sizedByUser_ = true;
    QMainWindow::resizeEvent(event);
}

} // namespace tarvodex::windows
