// SPDX-License-Identifier: GPL-3.0-or-later
// The statistical checks a retention request passes before anything runs, with their messages:
// the pipeline refuses with them, and the window and the command line ask them before they start
// a stage of their own. Each message names the setting to change as the program that asks shows
// it, so the one check gives the window's and the command line's texts alike.
#pragma once

#include "simulation/parallel_analysis.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarvodex::analysis {

// Who asks: the refusal names the setting as that program shows it (the library says what is
// wrong without naming a control).
enum class Asker { Library, CommandLine, Window };

// The fewest subjects a correlation matrix of `variables` variables can have come from: N − 1 ≥ p
// for a matrix of full rank, and the χ² fits divide by N − p.
std::size_t FewestMatrixSubjects(std::size_t variables);

// Why a correlation matrix of `variables` variables cannot have come from `subjects` subjects, or
// an empty text. `given` is the count as the user wrote it, named where it did not read as a
// number (INT64_MIN).
std::string MatrixSubjectsProblem(std::size_t variables, std::int64_t subjects,
                                  std::string_view given, Asker asker);

// Why `variables` variables cannot have had `eigenvalues` eigenvalues, or an empty text: random
// eigenvalues of fewer variables leave the last observed ones without a reference.
std::string VariablesProblem(std::size_t eigenvalues, std::size_t variables, Asker asker);

// Every check of a simulation's or a permutation's settings for `eigenvalues` observed ones: the
// variables first, then the simulation's own (SimulationProblem).
std::string RandomSourceProblem(const simulation::SimulationSettings& settings,
                                std::size_t eigenvalues, Asker asker);

} // namespace tarvodex::analysis
