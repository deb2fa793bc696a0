#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "app/CliSupport.h"
#include "platform/store/KeyValueStore.h"
#include "support/ScratchDir.h"

namespace {

// One race of a level from a fresh data folder (a first launch, so the race teaches), or, with
// `taught`, from one whose player has learnt the tutorial's lessons and races unprompted.
nlohmann::json RaceOf(int level, int reactionMs, bool taught = false) {
    testsupport::ScratchDir data{"lanerush-fair"};
    if (taught) {
        engine::KeyValueStore store(data.Path() / "store.sqlite");
        for (const char* key : {"ChangedLanes", "AvoidedObstacles", "BumpedAI"}) store.SetInt(key, 1);
    }
    auto r = testsupport::RunLanerush("sim --json --races 1 --autoplay --start-level " + std::to_string(level) +
                                          " --reaction-ms " + std::to_string(reactionMs),
                                      data.Path());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::istringstream lines(r.out);
    std::string line;
    std::getline(lines, line);
    return nlohmann::json::parse(line);
}

// Every distinct track can be won by a player who sees the race a quarter second late.
class FairnessTest : public ::testing::TestWithParam<int> {};

TEST_P(FairnessTest, APersonsReactionTimeWinsEveryLevel) {
    for (int level = GetParam(); level < GetParam() + 8; ++level) {
        nlohmann::json race = RaceOf(level, 250);
        EXPECT_EQ(race["result"], "complete") << "level " << level << ": " << race.dump();
        EXPECT_EQ(race["level"], level);
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, FairnessTest, ::testing::Values(0, 8, 16, 24, 32));

// Past the tutorial, whose prompts hold the race until the player moves and so carry even a
// slow one through its first race.
TEST(ReactionTime, ASlowEnoughPlayerLosesWhereAQuickOneWins) {
    EXPECT_EQ(RaceOf(12, 0, true)["result"], "complete");
    EXPECT_EQ(RaceOf(12, 2500, true)["result"], "crash");
}

}  // namespace
