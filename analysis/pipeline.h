// SPDX-License-Identifier: GPL-3.0-or-later
// The retention analysis from request to result, below both front ends: the observed eigenvalues
// (typed, or a prepared data set's, of the full or the reduced matrix as the analysis asks), the
// random eigenvalues (given, simulated or permuted, for ordinal items keeping their categories),
// the intervals (asymptotic, log or bootstrap), every status and criterion, the warnings and the
// facts of the methods paragraph. The window runs the two long stages on its worker thread and
// keeps their results; the command line drives them in turn through a Runner (runner.h). Neither
// decides anything else.
#pragma once

#include "analysis/model_criteria.h"
#include "analysis/prepared_data.h"
#include "engine/criteria.h"
#include "engine/methods_text.h"
#include "engine/retention.h"
#include "simulation/bootstrap.h"
#include "simulation/parallel_analysis.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarvodex::analysis {

enum class RandomSource {
    None,     // no random eigenvalues
    Given,    // a list from another program
    Simulate, // normal data (ordinal items: cut at the data's thresholds)
    Permute,  // the data's columns shuffled (needs whole rows)
};

struct Request {
    // Typed inputs; with Data they are the data's own and not read.
    std::int64_t Subjects = 0;
    std::vector<double> Typed;
    std::optional<std::size_t> Variables; // p when only the first few eigenvalues are typed
    std::shared_ptr<const PreparedData> Data;
    simulation::PaAnalysis Analysis = simulation::PaAnalysis::Pca;
    RandomSource Source = RandomSource::None;
    simulation::SimulationSettings Simulation; // replications, criterion, percentile and seed
    std::vector<double> GivenRandom;
    std::string GivenSource; // where the given list came from, in the user's words
    engine::IntervalSettings Interval;
    std::size_t Resamples = 1000; // the bootstrap's
    // The criteria on fitted factor models to run, and their settings (the seed is Simulation's).
    ModelCriteriaChoice ModelCriteria;
    engine::ModelCriteriaSettings ModelSettings;
};

// The eigenvalues the analysis looks at: the data's full or reduced ones, or those typed.
struct ObservedValues {
    std::vector<double> Eigenvalues;
    std::int64_t Subjects = 0;
    std::size_t Variables = 0;
    bool Reduced = false; // a reduced matrix's, computed from the data
    std::string FailureMessage;
};

ObservedValues ObservedFor(const Request& request);

// The random source's settings for these eigenvalues; whether it permutes; whether the data's
// ordinal items shape it.
simulation::SimulationSettings SimulationFor(const Request& request,
                                             const ObservedValues& observed);
bool Permutes(const Request& request);
bool OrdinalReference(const Request& request);
// "95th percentile of 1,000 permutations, seed 1", with the kind of reference data for ordinal
// items: what the random line, the table and the methods paragraph name.
std::string DescribeRandomSource(const Request& request,
                                 const simulation::SimulationSettings& settings);
simulation::SimulationResult RunRandomSource(const Request& request,
                                             const simulation::SimulationSettings& settings,
                                             const simulation::SimulationControl& control = {});

bool WantsBootstrap(const Request& request);
simulation::BootstrapSettings BootstrapFor(const Request& request);
simulation::BootstrapResult RunBootstrap(const Request& request,
                                         const simulation::SimulationControl& control = {});

struct Result {
    ObservedValues Observed;
    engine::RetentionAnalysis Analysis; // its warnings: the data's, the random source's and its own
    engine::CriteriaCounts Criteria;
    std::string RandomSource; // described, or empty without random eigenvalues
    std::optional<simulation::SimulationSettings> Simulation; // of a simulated or permuted source
    std::optional<simulation::BootstrapSettings> Bootstrap;   // of bootstrap intervals
    std::string FailureMessage;
    bool Cancelled = false;
};

// The result from the stages' outputs: `random` for a simulated or permuted source, `bootstrap`
// where WantsBootstrap.
Result Assemble(const Request& request, const ObservedValues& observed,
                const simulation::SimulationResult* random,
                const simulation::BootstrapResult* bootstrap);

// The parallel analysis's count of a result, when it had random eigenvalues.
std::optional<std::size_t> ParallelCount(const Result& result);

// The model criteria of a request, after the result that gives Hull its parallel analysis count.
ModelCriteriaResult RunModelCriteriaFor(const Request& request, const Result& result,
                                        const simulation::SimulationControl& control = {});
// About how many replications and samples RunModelCriteriaFor counts in control.Done, for its
// progress bar: the model criteria's (ModelCriteriaWork) and the recommendation's own parallel
// analysis where it runs one.
std::size_t ModelCriteriaWorkFor(const Request& request, const Result& result);

// Every stage in turn (Runner::Straight); control.Done counts the replications and then the
// resamples.
Result Run(const Request& request, const simulation::SimulationControl& control = {});

// The methods paragraph of a result.
std::string MethodsParagraph(const Request& request, const Result& result);

// The message for principal-component eigenvalues typed under common factor analysis.
std::string FullEigenvaluesUnderFactor(double sum, std::size_t variables);
// The message for eigenvalues typed under common factor analysis that add up to their number
// when the number of variables was not given: all of a principal components analysis's, or the
// first of a larger reduced matrix's.
std::string VariablesNeededUnderFactor(double sum, std::size_t count);

} // namespace tarvodex::analysis
