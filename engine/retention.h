// SPDX-License-Identifier: GPL-3.0-or-later
// How many components to keep: each observed eigenvalue's interval set against the eigenvalue
// that parallel analysis gives for random data of the same size.
#pragma once

#include "engine/interval_row.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvodex::engine {

enum class IntervalMethod {
    Asymptotic, // λ ± z·SE, the report's interval
    Log,        // λ·exp(∓z·sqrt(2/d)), never negative
    Bootstrap,  // percentiles of resampled data's eigenvalues, where they stand apart
};

enum class DivisorChoice {
    Subjects,        // d = N, as the report
    SubjectsLessOne, // d = N − 1, the textbook asymptotic result
};

inline constexpr double kLowestLevel = 50.0;
inline constexpr double kHighestLevel = 99.9;
inline constexpr double kReportLevel = 95.0;

struct IntervalSettings {
    IntervalMethod Method = IntervalMethod::Asymptotic;
    double Level = kReportLevel; // percent, from kLowestLevel to kHighestLevel
    DivisorChoice Divisor = DivisorChoice::Subjects;
};

// The normal quantile Φ⁻¹(1 − α/2) of a two-sided interval at `level` percent; 95 gives exactly
// 1.96, as the report does.
double ZForLevel(double level);
bool IsLevelInRange(double level);
double DivisorFor(std::int64_t subjects, DivisorChoice divisor);

std::string_view MethodName(IntervalMethod method);  // "asymptotic", "log" or "bootstrap"
std::string_view DivisorName(DivisorChoice divisor); // "n" or "n-1"

enum class RetentionStatus {
    None,      // no random eigenvalue to compare with
    Retain,    // the random eigenvalue lies below the whole interval
    Uncertain, // it lies inside the interval, bounds included
    Drop,      // it lies above the whole interval
};

std::string_view StatusName(RetentionStatus status); // "retain", "uncertain", "drop" or ""

// A bootstrap's percentile intervals and standard errors, per component from 1, and whether each
// component's resampled values stand apart from its neighbours'.
struct BootstrapBounds {
    std::vector<double> Lower;
    std::vector<double> Upper;
    std::vector<double> StdError;
    std::vector<bool> Separated;
};

// What the bootstrap method marks a component whose interval it cannot trust.
inline constexpr std::string_view kNotSeparated = "not separated: bootstrap interval unreliable";
// What a component without an interval is marked.
inline constexpr std::string_view kNoInterval = "no interval: eigenvalue at or below zero";

struct ComponentResult {
    IntervalRow Interval;
    // The bootstrap method only: the interval is the bootstrap's, or (not separated) asymptotic.
    bool Bootstrapped = false;
    bool NotSeparated = false;
    // A reduced matrix's eigenvalue at or below zero: no interval (its bounds are the eigenvalue)
    // and no status.
    bool NoInterval = false;
    std::optional<double> Random; // absent past the end of the random list
    RetentionStatus Status = RetentionStatus::None;
    std::optional<bool> OverlapsNext; // absent for the last component
};

struct RetentionAnalysis {
    std::int64_t Subjects = 0;
    IntervalSettings Settings;
    double Z = 0.0;
    double Divisor = 0.0;
    bool HasRandom = false;
    std::vector<ComponentResult> Components;
    // Leading components whose status is retain (the interval rule) and leading components whose
    // eigenvalue exceeds the random one (plain parallel analysis); both 0 without a random list.
    std::size_t RetainedByIntervals = 0;
    std::size_t RetainedByParallelAnalysis = 0;
    std::vector<std::string> Warnings; // plain sentences
    // Common factor analysis: the texts count factors, and no line at eigenvalue 1 is drawn.
    bool Factors = false;
    // The eigenvalues are a reduced matrix's, for which the asymptotic formula is approximate.
    bool Reduced = false;
};

// Expects what the Calculate checks accept: subjects >= 4 and every observed eigenvalue >= 0.0001
// with a finite interval, except that a common factor analysis's reduced eigenvalues may be at or
// below zero (they get no interval); `random` is empty when there is no random list; the level in
// range. The bootstrap method takes `bootstrap`: separated components get its interval, the others
// (and every component without one) the asymptotic interval at the same level and divisor.
RetentionAnalysis AnalyseRetention(const std::vector<double>& observed, std::int64_t subjects,
                                   const std::vector<double>& random,
                                   const IntervalSettings& settings = {},
                                   const BootstrapBounds* bootstrap = nullptr);

} // namespace tarvodex::engine
