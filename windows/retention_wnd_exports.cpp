// SPDX-License-Identifier: GPL-3.0-or-later
// The retention window's exports: selected rows, the plot saved, copied and printed, the
// methods text, and the help.
#include "plot/plot_export.h"
#include "windows/app_settings.h"
#include "windows/figure_dialog.h"
#include "windows/last_calculation.h"
#include "windows/prompts.h"
#include "windows/qt_text.h"
#include "windows/retention_help_dialog.h"
#include "windows/retention_table_model.h"
#include "windows/retention_wnd.h"
#include "windows/scree_plot_widget.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>

namespace tarvodex::windows {

namespace {

// The Windows build has no SVG writer: there the plot is saved as PNG or PDF.
const QString kPlotFilters =
    plot::kSvgExport
        ? QStringLiteral("PNG image (*.png);;SVG drawing (*.svg);;PDF document (*.pdf)")
        : QStringLiteral("PNG image (*.png);;PDF document (*.pdf)");

} // namespace

QString RetentionWnd::SelectedRowsAsTsv() const {
    QList<int> rows;
    for (const QModelIndex& index : Table->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    // The columns shown, in the table's order.
    QList<int> columns;
    for (int column = 0; column < RetentionTableModel::kColumnCount; ++column)
        if (!Table->isColumnHidden(column))
            columns << column;
    const auto line = [&columns](const auto& cell) {
        QStringList cells;
        for (const int column : columns)
            cells << cell(column);
        return cells.join(u'\t') + u'\n';
    };
    QString text = line([this](int column) {
        return sorted_->headerData(column, Qt::Horizontal, Qt::DisplayRole)
            .toString()
            .replace(u'\n', u' ');
    });
    // A note is copied whole, as its tip says it, not as the cell shortens it.
    for (const int row : rows)
        text += line([this, row](int column) {
            const QModelIndex cell = sorted_->index(row, column);
            const QVariant whole = cell.data(Qt::ToolTipRole);
            return (whole.isValid() ? whole : cell.data(Qt::DisplayRole)).toString();
        });
    return text;
}

void RetentionWnd::CopySelectedRows() {
    QGuiApplication::clipboard()->setText(SelectedRowsAsTsv());
}

bool RetentionWnd::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QMainWindow::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (watched == Table && key->matches(QKeySequence::Copy)) {
        CopySelectedRows();
        return true;
    }
    // An Alt+letter that no shortcut took reaches the field; it must not type the letter.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (watched != Table &&
        (modifiers == Qt::AltModifier || modifiers == (Qt::AltModifier | Qt::ShiftModifier)) &&
        !key->text().isEmpty())
        return true;
    return QMainWindow::eventFilter(watched, event);
}

void RetentionWnd::ShowHelp() {
    if (!Help)
        Help = new RetentionHelpDialog(this);
    Help->show();
    Help->raise();
    Help->activateWindow();
}

void RetentionWnd::ChooseFigureSize() {
    FigureDialog dialog(SavedFigure(), this);
    if (dialog.exec() == QDialog::Accepted)
        SaveFigure(dialog.Figure());
}

void RetentionWnd::SavePlotAs() {
    QSettings settings = AppSettings();
    QString filter = settings.value(QStringLiteral("Retention/saveFilter")).toString();
    QString path = Prompts().ChooseSaveFile(QStringLiteral("Save Plot As"), kPlotFilters, filter);
    if (path.isEmpty())
        return;
    settings.setValue(QStringLiteral("Retention/saveFilter"), filter);
    // The name's ending decides; a name without one gets the chosen type's.
    plot::PlotFormat format = plot::PlotFormat::Png;
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.isEmpty()) {
        format = filter.startsWith(QLatin1String("SVG"))   ? plot::PlotFormat::Svg
                 : filter.startsWith(QLatin1String("PDF")) ? plot::PlotFormat::Pdf
                                                           : plot::PlotFormat::Png;
        path += format == plot::PlotFormat::Svg   ? QStringLiteral(".svg")
                : format == plot::PlotFormat::Pdf ? QStringLiteral(".pdf")
                                                  : QStringLiteral(".png");
    } else if (!plot::PlotFormatForPath(path, format)) {
        const QString types =
            plot::kSvgExport ? QStringLiteral("PNG, SVG or PDF") : QStringLiteral("PNG or PDF");
        const QString endings = plot::kSvgExport ? QStringLiteral(".png, .svg or .pdf")
                                                 : QStringLiteral(".png or .pdf");
        Prompts().ShowMessage(QStringLiteral("Tarvodex saves plots as %1 files: \u201c%2\u201d "
                                             "ends in \u201c.%3\u201d. Give the name the "
                                             "ending %4.")
                                  .arg(types, QFileInfo(path).fileName(), suffix, endings));
        return;
    }
    const QString error = plot::ExportScreePlot(Plot->Data(), SavedFigure(), format, path);
    if (!error.isEmpty())
        Prompts().ShowMessage(error);
}

// The figure at its export size: as a bitmap at the export resolution and as SVG, so that
// programs that take vectors get them.
void RetentionWnd::CopyImage() {
    const plot::PlotFigure figure = SavedFigure();
    auto* mime = new QMimeData;
    mime->setImageData(plot::RenderFigure(Plot->Data(), figure));
    if (plot::kSvgExport)
        mime->setData(QStringLiteral("image/svg+xml"), plot::FigureSvg(Plot->Data(), figure));
    QGuiApplication::clipboard()->setMimeData(mime);
}

void RetentionWnd::PrintPlot() {
    if (!resultsCurrent_)
        return;
    QPrinter printer(QPrinter::HighResolution);
    if (!Prompts().ChoosePrinter(printer))
        return;
    QPainter painter;
    if (!painter.begin(&printer)) {
        Prompts().ShowMessage(QStringLiteral("The plot could not be printed."));
        return;
    }
    // The plot at its on-screen proportions, as wide as the printable area allows.
    const QSizeF logical(Plot->size());
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    const double scale = std::min(page.width() / logical.width(), page.height() / logical.height());
    painter.scale(scale, scale);
    plot::PaintScreePlot(painter, QRectF(QPointF(0, 0), logical), Plot->Data());
    if (!painter.end())
        Prompts().ShowMessage(QStringLiteral("The plot could not be printed."));
}

std::optional<std::size_t> RetentionWnd::RecommendedFactorsFor(const LoadedData& data) const {
    if (!resultsCurrent_ || !result_.Criteria.Recommended || request_.Data != data.Prepared)
        return std::nullopt;
    return result_.Criteria.Recommended->Count;
}

void RetentionWnd::CopyMethodsText() {
    // A pasted list's source in the user's words, as the field says it now.
    analysis::Request request = request_;
    request.GivenSource = ToStdString(SourceFld->text().trimmed());
    QGuiApplication::clipboard()->setText(ToQString(analysis::MethodsParagraph(request, result_)));
}

} // namespace tarvodex::windows
