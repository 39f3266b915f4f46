// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/request_checks.h"

#include <limits>

namespace tarvodex::analysis {

std::size_t FewestMatrixSubjects(std::size_t variables) {
    return variables + 1;
}

std::string MatrixSubjectsProblem(std::size_t variables, std::int64_t subjects,
                                  std::string_view given, Asker asker) {
    if (subjects >= 0 && static_cast<std::uint64_t>(subjects) >= FewestMatrixSubjects(variables))
        return {};
    const std::string count = subjects == std::numeric_limits<std::int64_t>::min()
                                  ? std::string(given)
                                  : std::to_string(subjects);
    return "A correlation matrix of " + std::to_string(variables) + " variables needs at least " +
           std::to_string(FewestMatrixSubjects(variables)) + " subjects; " +
           (asker == Asker::CommandLine ? "--subjects gives " + count
                                        : "the number of subjects given is " + count) +
           ".";
}

std::string VariablesProblem(std::size_t eigenvalues, std::size_t variables, Asker asker) {
    if (variables >= eigenvalues)
        return {};
    const std::string reason = simulation::TooFewVariables(eigenvalues);
    switch (asker) {
    case Asker::CommandLine:
        return reason + ": --variables " + std::to_string(variables) + " is too few.";
    case Asker::Window:
        return reason + ": set Variables to " + std::to_string(eigenvalues) + " or more.";
    case Asker::Library:
        break;
    }
    return reason + ": the number of variables, " + std::to_string(variables) + ", is too few.";
}

std::string RandomSourceProblem(const simulation::SimulationSettings& settings,
                                std::size_t eigenvalues, Asker asker) {
    if (std::string problem = VariablesProblem(eigenvalues, settings.Variables, asker);
        !problem.empty())
        return problem;
    return simulation::SimulationProblem(settings);
}

} // namespace tarvodex::analysis
