// SPDX-License-Identifier: GPL-3.0-or-later
// Printing into PDF files: the number of pages, every page's block at the printable area's
// top-left, wrapping at 540 points with nothing lost, and the refusals and cancellation.
#include "support/gui_test_main.h"
#include "support/recording_prompts.h"
#include "support/window_helpers.h"
#include "windows/description_wnd.h"
#include "windows/filtered_text_area.h"

#include <QAction>
#include <QFile>
#include <QPageLayout>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextEdit>

using namespace tarvodex;
using tarvodex::testing::RecordingPrompts;

namespace {

// Page numbers count from 1. The box is in points, measured from the page's top-left corner with y
// growing downwards, so a smaller yMin means higher up the page.
struct Word {
    int page;
    double xMin;
    double yMin;
    double xMax;
    double yMax;
    QString text;
};

// Waits up to 30 seconds for the program to end and returns what it wrote to standard output. A
// program that does not start leaves that output empty, which PageCount reads as 0 pages, so a
// test that compares page counts then fails.
QString Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The ampersand's entity is replaced last. Done first, an escaped ampersand followed by "lt;"
// would turn into an entity itself and then into a less-than sign that the PDF does not hold.
QString Unescaped(QString html) {
    return html.replace(QStringLiteral("&apos;"), QStringLiteral("'"))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

// Every word of the PDF with its page and box, from pdftotext's bounding-box output.
QList<Word> Words(const QString& pdf) {
    const QString html = Run(QStringLiteral("pdftotext"), {"-bbox", pdf, "-"});
    // One pattern matches both page tags and words, so the matches come in document order and a
    // running counter is enough to place a word. A page tag leaves the five captures empty.
    static const QRegularExpression item(QStringLiteral(
        R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    QList<Word> words;
    int page = 0;
    for (auto match = item.globalMatch(html); match.hasNext();) {
        const auto found = match.next();
        // A page tag opens the page that the following words belong to. The counter starts at 0,
        // so the first tag makes it 1.
        if (found.captured(0).startsWith(QStringLiteral("<page")))
            ++page;
        else
            words.append({page, found.captured(1).toDouble(), found.captured(2).toDouble(),
                          found.captured(3).toDouble(), found.captured(4).toDouble(),
                          Unescaped(found.captured(5))});
    }
    return words;
}

// Reads the number from pdfinfo's "Pages:" line. Without such a line the capture is empty and
// toInt gives 0.
int PageCount(const QString& pdf) {
    const QString info = Run(QStringLiteral("pdfinfo"), {pdf});
    static const QRegularExpression pages(QStringLiteral(R"(Pages:\s+(\d+))"));
    return pages.match(info).captured(1).toInt();
}

// The printable area's top-left corner of the default printer settings, in points.
QPointF PrintableTopLeft() {
    // The corner comes from a printer object and not from a fixed number, because the default page
    // layout decides the margins. paintRectPoints gives whole points, so a comparison with
    // pdftotext's decimals needs a tolerance.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    return printer.pageLayout().paintRectPoints().topLeft();
}

} // namespace

class PrintingTest : public QObject {
    Q_OBJECT

    RecordingPrompts prompts;
    // Qt Test runs the slots in the order of their declaration, and cancelPrintsNothing expects no
    // file in this folder, so tests that print into it have to come after that one.
    QTemporaryDir folder;
    windows::ControlWnd* main = nullptr;
    // Numbers the PDFs, so that the file read after a print is the one just written and not one
    // left by an earlier row.
    int printed = 0;

    // Prints `text` from the main window's Print button; returns the PDF's path.
    QString PrintEigenvalueField(const QString& text, int resolution = 1200) {
        // Reset comes before the two settings, so that it cannot undo them, and the counts and
        // messages checked afterwards belong to this print alone.
        prompts.Reset();
        prompts.resolution = resolution;
        prompts.pdfPath = folder.filePath(QStringLiteral("print%1.pdf").arg(++printed));
        main->EigenFld->setPlainText(text);
        main->PrintBtn_Action();
        return prompts.pdfPath;
    }

private slots:
    void initTestCase() {
        QVERIFY(folder.isValid());
        main = testing::ActiveMainWindow();
        QVERIFY(main != nullptr);
    }

    // The refusal comes before the print dialog: one beep, one message, no dialog.
    void emptyFieldIsRefused() {
        prompts.Reset();
        main->EigenFld->clear();
        main->PrintBtn_Action();
        QCOMPARE(prompts.beeps, 1);
        QCOMPARE(prompts.messages, QStringList{"Nothing to print."});
        QCOMPARE(prompts.printDialogs, 0);
    }

    void cancelPrintsNothing() {
        prompts.Reset();
        // An empty path stands for Cancel in the print dialog; the dialog is still opened and
        // counted.
        prompts.pdfPath.clear();
        main->EigenFld->setPlainText(QStringLiteral("2.945\n"));
        main->PrintBtn_Action();
        QCOMPARE(prompts.printDialogs, 1);
        QVERIFY(prompts.messages.isEmpty());
        QCOMPARE(prompts.beeps, 0);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList());
        QCOMPARE(main->EigenFld->toPlainText(), QStringLiteral("2.945\n"));
    }

    // A PDF that cannot be written says so, and the report stays as it was.
    void failedPrintSaysSo() {
        main->EigenFld->setPlainText(QStringLiteral("2.945\n"));
        prompts.Reset();
        // A missing folder makes the write fail for root too, which a folder without write
        // permission would not.
        prompts.pdfPath = QStringLiteral("/nonexistent-folder/report.pdf");
        main->PrintBtn_Action();
        QCOMPARE(prompts.printDialogs, 1);
        QCOMPARE(prompts.messages,
                 QStringList{"The report could not be printed. The file "
                             "\u201c/nonexistent-folder/report.pdf\u201d could not be written."});
        QCOMPARE(main->EigenFld->toPlainText(), QStringLiteral("2.945\n"));
        QVERIFY(!QFile::exists(prompts.pdfPath));
    }

    // Neither text is empty, so unlike the cleared field in emptyFieldIsRefused both are printed.
    void blankTextPrintsOneBlankPage_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("only spaces") << "   ";
        QTest::newRow("only a line break") << "\n";
    }

    void blankTextPrintsOneBlankPage() {
        QFETCH(QString, text);
        const QString pdf = PrintEigenvalueField(text);
        QCOMPARE(prompts.printDialogs, 1);
        QVERIFY(prompts.messages.isEmpty());
        // An absent PDF would give no words either, so the page count is what shows that a page
        // was printed.
        QCOMPARE(PageCount(pdf), 1);
        QVERIFY(Words(pdf).isEmpty());
    }

    void pages_data() {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("resolution");
        QTest::newRow("one line") << 1 << 1200;
        QTest::newRow("100 lines") << 100 << 1200;
        QTest::newRow("333 lines") << 333 << 1200;
        // The checks are in points, so they must hold unchanged at 1200, 300 and 72 dots per inch.
        QTest::newRow("150 lines at 300 dpi") << 150 << 300;
        QTest::newRow("150 lines at 72 dpi") << 150 << 72;
    }

    // Every page but the last is filled with whole lines up to the 720-point block, each block
    // starts at the printable area's top-left corner, and no line is lost or printed twice.
    void pages() {
        QFETCH(int, lines);
        QFETCH(int, resolution);
        QStringList tokens;
        // The tokens hold no spaces, so a line gives one word, and comparing the list of words
        // with the tokens shows a lost, repeated or misplaced line.
        for (int i = 1; i <= lines; ++i)
            tokens << QStringLiteral("L%1").arg(i);
        const QString pdf = PrintEigenvalueField(tokens.join(u'\n') + u'\n', resolution);
        QVERIFY(prompts.messages.isEmpty());

        const QList<Word> words = Words(pdf);
        QStringList printed;
        for (const Word& word : words)
            printed << word.text;
        QCOMPARE(printed, tokens);

        const int pages = PageCount(pdf);
        // How many lines fit is measured on page 1 and not assumed, since it follows from the
        // font's line height.
        const auto perPage = std::count_if(words.begin(), words.end(),
                                           [](const Word& word) { return word.page == 1; });
        QCOMPARE(pages, static_cast<int>((lines + perPage - 1) / perPage));
        // The distance between the tops of the first two lines. A single line has no second word
        // to measure from; its 0 is not used, because the only page is also the last.
        const double lineStep = lines > 1 ? words[1].yMin - words[0].yMin : 0;
        const QPointF corner = PrintableTopLeft();
        for (int page = 1; page <= pages; ++page) {
            QList<Word> onPage;
            std::copy_if(words.begin(), words.end(), std::back_inserter(onPage),
                         [page](const Word& word) { return word.page == page; });
            QVERIFY(onPage.size() <= perPage);
            // The box of a word may begin a little below the top of the block, so up to 6 points
            // are allowed downwards and none upwards.
            QVERIFY2(onPage.first().yMin >= corner.y() && onPage.first().yMin < corner.y() + 6,
                     qPrintable(QString::number(onPage.first().yMin)));
            QVERIFY(std::abs(onPage.first().xMin - corner.x()) < 1);
            QVERIFY(onPage.last().yMax - corner.y() <= 720);
            if (page < pages) // the next line would not have fitted
                QVERIFY(onPage.last().yMax + lineStep - corner.y() > 720);
        }
    }

    void longLinesWrapAt540Points() {
        // 150 characters of 12-point Courier are about 1080 points wide.
        const QString line = QString(150, u'7');
        const QString pdf = PrintEigenvalueField(line + u'\n');
        const QList<Word> words = Words(pdf);
        // A Courier character is 0.6 of its size wide, here 7.2 points, so 75 of them fill 540
        // points and 150 need at least two lines.
        QVERIFY(words.size() >= 2);
        QString joined;
        for (const Word& word : words) {
            joined += word.text;
            QVERIFY(word.xMax - word.xMin <= 540);
        }
        // The pieces put together must give the line again: no digit dropped at a break, printed
        // twice or followed by a hyphen.
        QCOMPARE(joined, line);
        QVERIFY(words[0].yMin < words[1].yMin);
    }

    void fileMenuPrintsTheFrontWindowsText() {
        prompts.Reset();
        prompts.pdfPath = folder.filePath(QStringLiteral("menu.pdf"));
        main->EigenFld->setPlainText(QStringLiteral("2.945\n"));
        QVERIFY(testing::ActiveMainWindow() != nullptr);
        main->Print()->trigger();
        // value(0) gives a Word with empty text when the PDF has no words, so the comparison fails
        // cleanly where an index would be out of range.
        QCOMPARE(Words(prompts.pdfPath).value(0).text, QStringLiteral("2.945"));

        windows::ShowWindow(windows::DescriptionWnd::instance());
        QVERIFY(QTest::qWaitForWindowActive(windows::DescriptionWnd::existing()));
        prompts.pdfPath = folder.filePath(QStringLiteral("help.pdf"));
        windows::DescriptionWnd::existing()->Print()->trigger();
        const QList<Word> words = Words(prompts.pdfPath);
        QStringList printedText;
        for (const Word& word : words)
            printedText << word.text;
        // Splitting at white space and joining with single spaces makes line and page breaks
        // irrelevant. Only the printed side is normalised, so a character in the help text that
        // the normalisation changes, such as an ellipsis that becomes three dots, would make the
        // two differ.
        const QString help = windows::DescriptionWnd::existing()->DescribeFld2->toPlainText();
        // Compatibility normalisation undoes the ligatures that the serif font prints.
        QCOMPARE(
            printedText.join(u' ').normalized(QString::NormalizationForm_KC),
            help.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).join(u' '));
        QVERIFY(PageCount(prompts.pdfPath) >= 2);
        QVERIFY(prompts.messages.isEmpty());
    }
};

TARVODEX_GUI_TEST_MAIN(PrintingTest)
#include "printing_test.moc"
