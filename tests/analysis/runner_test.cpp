// SPDX-License-Identifier: GPL-3.0-or-later
// The stages as a front end drives them, one by one with its notes between, give what the
// straight run gives; a cancelled stage ends the run with no result.
#include "analysis/runner.h"

#include <atomic>
#include <gtest/gtest.h>
#include <memory>

namespace tarvodex::analysis {
namespace {

Request SurveyRequest(RandomSource source) {
    Request request;
    request.Data = std::make_shared<const PreparedData>(PrepareData(
        data::ReadDataFile(TARVODEX_FIXTURES_DIR "/data/survey.csv", {}), Correlation::Pearson));
    request.Source = source;
    request.Simulation.Replications = 100;
    request.Interval.Method = engine::IntervalMethod::Bootstrap;
    request.Resamples = 100;
    request.ModelCriteria.Hull = true;
    return request;
}

TEST(RunnerTest, StagesInTurnGiveTheStraightRunsResult) {
    const Request request = SurveyRequest(RandomSource::Permute);
    Runner runner(request, Asker::CommandLine);
    ASSERT_EQ(runner.Prepare(), "");
    ASSERT_TRUE(runner.NeedsRandom());
    EXPECT_EQ(runner.RandomSettings().Variables, 6u);
    ASSERT_TRUE(runner.RandomStage());
    ASSERT_TRUE(runner.NeedsBootstrap());
    ASSERT_TRUE(runner.BootstrapStage());
    EXPECT_EQ(runner.Bootstrap()->FailureMessage, "");
    const Result& staged = runner.Assemble();
    ASSERT_EQ(staged.FailureMessage, "");
    ASSERT_TRUE(runner.Criteria()); // into the assembled result
    const Result straight = analysis::Run(request);
    ASSERT_EQ(straight.FailureMessage, "");
    ASSERT_EQ(staged.Analysis.Components.size(), straight.Analysis.Components.size());
    for (std::size_t i = 0; i < straight.Analysis.Components.size(); ++i) {
        EXPECT_EQ(staged.Analysis.Components[i].Random, straight.Analysis.Components[i].Random);
        EXPECT_EQ(staged.Analysis.Components[i].Interval.Lower,
                  straight.Analysis.Components[i].Interval.Lower);
    }
    EXPECT_EQ(staged.Analysis.RetainedByParallelAnalysis,
              straight.Analysis.RetainedByParallelAnalysis);
    EXPECT_EQ(staged.RandomSource, straight.RandomSource);
    ASSERT_TRUE(straight.Criteria.Hull.Count.has_value());
    EXPECT_EQ(staged.Criteria.Hull.Count, straight.Criteria.Hull.Count);
}

// A front end's cache keeps each stage's result under its key: a setting that the stage does not
// read leaves the key as it was, one that it reads changes it.
TEST(RunnerTest, EachStagesKeyFollowsWhatTheStageReads) {
    struct Keys {
        std::string Random, Bootstrap, Criteria;
    };
    const auto keysOf = [](const Request& request) {
        Runner runner(request);
        EXPECT_EQ(runner.Prepare(), "");
        EXPECT_TRUE(runner.RandomStage());
        EXPECT_TRUE(runner.BootstrapStage());
        runner.Assemble();
        return Keys{runner.RandomKey(), runner.BootstrapKey(), runner.CriteriaKey()};
    };
    const Keys base = keysOf(SurveyRequest(RandomSource::Simulate));
    EXPECT_TRUE(base.Random.starts_with("simulate "));
    EXPECT_TRUE(base.Bootstrap.starts_with("bootstrap "));
    EXPECT_TRUE(base.Criteria.starts_with("criteria "));
    struct Change {
        const char* Name;
        void (*Apply)(Request&);
        bool Random, Bootstrap, Criteria; // whether each key changes
    };
    const Change changes[] = {
        {"divisor", [](Request& r) { r.Interval.Divisor = engine::DivisorChoice::SubjectsLessOne; },
         false, false, false},
        {"level", [](Request& r) { r.Interval.Level = 90.0; }, false, true, false},
        {"resamples", [](Request& r) { r.Resamples = 200; }, false, true, false},
        {"seed", [](Request& r) { r.Simulation.Seed = 2; }, true, true, true},
        {"replications", [](Request& r) { r.Simulation.Replications = 200; }, true, false, true},
        {"permuted", [](Request& r) { r.Source = RandomSource::Permute; }, true, false, true},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.Name);
        Request request = SurveyRequest(RandomSource::Simulate);
        change.Apply(request);
        const Keys changed = keysOf(request);
        EXPECT_EQ(changed.Random != base.Random, change.Random);
        EXPECT_EQ(changed.Bootstrap != base.Bootstrap, change.Bootstrap);
        EXPECT_EQ(changed.Criteria != base.Criteria, change.Criteria);
    }
}

TEST(RunnerTest, ACancelledStageEndsTheRun) {
    const std::atomic<bool> cancel{true};
    const Result result = Runner(SurveyRequest(RandomSource::Simulate)).Straight({&cancel});
    EXPECT_TRUE(result.Cancelled);
    EXPECT_TRUE(result.Analysis.Components.empty());
}

} // namespace
} // namespace tarvodex::analysis
