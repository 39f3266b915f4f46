// SPDX-License-Identifier: GPL-3.0-or-later
// The whole Calculate command on plain values: the window only reads its fields, calls this and
// either shows the message or writes the report.
#pragma once

#include "engine/report.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarvodex::engine {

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

// The subject count and the eigenvalues, checked as Calculate checks them, or the message for the
// first problem.
struct ObservedInput {
    std::int64_t Subjects = 0;
    std::vector<double> Eigenvalues;
    std::string FailureMessage;  // empty when both were accepted
    std::size_t FailedEntry = 0; // the refused eigenvalue's number from 1; 0 when none
    std::string FailedText;      // its text
};

// Checks in order: subject count, empty eigenvalue text, then each entry; the first problem wins.
// `reduced`: a common factor analysis's eigenvalues, which may be at or below zero (the retention
// window and the command line only; the report keeps its rule).
ObservedInput ReadObservedInput(std::string_view subjectText, std::string eigenvalueText,
                                bool reduced = false);

// The same checks, then the report built from the intervals.
CalculateOutcome Calculate(CalculateInput input, std::string_view lineEnding = kPlatformLineEnding);

} // namespace tarvodex::engine
