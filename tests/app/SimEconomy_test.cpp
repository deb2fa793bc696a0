/*
 * Plays twenty won races and then one more in a second run over the same data folder, checking
 * that coins, experience and best scores grow and survive the restart. The figures are followed
 * from race to race in the JSON output, then compared with the values read straight from the store
 * file, so what is reported and what is saved must agree.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/CliSupport.h"
#include "support/SqliteClient.h"

namespace {

// Every output line has to be JSON: parse throws on anything else, an empty line included, which
// fails the test.
std::vector<nlohmann::json> Races(const testsupport::CliResult& r) {
    std::vector<nlohmann::json> races;
    std::istringstream lines(r.out);
    std::string line;
    while (std::getline(lines, line)) races.push_back(nlohmann::json::parse(line));
    return races;
}

std::string Stored(const std::filesystem::path& file, const std::string& key) {
    return testsupport::StoredWithSqlite3(file, key);
}

class SimEconomyTest : public ::testing::Test {
protected:
    void SetUp() override { m_data = testsupport::MakeTempDir("lanerush-economy"); }
    void TearDown() override { std::filesystem::remove_all(m_data); }
    std::filesystem::path m_data;
};

TEST_F(SimEconomyTest, WonRacesGrowCoinsAndExperienceAndBestScoresOutliveARestart) {
    auto first = testsupport::RunLanerush("sim --json --races 20 --autoplay", m_data);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    auto races = Races(first);
    ASSERT_EQ(races.size(), 20u);
    int64_t coins = 0;
    int xp = 0;
    for (const auto& race : races) {
        // Stops at the first race not won, since the running totals below assume a reward for each
        // one.
        ASSERT_EQ(race["result"], "complete") << race.dump();
        EXPECT_GT(race["score"].get<int>(), 0) << race.dump();
        EXPECT_GE(race["best"].get<int>(), race["score"].get<int>()) << race.dump();
        EXPECT_GT(race["coins"].get<int64_t>(), coins) << race.dump();
        // Each win adds exactly 100, starting from 0 in the fresh folder, so the twentieth race
        // must report 2000.
        EXPECT_EQ(race["xp"].get<int>(), xp + 100) << race.dump();
        EXPECT_GE(race["xp_level"].get<int>(), 1) << race.dump();
        coins = race["coins"].get<int64_t>();
        xp = race["xp"].get<int>();
    }
    // Only the first and last races are compared, because a single win need not raise the
    // experience level.
    EXPECT_GT(races.back()["xp_level"].get<int>(), races.front()["xp_level"].get<int>());

    // The same first track again, in a new run over the same data.
    auto second = testsupport::RunLanerush("sim --json --races 1 --autoplay --start-level 0", m_data);
    // The start level is named because stored progress has moved past level 0 by now.
    ASSERT_EQ(second.exitCode, 0) << second.err;
    auto again = Races(second);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_GE(again[0]["best"].get<int>(), races[0]["score"].get<int>()) << "the first run's best is kept";
    EXPECT_GT(again[0]["coins"].get<int64_t>(), coins) << "the bank carries over";
    EXPECT_EQ(again[0]["xp"].get<int>(), xp + 100);

    const auto store = m_data / "store.sqlite";
    EXPECT_EQ(Stored(store, "Bank"), std::to_string(again[0]["coins"].get<int64_t>()));
    EXPECT_EQ(Stored(store, "current_xp"), std::to_string(again[0]["xp"].get<int>()));
    EXPECT_EQ(Stored(store, "current_level"), std::to_string(again[0]["xp_level"].get<int>()));
    // The key ends in the level index, so races[1] belongs to it. That track was raced once, hence
    // equality; level 0 was raced twice and either run may hold its best, hence only a lower bound
    // below.
    EXPECT_EQ(Stored(store, "bestScoreLevel1"), std::to_string(races[1]["best"].get<int>()));
    EXPECT_GE(std::stoi(Stored(store, "bestScoreLevel0")), races[0]["score"].get<int>());
}

}  // namespace
