// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/text_printing.h"

#include "windows/prompts.h"

#include <memory>
#include <vector>

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QPainter>
#include <QPrinter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

namespace tarvodex::windows {

namespace {

// The window fonts are sized in screen pixels; on paper the same numbers are points.
QFont InPoints(QFont font) {
    if (font.pixelSize() > 0)
        font.setPointSizeF(font.pixelSize());
    return font;
}

std::unique_ptr<QTextDocument> PrintableCopy(const QTextDocument& text, QPrinter& printer) {
    std::unique_ptr<QTextDocument> copy(text.clone());
    copy->setDefaultFont(InPoints(text.defaultFont()));
    for (QTextBlock block = copy->begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextCharFormat format = fragment.fragment().charFormat();
            if (!format.hasProperty(QTextFormat::FontPixelSize))
                continue;
            QTextCursor cursor(copy.get());
            cursor.setPosition(fragment.fragment().position());
            cursor.setPosition(fragment.fragment().position() + fragment.fragment().length(),
                               QTextCursor::KeepAnchor);
            QTextCharFormat points;
            points.setFont(InPoints(format.font()), QTextCharFormat::FontPropertiesSpecifiedOnly);
            points.clearProperty(QTextFormat::FontPixelSize);
            points.setFontPointSize(format.font().pixelSize());
            cursor.mergeCharFormat(points);
        }
    }
    copy->documentLayout()->setPaintDevice(&printer);
    copy->setDocumentMargin(0);
    copy->setTextWidth(kPrintWrapWidthPoints * printer.resolution() / 72.0);
    return copy;
}

// The top of each page's block: whole lines are gathered until the next would pass the block
// height, and that line starts the next page.
std::vector<qreal> PageTops(const QTextDocument& document, qreal blockHeight) {
    std::vector<qreal> tops;
    const QAbstractTextDocumentLayout* layout = document.documentLayout();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const qreal blockTop = layout->blockBoundingRect(block).top();
        const QTextLayout* lines = block.layout();
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            const qreal top = blockTop + line.y();
            if (tops.empty() || top + line.height() - tops.back() > blockHeight)
                tops.push_back(top);
        }
    }
    if (tops.empty())
        tops.push_back(0);
    return tops;
}

QString FailureReason(const QPrinter& printer) {
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        return QStringLiteral("The file “%1” could not be written.")
            .arg(QDir::toNativeSeparators(printer.outputFileName()));
    if (printer.printerState() == QPrinter::Error)
        return QStringLiteral("The printer reported an error.");
    return {};
}

PrintOutcome Failure(const QPrinter& printer) {
    return {0, true, FailureReason(printer)};
}

} // namespace

PrintOutcome PrintTextDocument(const QTextDocument& text, QPrinter& printer) {
    const std::unique_ptr<QTextDocument> document = PrintableCopy(text, printer);
    const qreal unitsPerPoint = printer.resolution() / 72.0;
    const qreal width = kPrintWrapWidthPoints * unitsPerPoint;
    std::vector<qreal> tops = PageTops(*document, kPrintBlockHeightPoints * unitsPerPoint);
    const qreal documentHeight = document->documentLayout()->documentSize().height();

    QPainter painter;
    if (!painter.begin(&printer))
        return Failure(printer);
    for (std::size_t page = 0; page < tops.size(); ++page) {
        if (page > 0 && !printer.newPage()) {
            painter.end();
            return Failure(printer);
        }
        const qreal bottom = page + 1 < tops.size() ? tops[page + 1] : documentHeight;
        const QRectF block(0, tops[page], width, bottom - tops[page]);
        painter.save();
        painter.translate(0, -tops[page]);
        painter.setClipRect(block);
        // Lines are drawn when they touch the given area; keeping it clear of the neighbouring
        // pages' lines draws each line on one page only.
        document->drawContents(&painter, block.adjusted(0, 0.5, 0, -0.5));
        painter.restore();
    }
    if (!painter.end())
        return Failure(printer);
    return {static_cast<int>(tops.size()), false, {}};
}

void PrintThroughDialog(const QTextDocument& text, const QString& failureMessage) {
    QPrinter printer(QPrinter::HighResolution);
    if (!Prompts().ChoosePrinter(printer))
        return;
    const PrintOutcome outcome = PrintTextDocument(text, printer);
    if (outcome.Failed)
        Prompts().ShowMessage(outcome.Reason.isEmpty() ? failureMessage
                                                       : failureMessage + u' ' + outcome.Reason);
}

} // namespace tarvodex::windows
