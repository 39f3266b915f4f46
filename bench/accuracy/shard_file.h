// SPDX-License-Identifier: GPL-3.0-or-later
// The study's shards on a cluster: which shard a job array's task runs, and the shard's own
// output file, which a stopped task takes up again where it left off, and the options of the run
// that wrote it, in a file beside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tarvodex::study {

struct Shard {
    std::size_t Number = 1, Count = 1; // the shard Number of Count runs the indices ≡ Number − 1
};

// The shard of a Slurm job array's task: its place among the array's tasks, from
// SLURM_ARRAY_TASK_ID, SLURM_ARRAY_TASK_MIN and SLURM_ARRAY_TASK_COUNT (an array of consecutive
// task ids, as sbatch --array=1-K makes). Nothing outside an array; throws std::runtime_error for
// an array it cannot split by (one with gaps or a step, or values that are not numbers).
std::optional<Shard> ShardOfJobArray(const std::function<const char*(const char*)>& variable);

// Who wrote the lines of an output file: a line of another run is refused.
struct RunKey {
    std::string Part;
    std::uint64_t Seed = 0;
    std::size_t Sets = 0;
};

// The indices of the data sets already in `path` (none where there is no such file). A last line
// without its line end, written when the task was stopped, is cut off the file. Throws
// std::runtime_error for a line that is no data set of this run and shard.
std::set<std::size_t> ResumeOutput(const std::string& path, const RunKey& run, const Shard& shard);

// The options that shape an output's lines, each as the command line names it and its value
// ("--seed", "7"). The lines themselves carry only part, seed and sets, so the rest is kept in a
// file beside the output, `path` + ".options" (OptionsPath), which the trainer never reads.
using RunOptions = std::vector<std::pair<std::string, std::string>>;

std::string OptionsPath(const std::string& path);

// Before a run appends to `path`: throws std::runtime_error naming every option in which
// `options` differ from those of the run that wrote the data sets in `path`. Returns a note for
// a file of data sets with no options beside it (as earlier versions wrote them), which is taken
// up unchecked; empty otherwise. Changes no file.
std::string CheckRunOptions(const std::string& path, const RunOptions& options);

// Writes `options` beside `path`, through a temporary file so that a stopped task leaves no half
// of one.
void WriteRunOptions(const std::string& path, const RunOptions& options);

} // namespace tarvodex::study
