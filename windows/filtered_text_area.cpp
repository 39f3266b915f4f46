// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/filtered_text_area.h"

#include "windows/menu.h"

#include <QAction>
#include <QKeyEvent>
#include <QMimeData>

namespace tarvodex::windows {

namespace {

bool IsMenuShortcut(const QKeyEvent* key) {
    const QKeySequence pressed(key->keyCombination());
    for (const MenuItemId id :
         {MenuItemId::FileQuit, MenuItemId::EditUndo, MenuItemId::EditCut, MenuItemId::EditCopy,
          MenuItemId::EditPaste, MenuItemId::EditSelectAll}) {
        if (Menu::instance()->Item(id)->shortcut() == pressed)
            return true;
    }
    return false;
}

} // namespace

FilteredTextArea::FilteredTextArea(QWidget* parent) : QPlainTextEdit(parent) {
    // Wrapping at word boundaries first looks for a boundary to the end of the paragraph for
    // every wrapped line, which takes minutes for a pasted line of a few megabytes without a
    // blank; wrapping anywhere lays such a line out in one pass. The field holds numbers, whose
    // lines fit its width, so ordinary text wraps as before.
    setWordWrapMode(QTextOption::WrapAnywhere);
}

bool FilteredTextArea::event(QEvent* event) {
    // Not claiming the key lets the menu bar act on its shortcut before the field sees the key.
    if (event->type() == QEvent::ShortcutOverride && IsMenuShortcut(static_cast<QKeyEvent*>(event)))
        return false;
    return QPlainTextEdit::event(event);
}

void FilteredTextArea::insertFromMimeData(const QMimeData* source) {
    // Qt's own paste first builds a whole document fragment from the text and then copies it in
    // block by block, which doubles the time for a long list; the field only takes plain text.
    if (source != nullptr && source->hasText())
        insertPlainText(source->text());
}

void FilteredTextArea::keyPressEvent(QKeyEvent* event) {
    const bool movesFocus = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    if (KeyDown && !movesFocus && !event->text().isEmpty() && KeyDown(event->text())) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

} // namespace tarvodex::windows
