// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary observed and random-eigenvalue texts, with arbitrary settings, through the
// random-list reader, the retention analysis and the CSV and JSON output: nothing may crash, a
// refused list must say why, and no output may hold NaN or infinity.
#include "cli/json_output.h"
#include "cli/table_output.h"
#include "engine/calculate.h"
#include "engine/random_list.h"
#include "engine/retention.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void Require(bool condition) {
    if (!condition)
        std::abort();
}

bool HasNonFinite(const std::string& text) {
    return text.find("nan") != std::string::npos || text.find("inf") != std::string::npos;
}

} // namespace

// Byte 0 chooses the settings; the first 0x1F byte after it separates the observed text from
// the random-eigenvalue text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::uint8_t choice = data[0];
    const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t split = input.find('\x1f');
    const std::string observedText =
        split == std::string::npos ? "2.945\n1.778\n" : input.substr(0, split);
    const std::string randomText = split == std::string::npos ? input : input.substr(split + 1);

    tarvodex::engine::RandomListOptions options;
    options.DecimalComma = (choice & 1) != 0;
    options.Column = (choice & 2) != 0 ? "2" : "";
    const tarvodex::engine::RandomListReading random =
        tarvodex::engine::ReadRandomList(randomText, options);
    Require(random.FailureMessage.empty() == !random.Values.empty());
    for (const double value : random.Values)
        Require(std::isfinite(value));

    const std::string subjects = std::to_string(4 + (choice >> 6) * 150);
    const tarvodex::engine::ObservedInput observed =
        tarvodex::engine::ReadObservedInput(subjects, observedText);
    if (!observed.FailureMessage.empty())
        return 0;
    constexpr double kLevels[] = {50.0, 90.0, 95.0, 99.9};
    tarvodex::engine::IntervalSettings settings;
    settings.Method = (choice & 4) != 0 ? tarvodex::engine::IntervalMethod::Log
                                        : tarvodex::engine::IntervalMethod::Asymptotic;
    settings.Level = kLevels[(choice >> 3) & 3];
    settings.Divisor = (choice & 32) != 0 ? tarvodex::engine::DivisorChoice::SubjectsLessOne
                                          : tarvodex::engine::DivisorChoice::Subjects;
    const tarvodex::engine::RetentionAnalysis analysis = tarvodex::engine::AnalyseRetention(
        observed.Eigenvalues, observed.Subjects, random.Values, settings);
    // A retained component's random eigenvalue lies below its lower bound, hence below it.
    Require(analysis.RetainedByIntervals <= analysis.RetainedByParallelAnalysis);
    Require(!HasNonFinite(tarvodex::cli::WriteTable(analysis, ',')));
    Require(!HasNonFinite(tarvodex::cli::WriteJson(analysis, "")));
    return 0;
}
