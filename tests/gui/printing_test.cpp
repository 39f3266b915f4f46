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

struct Word {
    int page;
    double xMin;
    double yMin;
    double xMax;
    double yMax;
    QString text;
};

QString Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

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
    static const QRegularExpression item(QStringLiteral(
        R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    QList<Word> words;
    int page = 0;
    for (auto match = item.globalMatch(html); match.hasNext();) {
        const auto found = match.next();
        if (found.captured(0).startsWith(QStringLiteral("<page")))
            ++page;
        else
            words.append({page, found.captured(1).toDouble(), found.captured(2).toDouble(),
                          found.captured(3).toDouble(), found.captured(4).toDouble(),
                          Unescaped(found.captured(5))});
    }
    return words;
}

int PageCount(const QString& pdf) {
    const QString info = Run(QStringLiteral("pdfinfo"), {pdf});
    static const QRegularExpression pages(QStringLiteral(R"(Pages:\s+(\d+))"));
    return pages.match(info).captured(1).toInt();
}

// The printable area's top-left corner of the default printer settings, in points.
QPointF PrintableTopLeft() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    return printer.pageLayout().paintRectPoints().topLeft();
}

} // namespace

class PrintingTest : public QObject {
    Q_OBJECT

    RecordingPrompts prompts;
    QTemporaryDir folder;
    ControlWnd* main = nullptr;
    int printed = 0;

    // Prints `text` from the main window's Print button; returns the PDF's path.
    QString PrintEigenvalueField(const QString& text, int resolution = 1200) {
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
        prompts.pdfPath.clear();
        main->EigenFld->setPlainText(QStringLiteral("2.945\n"));
        main->PrintBtn_Action();
        QCOMPARE(prompts.printDialogs, 1);
        QVERIFY(prompts.messages.isEmpty());
        QCOMPARE(prompts.beeps, 0);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList());
        QCOMPARE(main->EigenFld->toPlainText(), QStringLiteral("2.945\n"));
    }

    void pages_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("resolution");
        QString hundred, twoHundred;
        for (int i = 1; i <= 200; ++i)
            (i <= 100 ? hundred : twoHundred) += QStringLiteral("line %1\n").arg(i);
        QTest::newRow("one line") << "2.945\n" << 1 << 1200;
        QTest::newRow("only spaces") << "   " << 1 << 1200;
        QTest::newRow("only a line break") << "\n" << 1 << 1200;
        // Courier 12 gives some 50 lines to a 10-inch block.
        QTest::newRow("100 lines") << hundred << 2 << 1200;
        QTest::newRow("200 lines") << hundred + twoHundred << 4 << 1200;
        // Coarser printers round line heights up, so fewer lines fit; 90 lines still need 2 pages.
        const QString ninety = hundred.section(u'\n', 0, 89) + u'\n';
        QTest::newRow("90 lines at 300 dpi") << ninety << 2 << 300;
        QTest::newRow("90 lines at 72 dpi") << ninety << 2 << 72;
    }

    void pages() {
        QFETCH(QString, text);
        QFETCH(int, pages);
        QFETCH(int, resolution);
        const QString pdf = PrintEigenvalueField(text, resolution);
        QCOMPARE(prompts.printDialogs, 1);
        QVERIFY(prompts.messages.isEmpty());
        QCOMPARE(PageCount(pdf), pages);

        // Nothing is lost or doubled, and each page's block starts at the printable area's
        // top-left corner and is at most 720 points high.
        const QList<Word> words = Words(pdf);
        QStringList printedText;
        for (const Word& word : words)
            printedText << word.text;
        QCOMPARE(printedText,
                 text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts));
        const QPointF corner = PrintableTopLeft();
        for (int page = 1; page <= pages && !words.isEmpty(); ++page) {
            double top = 1e9, bottom = 0, left = 1e9;
            for (const Word& word : words) {
                if (word.page != page)
                    continue;
                top = std::min(top, word.yMin);
                bottom = std::max(bottom, word.yMax);
                left = std::min(left, word.xMin);
            }
            QVERIFY2(top >= corner.y() && top < corner.y() + 6, qPrintable(QString::number(top)));
            QVERIFY2(std::abs(left - corner.x()) < 1, qPrintable(QString::number(left)));
            QVERIFY(bottom - corner.y() <= 720);
        }
    }

    void longLinesWrapAt540Points() {
        // 150 characters of 12-point Courier are about 1080 points wide.
        const QString line = QString(150, u'7');
        const QString pdf = PrintEigenvalueField(line + u'\n');
        const QList<Word> words = Words(pdf);
        QVERIFY(words.size() >= 2);
        QString joined;
        for (const Word& word : words) {
            joined += word.text;
            QVERIFY(word.xMax - word.xMin <= 540);
        }
        QCOMPARE(joined, line);
        QVERIFY(words[0].yMin < words[1].yMin);
    }

    void fileMenuPrintsTheFrontWindowsText() {
        prompts.Reset();
        prompts.pdfPath = folder.filePath(QStringLiteral("menu.pdf"));
        main->EigenFld->setPlainText(QStringLiteral("2.945\n"));
        QVERIFY(testing::ActiveMainWindow() != nullptr);
        main->Print()->trigger();
        QCOMPARE(Words(prompts.pdfPath).value(0).text, QStringLiteral("2.945"));

        ShowWindow(DescriptionWnd::instance());
        QVERIFY(QTest::qWaitForWindowActive(DescriptionWnd::existing()));
        prompts.pdfPath = folder.filePath(QStringLiteral("help.pdf"));
        DescriptionWnd::existing()->Print()->trigger();
        const QList<Word> words = Words(prompts.pdfPath);
        QStringList printedText;
        for (const Word& word : words)
            printedText << word.text;
        const QString help = DescriptionWnd::existing()->DescribeFld2->toPlainText();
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
