// SPDX-License-Identifier: GPL-3.0-or-later
// The inputs of the main window's last successful Calculate, for the retention window to start
// from: the report replaces the eigenvalues in the main window, so they are kept here.
#pragma once

#include <optional>

#include <QObject>
#include <QString>

namespace tarvodex {

struct CalculationInputs {
    QString Subjects;
    QString Eigenvalues;
    QString Label;
};

class LastCalculation : public QObject {
    Q_OBJECT

public:
    static LastCalculation* instance();

    const std::optional<CalculationInputs>& Inputs() const { return inputs_; }
    void Set(const CalculationInputs& inputs);

signals:
    void Changed();

private:
    std::optional<CalculationInputs> inputs_;
};

} // namespace tarvodex
