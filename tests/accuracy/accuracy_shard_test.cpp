// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/accuracy/shard_file.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>

namespace {

using namespace tarvodex::study;

std::optional<Shard> ShardOf(const std::map<std::string, const char*>& variables) {
    return ShardOfJobArray([&](const char* name) -> const char* {
        const auto found = variables.find(name);
        return found == variables.end() ? nullptr : found->second;
    });
}

std::string Error(const std::map<std::string, const char*>& variables) {
    try {
        ShardOf(variables);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "no error";
}

TEST(AccuracyShard, JobArrayTasksGiveTheirShard) {
    EXPECT_FALSE(ShardOf({}).has_value());
    const auto third = ShardOf({{"SLURM_ARRAY_TASK_ID", "3"},
                                {"SLURM_ARRAY_TASK_MIN", "1"},
                                {"SLURM_ARRAY_TASK_MAX", "4"},
                                {"SLURM_ARRAY_TASK_COUNT", "4"},
                                {"SLURM_ARRAY_TASK_STEP", "1"}});
    ASSERT_TRUE(third.has_value());
    EXPECT_EQ(third->Number, 3u);
    EXPECT_EQ(third->Count, 4u);
    // An array from 0 (--array=0-3): its first task is the first shard.
    const auto first = ShardOf({{"SLURM_ARRAY_TASK_ID", "0"},
                                {"SLURM_ARRAY_TASK_MIN", "0"},
                                {"SLURM_ARRAY_TASK_MAX", "3"},
                                {"SLURM_ARRAY_TASK_COUNT", "4"}});
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->Number, 1u);
    EXPECT_EQ(first->Count, 4u);
}

TEST(AccuracyShard, ArraysItCannotSplitByAreRefused) {
    EXPECT_EQ(Error({{"SLURM_ARRAY_TASK_ID", "3"},
                     {"SLURM_ARRAY_TASK_MIN", "1"},
                     {"SLURM_ARRAY_TASK_MAX", "7"},
                     {"SLURM_ARRAY_TASK_COUNT", "4"},
                     {"SLURM_ARRAY_TASK_STEP", "2"}}),
              "the job array's tasks are not consecutive (4 tasks from 1 to 7): submit it as "
              "--array=1-K, or give --shard I/K");
    EXPECT_EQ(Error({{"SLURM_ARRAY_TASK_ID", "2"},
                     {"SLURM_ARRAY_TASK_MIN", "1"},
                     {"SLURM_ARRAY_TASK_MAX", "4"},
                     {"SLURM_ARRAY_TASK_COUNT", "4"},
                     {"SLURM_ARRAY_TASK_STEP", "3"}}),
              "the job array's tasks are not consecutive (4 tasks from 1 to 4): submit it as "
              "--array=1-K, or give --shard I/K");
    EXPECT_EQ(Error({{"SLURM_ARRAY_TASK_ID", "x"},
                     {"SLURM_ARRAY_TASK_MIN", "1"},
                     {"SLURM_ARRAY_TASK_MAX", "4"},
                     {"SLURM_ARRAY_TASK_COUNT", "4"}}),
              "the job array's SLURM_ARRAY_TASK_ID, _MIN, _MAX and _COUNT are not all whole "
              "numbers");
    EXPECT_EQ(Error({{"SLURM_ARRAY_TASK_ID", "3"}}),
              "the job array's SLURM_ARRAY_TASK_ID, _MIN, _MAX and _COUNT are not all whole "
              "numbers");
}

class ResumeOutputTest : public ::testing::Test {
protected:
    std::string path =
        (std::filesystem::temp_directory_path() /
         ("accuracy-resume-" +
          std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".jsonl"))
            .string();
    RunKey run{"tiny", 7, 9};
    Shard shard{2, 3}; // indices 1, 4, 7

    void TearDown() override { std::filesystem::remove(path); }
    void Write(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    std::string Text() {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }
    std::string Error() {
        try {
            ResumeOutput(path, run, shard);
        } catch (const std::runtime_error& error) {
            return error.what();
        }
        return "no error";
    }
    static std::string Line(std::size_t index, const char* part = "tiny") {
        return "{\"part\": \"" + std::string(part) +
               "\", \"seed\": 7, \"sets\": 9, \"index\": " + std::to_string(index) +
               ", \"factors\": 1}\n";
    }
};

TEST_F(ResumeOutputTest, NoFileIsAFreshStart) {
    EXPECT_TRUE(ResumeOutput(path, run, shard).empty());
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(ResumeOutputTest, APartlyWrittenLastLineIsCutOff) {
    const std::string whole = Line(1) + Line(4);
    Write(whole + Line(7).substr(0, 30));
    EXPECT_EQ(ResumeOutput(path, run, shard), (std::set<std::size_t>{1, 4}));
    EXPECT_EQ(Text(), whole);
    // A file of a single partial line holds nothing.
    Write(Line(1).substr(0, 10));
    EXPECT_TRUE(ResumeOutput(path, run, shard).empty());
    EXPECT_EQ(Text(), "");
}

TEST_F(ResumeOutputTest, LinesOfAnotherRunOrShardAreRefused) {
    Write(Line(1) + Line(4, "wide"));
    EXPECT_EQ(Error(), path + ":2: a data set of another run (part \"wide\", seed 7, 9 sets)");
    Write(Line(1) + Line(3));
    EXPECT_EQ(Error(), path + ":2: data set 3 is not one of shard 2/3");
    Write(Line(4) + Line(4));
    EXPECT_EQ(Error(), path + ":2: data set 4 is there twice");
    Write(Line(1) + "{\"part\": \"tiny\"\n");
    EXPECT_EQ(Error(), path + ":2: not a data set's line");
    // Nothing of a refused file is cut off.
    EXPECT_EQ(Text(), Line(1) + "{\"part\": \"tiny\"\n");
}

class RunOptionsTest : public ResumeOutputTest {
protected:
    RunOptions options{{"--part", "tiny"}, {"--seed", "7"}, {"--default-only", "yes"}};

    void TearDown() override {
        std::filesystem::remove(path);
        std::filesystem::remove(OptionsPath(path));
    }
    void WriteOptions(const std::string& text) {
        std::ofstream(OptionsPath(path), std::ios::binary) << text;
    }
    std::string Check(const RunOptions& run) {
        try {
            return "note: " + CheckRunOptions(path, run);
        } catch (const std::runtime_error& error) {
            return error.what();
        }
    }
};

TEST_F(RunOptionsTest, AFreshFileIsNotChecked) {
    EXPECT_EQ(Check(options), "note: ");
    WriteOptions(R"({"--seed": "8"})"); // beside an empty file, from a task stopped at once
    Write("");
    EXPECT_EQ(Check(options), "note: ");
}

TEST_F(RunOptionsTest, TheOptionsWrittenAreThoseChecked) {
    Write(Line(1));
    WriteRunOptions(path, options);
    EXPECT_EQ(Check(options), "note: ");
    EXPECT_FALSE(std::filesystem::exists(OptionsPath(path) + ".new"));
    EXPECT_EQ(Text(), Line(1)); // the lines are left as they were
}

TEST_F(RunOptionsTest, EveryDifferingOptionIsNamed) {
    Write(Line(1));
    WriteRunOptions(path, options);
    const std::string refused =
        path + ": its data sets were written with other options (" + OptionsPath(path) + "): ";
    const struct {
        RunOptions Run;
        std::string Expected;
    } cases[] = {
        {{{"--part", "tiny"}, {"--seed", "7"}, {"--default-only", "no"}},
         "--default-only yes (this run: no)"},
        {{{"--part", "tiny"}, {"--seed", "8"}, {"--default-only", "no"}},
         "--seed 7 (this run: 8), --default-only yes (this run: no)"},
        // An option the record lacks, and one the run no longer has.
        {{{"--part", "tiny"}, {"--seed", "7"}, {"--cd-runs", "3"}},
         "--cd-runs not recorded (this run: 3), --default-only yes (this run: no such option)"},
    };
    for (const auto& each : cases)
        EXPECT_EQ(Check(each.Run), refused + each.Expected);
}

TEST_F(RunOptionsTest, AFileOfAnEarlierVersionIsTakenUpWithANote) {
    Write(Line(1));
    EXPECT_EQ(Check(options),
              "note: " + path + ": no " + OptionsPath(path) +
                  " beside it (an earlier version wrote it): its data sets are taken up without "
                  "checking the options they were written with");
}

TEST_F(RunOptionsTest, ARecordThatIsNoneIsRefused) {
    Write(Line(1));
    for (const char* text : {"", "{\"--seed\": 7}", "[\"--seed\"]", "{\"--seed\": \"7\""}) {
        WriteOptions(text);
        EXPECT_EQ(Check(options), OptionsPath(path) + ": not a record of a run's options") << text;
    }
}

} // namespace
