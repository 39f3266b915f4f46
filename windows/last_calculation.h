// SPDX-License-Identifier: GPL-3.0-or-later
// The inputs of the main window's last successful Calculate, for the retention window to start
// from: the report replaces the eigenvalues in the main window, so they are kept here.
#pragma once

#include "analysis/prepared_data.h"

#include <cstddef>
#include <memory>
#include <optional>

#include <QObject>
#include <QString>

namespace tarvodex::windows {

struct CalculationInputs {
    QString Subjects;
    QString Eigenvalues;
    QString Label;
};

// A data file opened with File > Open Data: its variables prepared with the correlation chosen,
// and the subject count and eigenvalues it put into the main window.
struct LoadedData {
    QString Path;
    std::shared_ptr<const analysis::PreparedData> Prepared;
    QString Subjects;
    QString Eigenvalues;
};

class LastCalculation : public QObject {
    Q_OBJECT

public:
    static LastCalculation* instance();

    const std::optional<CalculationInputs>& Inputs() const { return inputs_; }
    void Set(const CalculationInputs& inputs);

    // The data file behind the inputs: set before the Calculate that its numbers go into, it
    // stays with every Calculate of exactly those numbers and is gone with any other.
    void OfferData(std::shared_ptr<const LoadedData> data);
    const std::shared_ptr<const LoadedData>& Data() const { return data_; }

signals:
    void Changed();

private:
    std::optional<CalculationInputs> inputs_;
    std::shared_ptr<const LoadedData> offered_;
    std::shared_ptr<const LoadedData> data_;
};

} // namespace tarvodex::windows
