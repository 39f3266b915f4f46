// SPDX-License-Identifier: GPL-3.0-or-later
// The whole Calculate command on plain values: the window only reads its fields, calls this and
// either shows the message or writes the report.
#pragma once

#include "engine/report.h"

#include <string>
#include <string_view>

namespace tarvodex {

struct CalculateInput {
    std::string SubjectText;
    std::string EigenvalueText; // taken by value: line endings are normalised in place
    std::string LabelText;
    std::string DateText;
    std::string TimeText;
};

struct CalculateOutcome {
    bool Succeeded = false;
    std::string Text; // the report on success, otherwise the one message to show
};

inline constexpr std::string_view kTooFewSubjectsMessage = "Subjects must > 3";
inline constexpr std::string_view kNoEigenvaluesMessage = "No Eigenvalues";
inline constexpr long long kFewestSubjects = 4;

// Checks in order: subject count, empty eigenvalue text, then each entry; the first problem wins.
CalculateOutcome Calculate(CalculateInput input, std::string_view lineEnding = kPlatformLineEnding);

} // namespace tarvodex
