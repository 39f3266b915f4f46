// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/retention_table_model.h"

#include "engine/number_format.h"
#include "windows/qt_text.h"

namespace tarvodex::windows {

namespace {

const char* const kHeaders[] = {"Component", "Eigenvalue",    "SE",  "Lower", "Upper", "Random",
                                "Status",    "Overlaps next", "Note"};

QString Fixed4(double value) {
    return ToQString(engine::FormatPlain(value));
}

} // namespace

void RetentionTableModel::SetAnalysis(const engine::RetentionAnalysis& analysis) {
    beginResetModel();
    analysis_ = analysis;
    endResetModel();
}

int RetentionTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(analysis_.Components.size());
}

int RetentionTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant RetentionTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const engine::ComponentResult& row =
        analysis_.Components[static_cast<std::size_t>(index.row())];
    // The note is short in the cell, so that every column fits; the whole sentence is its tip.
    if (role == Qt::ToolTipRole && index.column() == Note)
        return row.NotSeparated ? ToQString(engine::kNotSeparated)
               : row.NoInterval ? ToQString(engine::kNoInterval)
                                : QVariant();
    if (role != Qt::DisplayRole && role != Qt::UserRole && role != Qt::TextAlignmentRole)
        return {};
    const bool sortKey = role == Qt::UserRole;
    const auto number = [sortKey](double value) -> QVariant {
        return sortKey ? QVariant(value) : QVariant(Fixed4(value));
    };
    if (role == Qt::TextAlignmentRole)
        return index.column() <= Random ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                        : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    switch (index.column()) {
    case Component:
        return index.row() + 1;
    case Eigenvalue:
        return number(row.Interval.Eigenvalue);
    case StdError:
        if (row.NoInterval) // a reduced eigenvalue at or below zero
            return sortKey ? QVariant(0.0) : QVariant(QStringLiteral("\u2014"));
        return number(row.Interval.StdError);
    case Lower:
        if (row.NoInterval)
            return sortKey ? QVariant(row.Interval.Lower) : QVariant(QStringLiteral("\u2014"));
        return number(row.Interval.Lower);
    case Upper:
        if (row.NoInterval)
            return sortKey ? QVariant(row.Interval.Upper) : QVariant(QStringLiteral("\u2014"));
        return number(row.Interval.Upper);
    case Random:
        return row.Random ? number(*row.Random) : QVariant(QString());
    case Status:
        return ToQString(engine::StatusName(row.Status));
    case OverlapsNext:
        return row.OverlapsNext
                   ? QVariant(*row.OverlapsNext ? QStringLiteral("yes") : QStringLiteral("no"))
                   : QVariant(QString());
    case Note:
        // A bootstrap interval that cannot be trusted was replaced by the asymptotic one.
        return row.NotSeparated ? QStringLiteral("not separated")
               : row.NoInterval ? QStringLiteral("no interval")
                                : QString();
    default:
        return {};
    }
}

QVariant RetentionTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 ||
        section >= kColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section == Component && analysis_.Factors)
        return QStringLiteral("Factor");
    // On two lines, so that every column fits beside the inputs.
    if (section == OverlapsNext)
        return QStringLiteral("Overlaps\nnext");
    return QString::fromLatin1(kHeaders[section]);
}

} // namespace tarvodex::windows
