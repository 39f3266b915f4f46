// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/accuracy/shard_file.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace tarvodex::study {

namespace {

// Accepts decimal digits alone: a null pointer, an empty text, a sign, a space or a decimal point
// all give nothing, so callers need no null check before passing a variable's value.
std::optional<std::size_t> Whole(const char* text) {
    if (text == nullptr || *text == '\0')
        return std::nullopt;
    std::size_t value = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<std::size_t>(*c - '0');
    }
    return value;
}

} // namespace

std::optional<Shard> ShardOfJobArray(const std::function<const char*(const char*)>& variable) {
    const char* id = variable("SLURM_ARRAY_TASK_ID");
    if (id == nullptr)
        return std::nullopt;
    const auto task = Whole(id);
    const auto first = Whole(variable("SLURM_ARRAY_TASK_MIN"));
    const auto last = Whole(variable("SLURM_ARRAY_TASK_MAX"));
    const auto count = Whole(variable("SLURM_ARRAY_TASK_COUNT"));
    // Kept as text because the step may be unset, which is accepted, whereas a step that is set
    // has to read as 1.
    const char* step = variable("SLURM_ARRAY_TASK_STEP");
    if (!task || !first || !last || !count || *count == 0)
        throw std::runtime_error("the job array's SLURM_ARRAY_TASK_ID, _MIN, _MAX and _COUNT are "
                                 "not all whole numbers");
    // The order of the tests matters: with last below first the unsigned subtraction would wrap.
    // Tasks 1, 4, 7 and 10 have a count of 4 but span 10 − 1 + 1 = 10, so they are refused. A step
    // that is not a number compares unequal to 1 and is refused too.
    if (*last < *first || *last - *first + 1 != *count || (step && Whole(step) != 1u))
        throw std::runtime_error("the job array's tasks are not consecutive (" +
                                 std::to_string(*count) + " tasks from " + std::to_string(*first) +
                                 " to " + std::to_string(*last) +
                                 "): submit it as --array=1-K, or give --shard I/K");
    if (*task < *first || *task > *last)
        throw std::runtime_error("task " + std::to_string(*task) + " lies outside the job array");
    // Shard numbers start at 1 whatever the first task id is: task 6 of an array 5 to 8 becomes
    // shard 2 of 4.
    return Shard{*task - *first + 1, *count};
}

std::set<std::size_t> ResumeOutput(const std::string& path, const RunKey& run, const Shard& shard) {
    std::set<std::size_t> done;
    // With an error code, exists reports a failed query as false instead of throwing, so such a
    // path counts as having no file.
    std::error_code missing;
    if (!std::filesystem::exists(path, missing))
        return done;
    std::string text;
    {
        // Binary mode keeps offsets in the text equal to offsets in the file, which the cut below
        // relies on; the block closes the file before it is resized.
        std::ifstream file(path, std::ios::binary);
        if (!file)
            throw std::runtime_error(path + ": cannot be read");
        text.assign(std::istreambuf_iterator<char>(file), {});
    }
    // Length up to and including the last line end: "a\nbc" gives 2, and a text with no line end
    // gives 0, which empties the file. After the cut, appended output starts on a line of its own.
    const std::size_t whole = text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1;
    if (whole < text.size())
        std::filesystem::resize_file(path, whole);
    std::size_t number = 0;
    for (std::size_t start = 0; start < whole;) {
        const std::size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        ++number;
        const std::string where = path + ":" + std::to_string(number) + ": ";
        std::size_t index = 0;
        // The runtime_error for another run passes through this try, since the catch takes only
        // the JSON library's exceptions. Those cover text that does not parse, a missing key and a
        // value of the wrong type; an empty line fails the same way.
        try {
            const nlohmann::json row = nlohmann::json::parse(line);
            if (row.at("part").get<std::string>() != run.Part ||
                row.at("seed").get<std::uint64_t>() != run.Seed ||
                row.at("sets").get<std::size_t>() != run.Sets)
                throw std::runtime_error(where + "a data set of another run (part " +
                                         row.at("part").dump() + ", seed " + row.at("seed").dump() +
                                         ", " + row.at("sets").dump() + " sets)");
            index = row.at("index").get<std::size_t>();
        } catch (const nlohmann::json::exception&) {
            throw std::runtime_error(where + "not a data set's line");
        }
        // Shard 2 of 4 owns the indices with remainder 1, such as 1, 5 and 9; index 6 leaves 2 and
        // is refused.
        if (index >= run.Sets || index % shard.Count != shard.Number - 1)
            throw std::runtime_error(where + "data set " + std::to_string(index) +
                                     " is not one of shard " + std::to_string(shard.Number) + "/" +
                                     std::to_string(shard.Count));
        if (!done.insert(index).second)
            throw std::runtime_error(where + "data set " + std::to_string(index) +
                                     " is there twice");
    }
    return done;
}

std::string OptionsPath(const std::string& path) {
    return path + ".options";
}

std::string CheckRunOptions(const std::string& path, const RunOptions& options) {
    std::error_code error;
    // A missing file sets the error code, so it is treated like an empty one.
    const auto size = std::filesystem::file_size(path, error);
    if (error || size == 0)
        return {}; // nothing written yet: a fresh start
    const std::string sidecar = OptionsPath(path);
    if (!std::filesystem::exists(sidecar, error))
        return path + ": no " + sidecar + " beside it (an earlier version wrote it): its data " +
               "sets are taken up without checking the options they were written with";
    std::ifstream file(sidecar, std::ios::binary);
    if (!file)
        throw std::runtime_error(sidecar + ": cannot be read");
    // With exceptions off, malformed JSON yields a discarded value, which is no object and so
    // fails the check below. Once that check has passed, every get<std::string> further down is
    // sure to find a string.
    const nlohmann::json recorded = nlohmann::json::parse(file, nullptr, false);
    const bool strings =
        recorded.is_object() && std::all_of(recorded.begin(), recorded.end(),
                                            [](const auto& value) { return value.is_string(); });
    if (!strings)
        throw std::runtime_error(sidecar + ": not a record of a run's options");
    std::string differences;
    const auto differ = [&](const std::string& name, const std::string& there,
                            const std::string& here) {
        differences +=
            (differences.empty() ? "" : ", ") + name + " " + there + " (this run: " + here + ")";
    };
    // Two passes are needed: this one finds options that changed or were not recorded, the next
    // one recorded options that this run lacks. All are gathered before throwing, as in "--seed 7
    // (this run: 8)".
    for (const auto& [name, value] : options) {
        const auto found = recorded.find(name);
        if (found == recorded.end())
            differ(name, "not recorded", value);
        else if (found->get<std::string>() != value)
            differ(name, found->get<std::string>(), value);
    }
    for (const auto& [name, value] : recorded.items())
        if (std::none_of(options.begin(), options.end(),
                         [&name](const auto& option) { return option.first == name; }))
            differ(name, value.get<std::string>(), "no such option");
    if (!differences.empty())
        throw std::runtime_error(path + ": its data sets were written with other options (" +
                                 sidecar + "): " + differences);
    return {};
}

void WriteRunOptions(const std::string& path, const RunOptions& options) {
    nlohmann::json record = nlohmann::json::object();
    for (const auto& [name, value] : options)
        record[name] = value;
    const std::string sidecar = OptionsPath(path);
    // The temporary file lies in the same directory, so the rename stays within one file system
    // and needs no copying.
    const std::string temporary = sidecar + ".new";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file << record.dump(1) << '\n';
        // Flushing here brings out a failed write while it can still be reported; the destructor
        // would swallow it. The block then closes the file before the rename.
        if (!file.flush())
            throw std::runtime_error(temporary + ": cannot be written");
    }
    std::error_code error;
    std::filesystem::rename(temporary, sidecar, error);
    if (error)
        throw std::runtime_error(sidecar + ": cannot be written (" + error.message() + ")");
}

} // namespace tarvodex::study
