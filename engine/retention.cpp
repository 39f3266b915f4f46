// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/retention.h"

#include "engine/intervals.h"
#include "engine/normal_quantile.h"

#include <algorithm>

namespace tarvodex::engine {

namespace {

RetentionStatus StatusOf(const IntervalRow& interval, double random) {
    if (random < interval.Lower)
        return RetentionStatus::Retain;
    if (random > interval.Upper)
        return RetentionStatus::Drop;
    return RetentionStatus::Uncertain;
}

bool Overlap(const IntervalRow& a, const IntervalRow& b) {
    return a.Lower <= b.Upper && b.Lower <= a.Upper;
}

// The number (from 1) of the first value larger than the one before it, or 0.
std::size_t FirstIncrease(const std::vector<double>& values) {
    for (std::size_t i = 1; i < values.size(); ++i)
        if (values[i] > values[i - 1])
            return i + 1;
    return 0;
}

void WarnAboutOrder(std::vector<std::string>& warnings, const std::vector<double>& values,
                    const std::string& which) {
    if (const std::size_t k = FirstIncrease(values); k != 0)
        warnings.push_back("The " + which + " eigenvalues are not in non-increasing order: " +
                           which + " eigenvalue " + std::to_string(k) + " is larger than " + which +
                           " eigenvalue " + std::to_string(k - 1) + ".");
}

void WarnAboutNegativeBounds(std::vector<std::string>& warnings,
                             const std::vector<ComponentResult>& components) {
    std::size_t count = 0;
    std::size_t first = 0;
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (!components[i].NoInterval && components[i].Interval.Lower < 0.0) {
            first = count == 0 ? i + 1 : first;
            ++count;
        }
    }
    if (count == 0)
        return;
    const std::string advice = ": with so few subjects the asymptotic interval is poor, and the "
                               "log interval stays above zero.";
    if (count == 1)
        warnings.push_back("The lower bound of component " + std::to_string(first) +
                           " is below zero" + advice);
    else
        warnings.push_back("The lower bounds of " + std::to_string(count) +
                           " components are below zero, the first at component " +
                           std::to_string(first) + advice);
}

// Separated components take the bootstrap's interval; the others keep the asymptotic one.
void UseBootstrap(RetentionAnalysis& analysis, const BootstrapBounds* bootstrap) {
    std::vector<std::size_t> unreliable;
    for (std::size_t i = 0; i < analysis.Components.size(); ++i) {
        ComponentResult& component = analysis.Components[i];
        if (component.NoInterval)
            continue;
        if (bootstrap != nullptr && i < bootstrap->Separated.size() && bootstrap->Separated[i]) {
            component.Interval = {component.Interval.Eigenvalue, bootstrap->StdError[i],
                                  bootstrap->Lower[i], bootstrap->Upper[i]};
            component.Bootstrapped = true;
        } else {
            component.NotSeparated = true;
            unreliable.push_back(i + 1);
        }
    }
    if (unreliable.empty())
        return;
    const bool run = unreliable.back() - unreliable.front() + 1 == unreliable.size();
    std::string numbers = std::to_string(unreliable.front());
    if (run && unreliable.size() > 2)
        numbers += " to " + std::to_string(unreliable.back());
    else
        for (std::size_t k = 1; k < unreliable.size(); ++k)
            numbers +=
                (k + 1 == unreliable.size() ? " and " : ", ") + std::to_string(unreliable[k]);
    const std::string which = (unreliable.size() == 1 ? "Component " : "Components ") + numbers +
                              (unreliable.size() == 1 ? " is" : " are");
    analysis.Warnings.push_back(
        which + " not separated from " +
        (unreliable.size() == 1 ? "its neighbours" : "their neighbours") +
        ": the bootstrap is unreliable for eigenvalues that are close together, so " +
        (unreliable.size() == 1 ? "it keeps" : "they keep") + " the asymptotic interval.");
}

} // namespace

bool IsLevelInRange(double level) {
    return level >= kLowestLevel && level <= kHighestLevel;
}

double ZForLevel(double level) {
    // The report, and the article its method comes from, use 1.96 for 95%.
    if (level == kReportLevel)
        return kReportZ;
    return UpperNormalQuantile((100.0 - level) / 200.0);
}

double DivisorFor(std::int64_t subjects, DivisorChoice divisor) {
    const auto n = static_cast<double>(subjects);
    return divisor == DivisorChoice::Subjects ? n : n - 1.0;
}

std::string_view MethodName(IntervalMethod method) {
    switch (method) {
    case IntervalMethod::Log:
        return "log";
    case IntervalMethod::Bootstrap:
        return "bootstrap";
    case IntervalMethod::Asymptotic:
        break;
    }
    return "asymptotic";
}

std::string_view DivisorName(DivisorChoice divisor) {
    return divisor == DivisorChoice::Subjects ? "n" : "n-1";
}

std::string_view StatusName(RetentionStatus status) {
    switch (status) {
    case RetentionStatus::Retain:
        return "retain";
    case RetentionStatus::Uncertain:
        return "uncertain";
    case RetentionStatus::Drop:
        return "drop";
    case RetentionStatus::None:
        break;
    }
    return "";
}

RetentionAnalysis AnalyseRetention(const std::vector<double>& observed, std::int64_t subjects,
                                   const std::vector<double>& random,
                                   const IntervalSettings& settings,
                                   const BootstrapBounds* bootstrap) {
    RetentionAnalysis analysis;
    analysis.Subjects = subjects;
    analysis.Settings = settings;
    analysis.Z = ZForLevel(settings.Level);
    analysis.Divisor = DivisorFor(subjects, settings.Divisor);
    analysis.HasRandom = !random.empty();

    using IntervalFunction = IntervalRow (*)(double, double, double);
    const IntervalFunction interval = settings.Method == IntervalMethod::Log
                                          ? IntervalFunction{ComputeLogInterval}
                                          : IntervalFunction{ComputeInterval};
    auto& components = analysis.Components;
    components.resize(observed.size());
    std::vector<std::size_t> noInterval;
    for (std::size_t i = 0; i < observed.size(); ++i) {
        if (observed[i] > 0.0) {
            components[i].Interval = interval(observed[i], analysis.Divisor, analysis.Z);
            continue;
        }
        // √(2λ²/d) of a value at or below zero is no standard error.
        components[i].Interval = {observed[i], 0.0, observed[i], observed[i]};
        components[i].NoInterval = true;
        noInterval.push_back(i + 1);
    }
    if (settings.Method == IntervalMethod::Bootstrap)
        UseBootstrap(analysis, bootstrap);

    const std::size_t compared = std::min(observed.size(), random.size());
    bool leadingRetain = true;
    bool leadingAbove = true;
    for (std::size_t i = 0; i < compared; ++i) {
        ComponentResult& component = components[i];
        component.Random = random[i];
        if (!component.NoInterval)
            component.Status = StatusOf(component.Interval, random[i]);
        leadingRetain = leadingRetain && component.Status == RetentionStatus::Retain;
        // A factor needs a positive eigenvalue: one at or below zero ends either count.
        leadingAbove = leadingAbove && !component.NoInterval && observed[i] > random[i];
        analysis.RetainedByIntervals += leadingRetain ? 1 : 0;
        analysis.RetainedByParallelAnalysis += leadingAbove ? 1 : 0;
    }
    for (std::size_t i = 0; i + 1 < components.size(); ++i)
        if (!components[i].NoInterval && !components[i + 1].NoInterval)
            components[i].OverlapsNext =
                Overlap(components[i].Interval, components[i + 1].Interval);
    if (!noInterval.empty())
        analysis.Warnings.push_back(
            std::string(noInterval.size() == 1 ? "Eigenvalue " : "Eigenvalues ") +
            std::to_string(noInterval.front()) +
            (noInterval.size() == 1   ? " is"
             : noInterval.size() == 2 ? " and " + std::to_string(noInterval.back()) + " are"
                                      : " to " + std::to_string(noInterval.back()) + " are") +
            " at or below zero, as the last eigenvalues of a reduced correlation matrix usually "
            "are: they count among the variables but get no interval and no status.");

    WarnAboutNegativeBounds(analysis.Warnings, components);
    WarnAboutOrder(analysis.Warnings, observed, "observed");
    if (analysis.HasRandom) {
        WarnAboutOrder(analysis.Warnings, random, "random");
        if (observed.size() != random.size())
            analysis.Warnings.push_back("There are " + std::to_string(observed.size()) +
                                        " observed and " + std::to_string(random.size()) +
                                        " random eigenvalues: they are compared up to component " +
                                        std::to_string(compared) + ".");
    }
    return analysis;
}

} // namespace tarvodex::engine
