// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: its settings and controls, the eigenvalue key filter, the field limits and the
// Calculate command through the real window.
#include "engine/calculate.h"
#include "support/gui_test_main.h"
#include "support/recording_prompts.h"
#include "support/window_helpers.h"
#include "windows/canvas.h"
#include "windows/filtered_text_area.h"

#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>

using namespace tarvodex;
using tarvodex::testing::RecordingPrompts;

class ControlWindowTest : public QObject {
    Q_OBJECT

    RecordingPrompts prompts;
    windows::ControlWnd* window = nullptr;

    void SetFields(const QString& subjects, const QString& eigenvalues, const QString& label) {
        window->NVarsFld->setText(subjects);
        window->EigenFld->setPlainText(eigenvalues);
        window->LabelFld->setText(label);
    }

private slots:
    void initTestCase() {
        window = testing::ActiveMainWindow();
        QVERIFY(window != nullptr);
    }

    void init() {
        prompts.Reset();
        SetFields({}, {}, {});
    }

    void windowSettings() {
        QCOMPARE(window->windowTitle(), QStringLiteral("Tarvodex"));
        QCOMPARE(window->centralWidget()->size(), QSize(500, 550));
        QCOMPARE(window->minimumSize(), window->maximumSize());
        const Qt::WindowFlags flags = window->windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowFullscreenButtonHint));
        QCOMPARE(window->centralWidget()->palette().color(QPalette::Window), QColor(Qt::white));
        QVERIFY(window->menuBar()->isVisible());
    }

    void controls_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QString>("accessibleName");
        QTest::newRow("NVarsFld") << "NVarsFld" << QRect(143, 153, 65, 20) << "" << false
                                  << "Number of subjects";
        QTest::newRow("ClearBtn") << "ClearBtn" << QRect(210, 503, 80, 30) << "Clear" << false
                                  << "Clear";
        QTest::newRow("CalculateBtn")
            << "CalculateBtn" << QRect(20, 503, 80, 30) << "Calculate" << false << "Calculate";
        QTest::newRow("StaticText3")
            << "StaticText3" << QRect(20, 191, 120, 20) << "Eigenvalues" << false << "Eigenvalues";
        QTest::newRow("StaticText9")
            << "StaticText9" << QRect(233, 69, 206, 20) << "© 2025–2026 Tarvodex authors" << true
            << "© 2025–2026 Tarvodex authors";
        QTest::newRow("StaticText1") << "StaticText1" << QRect(20, 150, 120, 20)
                                     << "Number of subjects:" << true << "Number of subjects:";
        QTest::newRow("PrintBtn") << "PrintBtn" << QRect(400, 503, 80, 30) << "Print" << false
                                  << "Print";
        QTest::newRow("Canvas1") << "Canvas1" << QRect(445, 188, 35, 20) << "" << false
                                 << "Description";
        QTest::newRow("EigenFld") << "EigenFld" << QRect(20, 210, 460, 280) << "" << false
                                  << "Eigenvalues";
        QTest::newRow("StaticText2")
            << "StaticText2" << QRect(233, 150, 40, 20) << "Label:" << true << "Label:";
        QTest::newRow("LabelFld") << "LabelFld" << QRect(273, 149, 207, 20) << "" << false
                                  << "Label";
        QTest::newRow("ImageWell1")
            << "ImageWell1" << QRect(20, 10, 170, 73) << "" << false << "About Tarvodex";
        QTest::newRow("Canvas2") << "Canvas2" << QRect(233, 14, 206, 59) << "" << false
                                 << "Tarvodex";
    }

    void controls() {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        QFETCH(bool, bold);
        QFETCH(QString, accessibleName);
        auto* control = window->centralWidget()->findChild<QWidget*>(name);
        QVERIFY(control != nullptr);
        QCOMPARE(control->geometry(), geometry);
        QCOMPARE(control->font().bold(), bold);
        QCOMPARE(control->accessibleName(), accessibleName);
        QVERIFY(control->isVisibleTo(window) && control->isEnabled());
        if (auto* label = qobject_cast<QLabel*>(control))
            QCOMPARE(label->text(), text);
        else if (auto* button = qobject_cast<QPushButton*>(control))
            QCOMPARE(button->text(), text);
    }

    void fontsAndColours() {
        QCOMPARE(window->EigenFld->font().family(), QStringLiteral("Courier"));
        QVERIFY(QFontInfo(window->EigenFld->font()).fixedPitch());
        QCOMPARE(window->EigenFld->font().pixelSize(), 12);
        QCOMPARE(window->StaticText3->font().pixelSize(), 14);
        QCOMPARE(window->StaticText9->palette().color(QPalette::WindowText), QColor(204, 204, 204));
        QVERIFY(!window->Canvas1->Backdrop().isNull());
        QCOMPARE(window->Canvas1->focusPolicy(), Qt::NoFocus);
        QCOMPARE(window->Canvas2->focusPolicy(), Qt::NoFocus);
    }

    void tabOrderStartsInSubjects() {
        QCOMPARE(QApplication::focusWidget(), window->NVarsFld);
        const QList<QWidget*> expected = {window->LabelFld,     window->EigenFld, window->ClearBtn,
                                          window->CalculateBtn, window->PrintBtn, window->NVarsFld};
        for (QWidget* next : expected) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
        QCOMPARE(window->EigenFld->toPlainText(), QString()); // Tab is never typed
    }

    void admittedKeysAreApplied() {
        window->EigenFld->setFocus();
        QTest::keyClicks(window->EigenFld, QStringLiteral("-0.5"));
        QTest::keyClick(window->EigenFld, Qt::Key_Return);
        QTest::keyClicks(window->EigenFld, QStringLiteral("12"));
        QCOMPARE(window->EigenFld->toPlainText(), QStringLiteral("-0.5\n12"));
        QTest::keyClick(window->EigenFld, Qt::Key_Backspace);
        QTest::keyClick(window->EigenFld, Qt::Key_Home);
        QTest::keyClick(window->EigenFld, Qt::Key_Delete);
        QCOMPARE(window->EigenFld->toPlainText(), QStringLiteral("-0.5\n"));
        QCOMPARE(prompts.beeps, 0);
    }

    void refusedKeysBeepAndChangeNothing_data() {
        QTest::addColumn<QString>("key");
        for (const char* key : {"a", "e", "E", " ", ",", "+", "\x01"})
            QTest::newRow(key[0] == 1 ? "control code" : key) << QString::fromLatin1(key);
    }

    void refusedKeysBeepAndChangeNothing() {
        QFETCH(QString, key);
        window->EigenFld->setPlainText(QStringLiteral("1.5"));
        window->EigenFld->setFocus();
        QTextCursor cursor = window->EigenFld->textCursor();
        cursor.setPosition(1);
        window->EigenFld->setTextCursor(cursor);
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, key);
        QApplication::sendEvent(window->EigenFld, &press);
        QCOMPARE(window->EigenFld->toPlainText(), QStringLiteral("1.5"));
        QCOMPARE(window->EigenFld->textCursor().position(), 1);
        QCOMPARE(prompts.beeps, 1);
    }

    void pasteIsNotFiltered_data() {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("text");
        QTest::newRow("refused keys") << "abc 2,5\n"
                                      << "abc 2,5\n";
        // Every line-ending convention makes one line break, as the text had.
        QTest::newRow("line endings") << "1\r\n2\r3\n"
                                      << "1\n2\n3\n";
        QTest::newRow("rich text source") << "<b>1.5</b>\n"
                                          << "<b>1.5</b>\n";
    }

    void pasteIsNotFiltered() {
        QFETCH(QString, pasted);
        QFETCH(QString, text);
        window->EigenFld->clear();
        QGuiApplication::clipboard()->setText(pasted);
        window->EigenFld->setFocus();
        QTest::keyClick(window->EigenFld, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(window->EigenFld->toPlainText(), text);
        QCOMPARE(prompts.beeps, 0);
        window->EditUndo()->trigger();
        QCOMPARE(window->EigenFld->toPlainText(), QString());
    }

    void subjectFieldTakesSixDigitsOnly() {
        window->NVarsFld->setFocus();
        QTest::keyClicks(window->NVarsFld, QStringLiteral("12a3.4567"));
        QCOMPARE(window->NVarsFld->text(), QStringLiteral("123456"));
    }

    void labelFieldTakes49Characters() {
        window->LabelFld->setFocus();
        QTest::keyClicks(window->LabelFld, QString(30, u'a') + QString(30, u' '));
        QCOMPARE(window->LabelFld->text(), QString(30, u'a') + QString(19, u' '));
    }

    void calculateRefusesBadInput_data() {
        QTest::addColumn<QString>("subjects");
        QTest::addColumn<QString>("eigenvalues");
        QTest::addColumn<QString>("message");
        const QString entry = QStringLiteral("Please check the accuracy of Eigenvalue # %1. %2");
        QTest::newRow("three subjects") << "3"
                                        << "1\n"
                                        << "Subjects must > 3";
        QTest::newRow("no subjects") << ""
                                     << ""
                                     << "Subjects must > 3";
        QTest::newRow("no eigenvalues") << "301"
                                        << ""
                                        << "No Eigenvalues";
        QTest::newRow("only a Return") << "301"
                                       << "\n"
                                       << entry.arg(1).arg("Remove nonprinting characters.");
        QTest::newRow("blank line") << "301"
                                    << "1.5\n\n0.5\n"
                                    << entry.arg(2).arg("Remove nonprinting characters.");
        QTest::newRow("tab before Return") << "301"
                                           << "1.5\t\n"
                                           << entry.arg(2).arg("Remove nonprinting characters.");
        QTest::newRow("letters") << "301"
                                 << "1.5\nabc\n"
                                 << entry.arg(2).arg("It cannot be ≤ 0.");
        QTest::newRow("zero in the middle") << "301"
                                            << "1.5\n2\n0\n\n"
                                            << entry.arg(3).arg("It cannot be ≤ 0.");
        QTest::newRow("too large") << "301" << QString(200, u'9') + "\n"
                                   << entry.arg(1).arg("It is too large.");
    }

    void calculateRefusesBadInput() {
        QFETCH(QString, subjects);
        QFETCH(QString, eigenvalues);
        QFETCH(QString, message);
        SetFields(subjects, eigenvalues, QStringLiteral("Study"));
        QTest::mouseClick(window->CalculateBtn, Qt::LeftButton);
        QCOMPARE(prompts.messages, QStringList{message});
        QCOMPARE(window->NVarsFld->text(), subjects);
        QCOMPARE(window->EigenFld->toPlainText(), eigenvalues);
        QCOMPARE(window->LabelFld->text(), QStringLiteral("Study"));
    }

    void calculateReplacesTheListWithTheReport() {
        const QString typed = QStringLiteral("2.945\n1.778\n1.396\n0.717\n0.629\n0.535\n0.478\n"
                                             "0.289\n0.251\n");
        SetFields(QStringLiteral("301"), typed, QStringLiteral("Worked example"));
        QTest::mouseClick(window->CalculateBtn, Qt::LeftButton);
        QVERIFY2(prompts.messages.isEmpty(), qPrintable(prompts.messages.join('|')));

        const QStringList lines = window->EigenFld->toPlainText().split(u'\n');
        QCOMPARE(lines.size(), 18); // 17 lines, each ending in a line break
        QCOMPARE(lines[0], QStringLiteral("Tarvodex © 2025–2026 Tarvodex authors"));
        QCOMPARE(lines[2], QStringLiteral("Worked example"));
        QCOMPARE(lines[6], QStringLiteral("+2.9450      +0.2401      2.4745 – 3.4155"));
        QCOMPARE(lines[14], QStringLiteral("+0.2510      +0.0205      0.2109 – 0.2911"));
        const QString today =
            QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
        QVERIFY2(lines[16].startsWith(QStringLiteral("Date: ") + today + QStringLiteral("  ")),
                 qPrintable(lines[16]));
        QCOMPARE(lines[17], QString());
        QCOMPARE(window->NVarsFld->text(), QStringLiteral("301"));
        QCOMPARE(window->LabelFld->text(), QStringLiteral("Worked example"));

        // Pressing Calculate on the report refuses it and leaves it in place.
        const QString report = window->EigenFld->toPlainText();
        QTest::mouseClick(window->CalculateBtn, Qt::LeftButton);
        QCOMPARE(prompts.messages,
                 QStringList{"Please check the accuracy of Eigenvalue # 1. It cannot be ≤ 0."});
        QCOMPARE(window->EigenFld->toPlainText(), report);

        // The typed eigenvalues are one Undo away.
        window->EigenFld->undo();
        QCOMPARE(window->EigenFld->toPlainText(), typed);
    }

    void clearEmptiesEveryFieldAndFocusesTheSubjects_data() {
        QTest::addColumn<bool>("afterCalculate");
        QTest::newRow("after a report") << true;
        QTest::newRow("fields already empty") << false;
    }

    void clearEmptiesEveryFieldAndFocusesTheSubjects() {
        QFETCH(bool, afterCalculate);
        if (afterCalculate) {
            SetFields(QStringLiteral("301"), QStringLiteral("2.945\n"), QStringLiteral("Study"));
            QTest::mouseClick(window->CalculateBtn, Qt::LeftButton);
            QVERIFY(window->EigenFld->toPlainText().startsWith(QStringLiteral("Tarvodex")));
        }
        window->LabelFld->setFocus();
        QTest::mouseClick(window->ClearBtn, Qt::LeftButton);
        QCOMPARE(window->NVarsFld->text(), QString());
        QCOMPARE(window->EigenFld->toPlainText(), QString());
        QCOMPARE(window->LabelFld->text(), QString());
        QCOMPARE(QApplication::focusWidget(), window->NVarsFld);
        QVERIFY(prompts.messages.isEmpty());
    }

    void calculateHandlesALongPastedList() {
        QString list;
        for (int i = 0; i < 100'000; ++i)
            list += QString::number(1 + i % 9) + QStringLiteral(".5\r\n");
        SetFields(QStringLiteral("50"), list, QString());
        QTest::mouseClick(window->CalculateBtn, Qt::LeftButton);
        QVERIFY(prompts.messages.isEmpty());
        QCOMPARE(window->EigenFld->document()->blockCount(), 100'000 + 9);
        QCOMPARE(window->EigenFld->document()->findBlockByNumber(6).text(),
                 QStringLiteral("+1.5000      +0.3000      0.9120 – 2.0880"));
    }
};

TARVODEX_GUI_TEST_MAIN(ControlWindowTest)
#include "control_window_test.moc"
