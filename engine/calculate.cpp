// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/calculate.h"

#include "engine/entries.h"
#include "engine/intervals.h"
#include "engine/number_reading.h"

namespace tarvodex {

namespace {

CalculateOutcome Failure(std::string message) {
    return {false, std::move(message)};
}

// Reads and checks every entry; the entry views die with this function, before the report is
// built, which keeps the peak memory of a very long list down.
EigenvalueReading ReadEigenvalueText(std::string text) {
    NormaliseLineEndings(text);
    return ReadEigenvalues(SplitEntries(text));
}

} // namespace

CalculateOutcome Calculate(CalculateInput input, std::string_view lineEnding) {
    const std::int64_t subjects = ReadSubjectCount(input.SubjectText);
    if (subjects < kFewestSubjects)
        return Failure(std::string(kTooFewSubjectsMessage));
    if (input.EigenvalueText.empty())
        return Failure(std::string(kNoEigenvaluesMessage));

    std::vector<IntervalRow> rows;
    {
        EigenvalueReading reading = ReadEigenvalueText(std::move(input.EigenvalueText));
        if (!reading.FailureMessage.empty())
            return Failure(std::move(reading.FailureMessage));
        rows = ComputeIntervals(reading.Eigenvalues, subjects);
    }
    return {true, BuildReport(input.LabelText, rows, input.DateText, input.TimeText, lineEnding)};
}

} // namespace tarvodex
