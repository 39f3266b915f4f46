// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/last_calculation.h"

#include <QCoreApplication>

namespace tarvodex {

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
    emit Changed();
}

} // namespace tarvodex
