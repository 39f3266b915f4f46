// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/last_calculation.h"

#include <QCoreApplication>

namespace tarvodex::windows {

LastCalculation* LastCalculation::instance() {
    // Owned by the application object, so it ends with it.
    static LastCalculation* last = [] {
        auto* created = new LastCalculation;
        created->setParent(QCoreApplication::instance());
        return created;
    }();
    return last;
}

void LastCalculation::Set(const CalculationInputs& inputs) {
    inputs_ = inputs;
    const bool fromData = offered_ && offered_->Subjects == inputs.Subjects.trimmed() &&
                          offered_->Eigenvalues == inputs.Eigenvalues;
    data_ = fromData ? offered_ : nullptr;
    emit Changed();
}

void LastCalculation::OfferData(std::shared_ptr<const LoadedData> data) {
    offered_ = std::move(data);
}

} // namespace tarvodex::windows
