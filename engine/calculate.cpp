// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/calculate.h"

#include "engine/entries.h"
#include "engine/intervals.h"
#include "engine/number_reading.h"

namespace tarvodex::engine {

ObservedInput ReadObservedInput(std::string_view subjectText, std::string eigenvalueText,
                                bool reduced) {
    ObservedInput input;
    input.Subjects = ReadSubjectCount(subjectText);
    if (input.Subjects < kFewestSubjects) {
        input.FailureMessage = kTooFewSubjectsMessage;
        return input;
    }
    if (eigenvalueText.empty()) {
        input.FailureMessage = kNoEigenvaluesMessage;
        return input;
    }
    // The entry views die with this block, before the caller builds anything from the values,
    // which keeps the peak memory of a very long list down.
    NormaliseLineEndings(eigenvalueText);
    EigenvalueReading reading = ReadEigenvalues(SplitEntries(eigenvalueText), reduced);
    input.Eigenvalues = std::move(reading.Eigenvalues);
    input.FailureMessage = std::move(reading.FailureMessage);
    input.FailedEntry = reading.FailedEntry;
    input.FailedText = std::move(reading.FailedText);
    return input;
}

CalculateOutcome Calculate(CalculateInput input, std::string_view lineEnding) {
    std::vector<IntervalRow> rows;
    {
        ObservedInput observed =
            ReadObservedInput(input.SubjectText, std::move(input.EigenvalueText));
        if (!observed.FailureMessage.empty())
            return {false, std::move(observed.FailureMessage)};
        rows = ComputeIntervals(observed.Eigenvalues, observed.Subjects);
    }
    return {true, BuildReport(input.LabelText, rows, input.DateText, input.TimeText, lineEnding)};
}

} // namespace tarvodex::engine
