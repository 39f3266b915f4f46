// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/edit_commands.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace tarvodex::windows {

namespace {

enum class Command { Undo, Cut, Copy, Paste, SelectAll, Clear, None };

Command CommandOf(MenuItemId item) {
    switch (item) {
    case MenuItemId::EditUndo:
        return Command::Undo;
    case MenuItemId::EditCut:
        return Command::Cut;
    case MenuItemId::EditCopy:
        return Command::Copy;
    case MenuItemId::EditPaste:
        return Command::Paste;
    case MenuItemId::EditSelectAll:
        return Command::SelectAll;
    case MenuItemId::EditClear:
        return Command::Clear;
    default:
        return Command::None;
    }
}

// What the commands need of a text field, whichever kind of Qt editor it is.
struct FieldState {
    bool readOnly = true;
    bool hasSelection = false;
    bool undoAvailable = false;
    bool hasText = false;
};

template <typename Editor> FieldState DocumentEditorState(const Editor* editor) {
    return {editor->isReadOnly(), editor->textCursor().hasSelection(),
            editor->document()->isUndoAvailable() && !editor->isReadOnly(),
            !editor->document()->isEmpty()};
}

bool FocusedFieldState(FieldState& state) {
    QWidget* focused = QApplication::focusWidget();
    if (const auto* line = qobject_cast<const QLineEdit*>(focused)) {
        state = {line->isReadOnly(),
                 line->hasSelectedText() && line->echoMode() == QLineEdit::Normal,
                 line->isUndoAvailable(), !line->text().isEmpty()};
        return true;
    }
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(focused)) {
        state = DocumentEditorState(plain);
        return true;
    }
    if (const auto* rich = qobject_cast<const QTextEdit*>(focused)) {
        state = DocumentEditorState(rich);
        return true;
    }
    return false;
}

void DeleteSelection(QLineEdit* line) {
    line->del();
}

template <typename DocumentEditor> void DeleteSelection(DocumentEditor* editor) {
    if (!editor->isReadOnly())
        editor->textCursor().removeSelectedText();
}

template <typename Editor> void RunOn(Editor* editor, Command command) {
    switch (command) {
    case Command::Undo:
        editor->undo();
        break;
    case Command::Cut:
        editor->cut();
        break;
    case Command::Copy:
        editor->copy();
        break;
    case Command::Paste:
        editor->paste();
        break;
    case Command::SelectAll:
        editor->selectAll();
        break;
    case Command::Clear:
        DeleteSelection(editor);
        break;
    case Command::None:
        break;
    }
}

// A table selects all its rows, or has its window copy them as that window writes them (its
// CopySelectedRows slot).
void RunOnView(QAbstractItemView* view, Command command) {
    if (command == Command::SelectAll)
        view->selectAll();
    else if (command == Command::Copy)
        QMetaObject::invokeMethod(view->window(), "CopySelectedRows");
}

} // namespace

bool IsEditCommand(MenuItemId item) {
    return CommandOf(item) != Command::None;
}

bool IsEditCommandAvailable(MenuItemId item, bool clipboardHasText) {
    // A focused table offers Copy of its selected rows and Select All.
    if (const auto* view = qobject_cast<const QAbstractItemView*>(QApplication::focusWidget())) {
        if (CommandOf(item) == Command::Copy)
            return view->selectionModel() != nullptr && view->selectionModel()->hasSelection();
        if (CommandOf(item) == Command::SelectAll)
            return view->model() != nullptr && view->model()->rowCount() > 0;
        return false;
    }
    FieldState state;
    if (!FocusedFieldState(state))
        return false;
    switch (CommandOf(item)) {
    case Command::Undo:
        return state.undoAvailable;
    case Command::SelectAll:
        return state.hasText;
    case Command::Copy:
        return state.hasSelection;
    case Command::Cut:
    case Command::Clear:
        return state.hasSelection && !state.readOnly;
    case Command::Paste:
        return clipboardHasText && !state.readOnly;
    case Command::None:
        break;
    }
    return false;
}

void RunEditCommand(MenuItemId item) {
    const Command command = CommandOf(item);
    QWidget* focused = QApplication::focusWidget();
    if (auto* line = qobject_cast<QLineEdit*>(focused))
        RunOn(line, command);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(focused))
        RunOn(plain, command);
    else if (auto* rich = qobject_cast<QTextEdit*>(focused))
        RunOn(rich, command);
    else if (auto* view = qobject_cast<QAbstractItemView*>(focused))
        RunOnView(view, command);
}

} // namespace tarvodex::windows
