// SPDX-License-Identifier: GPL-3.0-or-later
// A table whose first column stays in view when it scrolls sideways: a second view of the same
// model, showing that column only, lies over it and follows the table's rows, selection and sort.
#pragma once

#include <QTableView>

namespace tarvodex::windows {

class FrozenColumnTable : public QTableView {
    Q_OBJECT

public:
    explicit FrozenColumnTable(QWidget* parent = nullptr);
    void setModel(QAbstractItemModel* model) override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

    QTableView* Frozen = nullptr; // the overlay with the first column

protected:
    void resizeEvent(QResizeEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void updateGeometries() override;

private:
    void ShowFirstColumnOnly();
    void PlaceFrozen();
};

} // namespace tarvodex::windows
