// The shop's prices against what a winner is really paid: the bot wins nearly every race, so
// its coins per won level are the rule's measure (LookShop::WINNER_COINS_PER_LEVEL). A change
// to what a race pays that moves them far fails here, and the prices must follow.
#include <gtest/gtest.h>

#include <numeric>

#include "app/CliSupport.h"
#include "progression/LookShop.h"

namespace {

TEST(LookPrices, AWinnerBuysALookAboutEveryThreeLevels) {
    testsupport::CliResult r = testsupport::RunLanerush("sim --json --races 15");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    int64_t previous = 0, won = 0, wins = 0;
    for (const auto& race : testsupport::JsonLines(r)) {
        const int64_t coins = race["coins"].get<int64_t>();
        if (race["result"] == "complete" && race["place"] == 1) {
            won += coins - previous;
            ++wins;
        }
        previous = coins;
    }
    ASSERT_GE(wins, 12) << "the bot is meant to win most races";
    const double perLevel = static_cast<double>(won) / static_cast<double>(wins);
    EXPECT_NEAR(perLevel, static_cast<double>(LookShop::WINNER_COINS_PER_LEVEL),
                0.2 * LookShop::WINNER_COINS_PER_LEVEL);
    const auto looks = LookShop::Catalogue();
    const double averagePrice =
        std::accumulate(looks.begin(), looks.end(), 0.0,
                        [](double sum, const Look& l) { return sum + static_cast<double>(l.price); }) /
        static_cast<double>(looks.size());
    const double levelsPerLook = averagePrice / perLevel;
    EXPECT_GT(levelsPerLook, 2.5);
    EXPECT_LT(levelsPerLook, 3.5);
}

}  // namespace
