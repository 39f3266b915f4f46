// SPDX-License-Identifier: GPL-3.0-or-later
// The refusals before a retention run, as each program words them: the input, who asks, and the
// exact message. The pipeline gives them too, where it used to run on (with fewer variables than
// eigenvalues it gave a parallel-analysis count that the window and the command line refuse).
#include "analysis/pipeline.h"
#include "analysis/request_checks.h"

#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

namespace tarvodex::analysis {
namespace {

simulation::SimulationSettings
Simulation(std::int64_t subjects, std::size_t variables,
           simulation::PaAnalysis analysis = simulation::PaAnalysis::Pca) {
    simulation::SimulationSettings settings;
    settings.Subjects = subjects;
    settings.Variables = variables;
    settings.Analysis = analysis;
    settings.Replications = 100;
    return settings;
}

// Five typed eigenvalues of 200 subjects, with their random ones simulated for `variables`.
std::string RunTyped(std::optional<std::size_t> variables) {
    Request request;
    request.Subjects = 200;
    request.Typed = {2.2, 1.3, 0.7, 0.5, 0.3};
    request.Variables = variables;
    request.Source = RandomSource::Simulate;
    request.Simulation.Replications = 100;
    return Run(request).FailureMessage;
}

// A given 2 × 2 correlation matrix of `subjects` subjects, its random eigenvalues simulated.
std::string RunMatrix(std::size_t subjects) {
    Request request;
    request.Data = std::make_shared<const PreparedData>(
        PrepareMatrix({"a", "b"}, {1.0, 0.4, 0.4, 1.0}, subjects));
    request.Source = RandomSource::Simulate;
    request.Simulation.Replications = 100;
    return Run(request).FailureMessage;
}

constexpr std::int64_t kUnread = std::numeric_limits<std::int64_t>::min();

struct RefusalCase {
    const char* name;
    std::function<std::string()> check;
    std::string message;
};

class RefusalTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(RefusalTest, GivesTheExactMessage) {
    EXPECT_EQ(GetParam().check(), GetParam().message);
}

const std::string kFiveEigenvalues =
    "There are 5 eigenvalues, so there are at least as many variables";
const std::string kSixVariables = "A correlation matrix of 6 variables needs at least 7 subjects";

INSTANTIATE_TEST_SUITE_P(
    Refusals, RefusalTest,
    testing::Values(
        RefusalCase{"FewerVariablesCommandLine",
                    [] { return VariablesProblem(5, 3, Asker::CommandLine); },
                    kFiveEigenvalues + ": --variables 3 is too few."},
        RefusalCase{"FewerVariablesWindow", [] { return VariablesProblem(5, 3, Asker::Window); },
                    kFiveEigenvalues + ": set Variables to 5 or more."},
        RefusalCase{"FewerVariablesLibrary", [] { return VariablesProblem(5, 4, Asker::Library); },
                    kFiveEigenvalues + ": the number of variables, 4, is too few."},
        RefusalCase{"AsManyVariables", [] { return VariablesProblem(5, 5, Asker::Window); }, ""},
        RefusalCase{"MatrixSubjectsAtVariables",
                    [] { return MatrixSubjectsProblem(6, 6, "6", Asker::CommandLine); },
                    kSixVariables + "; --subjects gives 6."},
        RefusalCase{"MatrixSubjectsNegative",
                    [] { return MatrixSubjectsProblem(6, -5, "-5", Asker::CommandLine); },
                    kSixVariables + "; --subjects gives -5."},
        // Below the 64-bit range: the count as it was written.
        RefusalCase{"MatrixSubjectsUnread",
                    [] {
                        return MatrixSubjectsProblem(6, kUnread, "-99999999999999999999",
                                                     Asker::CommandLine);
                    },
                    kSixVariables + "; --subjects gives -99999999999999999999."},
        RefusalCase{"MatrixSubjectsLibrary",
                    [] { return MatrixSubjectsProblem(6, 0, "0", Asker::Library); },
                    kSixVariables + "; the number of subjects given is 0."},
        RefusalCase{"MatrixSubjectsEnough",
                    [] { return MatrixSubjectsProblem(6, 7, "7", Asker::CommandLine); }, ""},
        RefusalCase{"TooFewSubjectsToSimulate",
                    [] { return RandomSourceProblem(Simulation(3, 5), 5, Asker::Window); },
                    "A parallel analysis needs at least 4 subjects."},
        // The variables are named first, as both programs always did.
        RefusalCase{"VariablesBeforeSubjects",
                    [] { return RandomSourceProblem(Simulation(3, 2), 5, Asker::CommandLine); },
                    kFiveEigenvalues + ": --variables 2 is too few."},
        RefusalCase{"FactorNeedsMoreSubjectsThanVariablesPlusOne",
                    [] {
                        return RandomSourceProblem(Simulation(7, 6, simulation::PaAnalysis::Factor),
                                                   6, Asker::CommandLine);
                    },
                    "A common factor parallel analysis needs more subjects than variables plus "
                    "one: with fewer, the correlation matrix has no inverse and no squared "
                    "multiple correlations."},
        RefusalCase{"RunWithFewerVariables", [] { return RunTyped(4); },
                    kFiveEigenvalues + ": the number of variables, 4, is too few."},
        RefusalCase{"RunWithAsManyVariables", [] { return RunTyped(5); }, ""},
        RefusalCase{"RunOfAMatrixOfTooFewSubjects", [] { return RunMatrix(2); },
                    "A correlation matrix of 2 variables needs at least 3 subjects; the number "
                    "of subjects given is 2."},
        RefusalCase{"RunOfAMatrixOfEnoughSubjects", [] { return RunMatrix(50); }, ""}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tarvodex::analysis
