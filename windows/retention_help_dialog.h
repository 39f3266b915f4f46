// SPDX-License-Identifier: GPL-3.0-or-later
// How to Read This: what the retention window's statuses, notes, random eigenvalues, intervals and
// criteria mean, in a window of its own that scrolls, so that it can be read whole beside the
// results.
#pragma once

#include <QDialog>

class QTextBrowser;

namespace tarvodex::windows {

class RetentionHelpDialog : public QDialog {
    Q_OBJECT

public:
    explicit RetentionHelpDialog(QWidget* parent = nullptr);

    QTextBrowser* Text = nullptr;
};

// The text, as HTML.
QString RetentionHelpHtml();

} // namespace tarvodex::windows
