// SPDX-License-Identifier: GPL-3.0-or-later
// The command line's own rules; whole runs are checked by the golden tests.
#include "cli/command_line.h"
#include "cli/progress_line.h"
#include "cli/report_clock.h"
#include "cli/run.h"
#include "engine/label.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tarvodex::cli {
namespace {

CommandLine Parse(std::vector<std::string> args) {
    args.insert(args.begin(), "tarvodex-cli");
    std::vector<const char*> argv;
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    return ParseCommandLine(static_cast<int>(argv.size()), argv.data());
}

struct LabelCase {
    const char* name;
    std::string given;
    std::string label;
};

class LabelTest : public testing::TestWithParam<LabelCase> {};

// As in the main window: trailing line breaks go, every other one becomes one space.
TEST_P(LabelTest, BecomesOneLine) {
    const CommandLine line = Parse({"-n", "301", "--label", GetParam().given});
    ASSERT_TRUE(line.Run) << line.Error;
    EXPECT_EQ(line.Options.Label, GetParam().label);
}

INSTANTIATE_TEST_SUITE_P(Labels, LabelTest,
                         testing::Values(LabelCase{"Plain", "Study 1", "Study 1"},
                                         LabelCase{"Lf", "Study 1\nsample A", "Study 1 sample A"},
                                         LabelCase{"CrLf", "a\r\nb\rc", "a b c"},
                                         LabelCase{"TrailingBreaks", "a\n\r\n", "a"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LabelTest, CountsCharactersNotBytes) {
    EXPECT_EQ(engine::CharacterCount("é–©a"), 4u);
    std::string fortyNine;
    for (int i = 0; i < 49; ++i)
        fortyNine += "é";
    EXPECT_TRUE(Parse({"-n", "301", "--label", fortyNine}).Run);
    const CommandLine tooLong = Parse({"-n", "301", "--label", fortyNine + "x"});
    EXPECT_FALSE(tooLong.Run);
    EXPECT_EQ(tooLong.ExitCode, kExitUsage);
    EXPECT_TRUE(tooLong.Error.starts_with("tarvodex-cli: --label: at most 49 characters\n"));
}

// Every command takes --threads, and leaves the count at 0 (one per usable core) without it.
TEST(ThreadsOptionTest, EveryCommandTakesIt) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--subjects", "301", "--simulate", "--format", "csv"},
          {"simulate", "--subjects", "301", "--variables", "5"},
          {"fit", "--data", "survey.csv", "--factors", "2"}}) {
        EXPECT_EQ(Parse(args).Options.Threads, 0u) << args[0];
        std::vector<std::string> limited = args;
        limited.insert(limited.end(), {"--threads", "3"});
        const CommandLine line = Parse(limited);
        EXPECT_TRUE(line.Run) << line.Error;
        EXPECT_EQ(line.Options.Threads, 3u) << args[0];
    }
}

// The data options' help lines, the same in the retention command and in fit: declared apart,
// their texts had drifted.
TEST(DataOptionsTest, BothCommandsDescribeThemAlike) {
    const std::string retention = Parse({"--help"}).Output;
    const std::string fit = Parse({"fit", "--help"}).Output;
    for (const char* option :
         {"-n,--subjects N ", "--data FILE ", "--matrix FILE ", "--columns NAME,NAME... ",
          "--missing ", "--missing-code TEXT ", "--correlation ", "--decimal-comma "}) {
        const auto lineOf = [option](const std::string& help) {
            const std::size_t start = help.find(std::string("  ") + option);
            // A long option name puts its text on the next line.
            const std::size_t end = start == std::string::npos ? start : help.find("\n  -", start);
            std::string line =
                start == std::string::npos ? std::string() : help.substr(start, end - start);
            // The retention command ties them to --data, which CLI11 adds to the line.
            if (const std::size_t needs = line.find(" Needs: --data"); needs != std::string::npos)
                line.erase(needs, 14);
            // The layout differs where the retention command's tie breaks the line.
            std::string words;
            for (const char c : line)
                if (!(c == ' ' || c == '\n') || (!words.empty() && words.back() != ' '))
                    words += c == '\n' ? ' ' : c;
            return words;
        };
        EXPECT_NE(lineOf(retention), "") << option;
        EXPECT_EQ(lineOf(retention), lineOf(fit)) << option;
    }
}

// A correlation matrix has no variables to choose, no cells to read as missing and no correlation
// to choose: both commands refuse these options with --matrix alike (fit once ignored them).
TEST(DataOptionsTest, MatrixRefusesDataFileOptionsInBothCommands) {
    const std::vector<std::string> retention{"--matrix", "m.csv", "-n", "197"};
    const std::vector<std::string> fit{"fit", "--matrix", "m.csv", "-n", "197", "--factors", "2"};
    for (const auto& [option, value] : {std::pair{"--columns", "Item.1,Item.2,Item.3"},
                                        {"--missing-code", "-9"},
                                        {"--correlation", "spearman"}}) {
        for (std::vector<std::string> args : {retention, fit}) {
            args.insert(args.end(), {option, value});
            const CommandLine line = Parse(args);
            EXPECT_FALSE(line.Run) << args[0] << " " << option;
            EXPECT_EQ(line.ExitCode, kExitUsage);
            EXPECT_TRUE(line.Error.starts_with("tarvodex-cli: " + std::string(option) +
                                               " requires --data\n"))
                << line.Error;
        }
    }
}

// What the full-information fit cannot go with is refused by name.
TEST(FullInformationOptionTest, RefusesWhatNeedsCompleteRowsOrOtherData) {
    const std::vector<std::string> fit{"fit", "--data", "d.csv", "--missing", "fiml"};
    const std::string rows = "--missing fiml: --bootstrap, --scores and --compare need complete "
                             "rows; choose --missing listwise";
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--factors", "2", "--correlation", "spearman"},
         "--missing fiml: the full-information fit is for continuous data with Pearson "
         "correlations; for ordinal items with missing values choose --missing pairwise (each "
         "polychoric correlation from the rows its two items share) or listwise"},
        {{"--factors", "2", "--method", "minres"},
         "--missing fiml: the full-information fit is maximum likelihood; leave out --method "
         "minres"},
        {{"--factors", "0"}, "--missing fiml: give at least one factor"},
        {{"--factors", "2", "--bootstrap", "200"}, rows},
        {{"--factors", "2", "--scores", "s.csv"}, rows},
        {{"--factors", "2", "--compare"}, rows},
    };
    for (const auto& [extra, message] : cases) {
        std::vector<std::string> args = fit;
        args.insert(args.end(), extra.begin(), extra.end());
        const CommandLine line = Parse(args);
        EXPECT_FALSE(line.Run) << message;
        EXPECT_TRUE(line.Error.starts_with("tarvodex-cli: " + message + "\n")) << line.Error;
    }
    std::vector<std::string> accepted = fit;
    accepted.insert(accepted.end(), {"--factors", "2"});
    const CommandLine line = Parse(accepted);
    EXPECT_TRUE(line.Run) << line.Error;
    EXPECT_TRUE(line.Options.FullInformation);
    EXPECT_FALSE(line.Options.Pairwise);
}

// The retention analysis takes --missing fiml, and refuses with it what resamples whole rows or
// is not Pearson's.
TEST(FullInformationOptionTest, RetentionRefusesWhatNeedsWholeRowsOrOtherCorrelations) {
    const std::vector<std::string> retention{"--data", "d.csv", "--missing", "fiml"};
    const std::string rows = "--missing fiml: the permutation and the bootstrap resample whole "
                             "rows, so they need complete ones; choose --missing listwise";
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--permute"}, rows},
        {{"--simulate", "--interval", "bootstrap"}, rows},
        {{"--simulate", "--correlation", "polychoric"},
         "--missing fiml is for continuous data: for ordinal items with missing values choose "
         "--correlation polychoric with --missing pairwise, or --missing listwise"},
        {{"--simulate", "--correlation", "spearman"},
         "--missing fiml models the values, not their ranks: choose --correlation pearson with "
         "it, or --missing pairwise or listwise with --correlation spearman"},
    };
    for (const auto& [extra, message] : cases) {
        std::vector<std::string> args = retention;
        args.insert(args.end(), extra.begin(), extra.end());
        const CommandLine line = Parse(args);
        EXPECT_FALSE(line.Run) << message;
        EXPECT_TRUE(line.Error.starts_with("tarvodex-cli: " + message + "\n")) << line.Error;
    }
    EXPECT_TRUE(Parse({"--data", "d.csv", "--missing", "em"})
                    .Error.starts_with("tarvodex-cli: --missing: \"em\" is not one of listwise, "
                                       "pairwise, fiml\n"));
    std::vector<std::string> accepted = retention;
    accepted.push_back("--simulate");
    const CommandLine line = Parse(accepted);
    EXPECT_TRUE(line.Run) << line.Error;
    EXPECT_TRUE(line.Options.FullInformation);
    EXPECT_FALSE(line.Options.Pairwise);
}

// The JSON's data object says how the missing values were handled and how long EM took.
TEST(FullInformationOptionTest, TheJsonSaysFiml) {
    const std::string file = TARVODEX_FIXTURES_DIR "/data/missing_at_random.csv";
    const char* const argv[] = {"tarvodex-cli", "--data",   file.c_str(), "--missing",
                                "fiml",         "--format", "json"};
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(cli::Run(7, argv, {in, out, err}, std::string("1767225600")), 0) << err.str();
    EXPECT_NE(out.str().find("\"data\": {\n    \"rows_used\": 300,\n    \"rows_dropped\": 178,\n"
                             "    \"missing\": \"fiml\",\n    \"em_iterations\": 28,\n"),
              std::string::npos)
        << out.str();
}

TEST(ReportClockTest, SourceDateEpochIsReadInUtc) {
    const ReportMoment epoch = ReportMomentFrom(std::string("0"));
    EXPECT_EQ(epoch.Date + " " + epoch.Time, "1970-01-01 00:00");
    const ReportMoment leapDay = ReportMomentFrom(std::string("1709251199"));
    EXPECT_EQ(leapDay.Date + " " + leapDay.Time, "2024-02-29 23:59");
    for (const char* bad : {"", "-1", "12.5", "1e9", " 1"})
        EXPECT_FALSE(ReportMomentFrom(std::string(bad)).FailureMessage.empty()) << bad;
    EXPECT_EQ(ReportMomentFrom(std::nullopt).Date.size(), 10u);
}

} // namespace
// Into a log (not a terminal) progress comes as whole lines, never rewritten with a carriage
// return; quiet, none comes at all.
TEST(ProgressLineTest, LogGetsWholeLinesAndQuietNone) {
    using namespace std::chrono_literals;
    for (const ProgressMode mode : {ProgressMode::Log, ProgressMode::Quiet}) {
        std::ostringstream err;
        const std::atomic<std::size_t> done{250};
        {
            const ProgressLine progress(err, mode, 1000, done, {5ms, 5ms});
            std::this_thread::sleep_for(60ms);
        }
        const std::string text = err.str();
        if (mode == ProgressMode::Quiet) {
            EXPECT_EQ(text, "");
            continue;
        }
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.find('\r'), std::string::npos);
        EXPECT_EQ(text.back(), '\n');
        EXPECT_EQ(text.rfind("Simulating: 250 of 1,000 replications", 0), 0u) << text;
    }
}

} // namespace tarvodex::cli
