// SPDX-License-Identifier: GPL-3.0-or-later
// Records messages and beeps instead of showing them, and answers the print dialog with a PDF
// file, so no test ever blocks on a modal dialog.
#pragma once

#include "windows/prompts.h"

#include <QPrinter>
#include <QStringList>

namespace tarvodex::testing {

class RecordingPrompts final : public windows::UserPrompts {
public:
    RecordingPrompts() { windows::SetPrompts(this); }
    ~RecordingPrompts() override { windows::SetPrompts(nullptr); }

    void ShowMessage(const QString& text) override { messages << text; }
    void Beep() override { ++beeps; }
    bool ChoosePrinter(QPrinter& printer) override {
        ++printDialogs;
        if (pdfPath.isEmpty())
            return false; // the user cancels
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdfPath);
        if (resolution > 0)
            printer.setResolution(resolution);
        return true;
    }

    QString ChooseSaveFile(const QString&, const QString&, QString& filter,
                           const QString& suggested) override {
        ++saveDialogs;
        suggestedSavePath = suggested;
        filter = saveFilter;
        return savePath;
    }

    QString ChooseOpenFile(const QString&, const QString&) override {
        ++openDialogs;
        return openPath;
    }

    std::optional<int> AskWholeNumber(const QString&, const QString& label, int minimum,
                                      int maximum, int initial) override {
        numberLabels << label;
        numberRanges << QStringLiteral("%1 to %2").arg(minimum).arg(maximum);
        numberOffered << initial;
        return number;
    }

    void Reset() {
        messages.clear();
        beeps = 0;
        printDialogs = 0;
    }

    QStringList messages;
    int beeps = 0;
    int printDialogs = 0;
    QString pdfPath;    // empty: the print dialog is cancelled
    int resolution = 0; // dots per inch the chosen printer has; 0 keeps the default
    int saveDialogs = 0;
    QString savePath;          // empty: the save dialog is cancelled
    QString saveFilter;        // the file type chosen in it
    QString suggestedSavePath; // where the last save dialog started
    int openDialogs = 0;
    QString openPath;          // empty: the open dialog is cancelled
    QStringList numberLabels;  // what each number prompt asked
    QStringList numberRanges;  // and the range it allowed
    QList<int> numberOffered;  // and the number it started at
    std::optional<int> number; // the answer; none: cancelled
};

} // namespace tarvodex::testing
