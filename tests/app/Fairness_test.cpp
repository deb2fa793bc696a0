#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "app/CliSupport.h"

namespace {

// One race of a level from a fresh data folder (a first launch, so level 0 teaches).
nlohmann::json RaceOf(int level, int reactionMs) {
    auto r = testsupport::RunLanerush("sim --json --races 1 --autoplay --start-level " + std::to_string(level) +
                                      " --reaction-ms " + std::to_string(reactionMs));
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

TEST(ReactionTime, ASlowEnoughPlayerLosesWhereAQuickOneWins) {
    EXPECT_EQ(RaceOf(3, 0)["result"], "complete");
    EXPECT_EQ(RaceOf(3, 1500)["result"], "crash");
}

}  // namespace
