// SPDX-License-Identifier: GPL-3.0-or-later
// A multi-line text area whose typed keys pass a key-down filter first. Menu shortcuts are left to
// the menu bar, as the desktop does, so that Edit > Paste and its shortcut still work. Long lines
// wrap anywhere, and pasted text goes in as plain text, so that pasting megabytes stays quick.
#pragma once

#include <functional>

#include <QPlainTextEdit>

namespace tarvodex::windows {

class FilteredTextArea : public QPlainTextEdit {
public:
    explicit FilteredTextArea(QWidget* parent);

    // Receives the key's text; returns true to swallow the key. Keys without text (arrows, page
    // keys, modifiers) are not characters and always reach the field.
    std::function<bool(const QString& key)> KeyDown;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
};

} // namespace tarvodex::windows
