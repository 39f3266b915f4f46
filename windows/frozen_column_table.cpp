// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/frozen_column_table.h"

#include <QHeaderView>
#include <QScrollBar>

namespace tarvodex::windows {

FrozenColumnTable::FrozenColumnTable(QWidget* parent) : QTableView(parent) {
    Frozen = new QTableView(this);
    Frozen->setObjectName(QStringLiteral("FrozenColumn"));
    Frozen->setAccessibleName(QStringLiteral("First column, kept in view"));
    // The table itself takes the keyboard; the overlay only shows and takes clicks.
    Frozen->setFocusPolicy(Qt::NoFocus);
    Frozen->verticalHeader()->hide();
    Frozen->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    Frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Frozen->setFrameShape(QFrame::NoFrame);
    Frozen->setSelectionBehavior(QAbstractItemView::SelectRows);
    Frozen->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Frozen->setWordWrap(false);
    Frozen->setStyleSheet(
        QStringLiteral("QTableView#FrozenColumn { border-right: 1px solid palette(mid); }"));
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerPixel);
    Frozen->setVerticalScrollMode(ScrollPerPixel);

    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int section, int, int size) {
                if (section == 0) {
                    Frozen->setColumnWidth(0, size);
                    PlaceFrozen();
                }
            });
    connect(verticalHeader(), &QHeaderView::sectionResized, this,
            [this](int section, int, int size) { Frozen->setRowHeight(section, size); });
    connect(horizontalScrollBar(), &QAbstractSlider::valueChanged, this,
            &FrozenColumnTable::PlaceFrozen);
    connect(Frozen->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, Frozen->verticalScrollBar(),
            &QAbstractSlider::setValue);
    // A click on the overlay's header sorts the table as a click on the column's own would.
    Frozen->horizontalHeader()->setSectionsClickable(true);
    Frozen->horizontalHeader()->setSortIndicatorShown(true);
    connect(Frozen->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        const bool ascending = horizontalHeader()->sortIndicatorSection() != section ||
                               horizontalHeader()->sortIndicatorOrder() == Qt::DescendingOrder;
        sortByColumn(section, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    });
    connect(horizontalHeader(), &QHeaderView::sortIndicatorChanged, Frozen->horizontalHeader(),
            &QHeaderView::setSortIndicator);
}

void FrozenColumnTable::setModel(QAbstractItemModel* model) {
    QTableView::setModel(model);
    Frozen->setModel(model);
    Frozen->setSelectionModel(selectionModel());
    if (model) {
        connect(model, &QAbstractItemModel::modelReset, this,
                &FrozenColumnTable::ShowFirstColumnOnly);
        connect(model, &QAbstractItemModel::layoutChanged, this,
                &FrozenColumnTable::ShowFirstColumnOnly);
    }
    ShowFirstColumnOnly();
}

void FrozenColumnTable::ShowFirstColumnOnly() {
    if (!model())
        return;
    for (int column = 1; column < model()->columnCount(); ++column)
        Frozen->setColumnHidden(column, true);
    Frozen->setColumnWidth(0, columnWidth(0));
    for (int row = 0; row < model()->rowCount(); ++row)
        Frozen->setRowHeight(row, rowHeight(row));
    PlaceFrozen();
}

void FrozenColumnTable::PlaceFrozen() {
    Frozen->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
    Frozen->setGeometry(verticalHeader()->width() + frameWidth(), frameWidth(), columnWidth(0),
                        viewport()->height() + horizontalHeader()->height());
    // Shown only while the table is scrolled sideways: otherwise the column is in view anyway.
    Frozen->setVisible(horizontalScrollBar()->value() > 0 && !isColumnHidden(0));
}

void FrozenColumnTable::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    PlaceFrozen();
}

void FrozenColumnTable::updateGeometries() {
    QTableView::updateGeometries();
    if (Frozen)
        PlaceFrozen();
}

void FrozenColumnTable::scrollTo(const QModelIndex& index, ScrollHint hint) {
    // The first column is always in view: for it only the rows scroll.
    if (index.isValid() && index.column() == 0 && horizontalScrollBar()->value() > 0) {
        const int shown = columnAt(columnWidth(0) + 1);
        QTableView::scrollTo(index.siblingAtColumn(shown < 0 ? 0 : shown), hint);
        return;
    }
    QTableView::scrollTo(index, hint);
}

QModelIndex FrozenColumnTable::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const QModelIndex current = QTableView::moveCursor(action, modifiers);
    // Moving left onto a column under the overlay scrolls it out from under.
    if (action == MoveLeft && current.column() > 0 &&
        visualRect(current).left() < Frozen->columnWidth(0))
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() +
                                        visualRect(current).left() - Frozen->columnWidth(0));
    return current;
}

} // namespace tarvodex::windows
