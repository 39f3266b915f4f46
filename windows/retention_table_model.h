// SPDX-License-Identifier: GPL-3.0-or-later
// The retention analysis as a table: one row per component, numbers to four decimals as in the
// report, the full value under Qt::UserRole for sorting.
#pragma once

#include "engine/retention.h"

#include <QAbstractTableModel>

namespace tarvodex::windows {

class RetentionTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column {
        Component,
        Eigenvalue,
        StdError,
        Lower,
        Upper,
        Random,
        Status,
        OverlapsNext,
        Note, // the bootstrap's mark of a component that kept the asymptotic interval
    };
    static constexpr int kColumnCount = 9;

    using QAbstractTableModel::QAbstractTableModel;

    void SetAnalysis(const engine::RetentionAnalysis& analysis);
    const engine::RetentionAnalysis& Analysis() const { return analysis_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    engine::RetentionAnalysis analysis_;
};

} // namespace tarvodex::windows
