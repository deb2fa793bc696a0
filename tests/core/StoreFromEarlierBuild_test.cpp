// A store written by the build before save points (commit ee6ac96, when every value was its
// own write): `lanerush sim --races 5`, then `lanerush settings --music off --vibration off`,
// then `PRAGMA wal_checkpoint(TRUNCATE)` so that the file stands alone. This build must read
// every value back as that build stored it, play on from it, and leave the store in the names,
// kinds and types that build wrote, so that going back to it (or on to the next) loses nothing.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/CliSupport.h"
#include "audio/SimpleHaptics.h"
#include "core/CoreServices.h"
#include "core/StoredKeys.h"
#include "progression/Experience.h"
#include "progression/SimpleBank.h"
#include "race/GameManager.h"
#include "ranking/ScoreManager.h"
#include "support/CoreFixture.h"
#include "support/SqliteClient.h"

namespace {

using VNCore::Varnel;

class StoreFromEarlierBuildTest : public testsupport::CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        m_engine.reset();
        std::filesystem::copy_file(
            std::filesystem::path(__FILE__).parent_path() / "data/store-before-save-points.sqlite",
            m_dataDir / "store.sqlite");
        Restart();
    }
};

TEST_F(StoreFromEarlierBuildTest, EveryValueReadsBackAsItWasStored) {
    BootWholeGame();
    GameManager* game = GameManager::InstanceIfAny();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->CurrentScenarioGenerated(), 5);
    EXPECT_EQ(game->DisplayLevel(), 6);
    EXPECT_EQ(VNGameplay::SimpleBank::Instance()->Money(), 335);
    EXPECT_EQ(VNGameplay::ExperienceManager::Instance()->Level(), 2);
    EXPECT_EQ(VNGameplay::ExperienceManager::Instance()->CurrentXP(), 500);
    const std::pair<std::string, int> bests[] = {
        {"Level0", 1262}, {"Level1", 1411}, {"Level2", 1664}, {"Level3", 1457}, {"Level4", 0}};
    for (const auto& [placement, best] : bests)
        EXPECT_EQ(VNGameplay::ScoreManager::Instance()->GetBestScore(&placement), best) << placement;
    for (const char* lesson : {StoredKeys::CHANGED_LANES, StoredKeys::AVOIDED_OBSTACLES, StoredKeys::BUMPED_AI})
        EXPECT_TRUE(Varnel::GetBool(lesson, false)) << lesson;
    EXPECT_FALSE(Audio()->MusicEnabled());
    EXPECT_TRUE(Audio()->SFXEnabled());
    EXPECT_FALSE(VNGameplay::SimpleHaptics::StoredSwitch());
    EXPECT_EQ(Core()->GetUseStats()->Launches(), 3) << "two launches stored, and this one";
}

TEST_F(StoreFromEarlierBuildTest, PlayingOnKeepsEveryKeyItsNameKindAndType) {
    m_engine.reset();
    auto result = testsupport::RunLanerush("sim --races 3 --json", m_dataDir);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::vector<nlohmann::json> races;
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);) races.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(races.size(), 3u);
    // On from where the stored progress left off.
    EXPECT_EQ(races[0]["level"], 5);
    EXPECT_EQ(races[0]["display_level"], 6);
    for (const auto& race : races) ASSERT_EQ(race["result"], "complete") << race.dump();
    EXPECT_GT(races[0]["coins"].get<int64_t>(), 335);

    // The rows as the earlier build writes them: the same keys (one more best score for each
    // race, stored at its finish), each of the same kind (1 int, 3 text) and type; and one row
    // the earlier build did not write, the Player bucket with the stars of each level whose
    // result screen showed.
    const auto& last = races.back();
    auto stars = [&](size_t race) { return std::to_string(races[race]["stars"].get<int>()); };
    const std::map<std::string, std::string> expected = {
        {"AvoidedObstacles", "1|integer|1"},
        {"Bank", "3|text|" + std::to_string(last["coins"].get<int64_t>())},
        {"BumpedAI", "1|integer|1"},
        {"ChangedLanes", "1|integer|1"},
        {"CurrentLevel", "1|integer|8"},
        {"DisplayLevel", "1|integer|9"},
        {"HAPTICS", "1|integer|0"},
        {"bestScoreLevel0", "1|integer|1262"},
        {"bestScoreLevel1", "1|integer|1411"},
        {"bestScoreLevel2", "1|integer|1664"},
        {"bestScoreLevel3", "1|integer|1457"},
        {"bestScoreLevel5", "1|integer|" + std::to_string(races[0]["best"].get<int>())},
        {"bestScoreLevel6", "1|integer|" + std::to_string(races[1]["best"].get<int>())},
        {"bestScoreLevel7", "1|integer|" + std::to_string(races[2]["best"].get<int>())},
        {"current_level", "1|integer|" + std::to_string(last["xp_level"].get<int>())},
        {"current_xp", "1|integer|" + std::to_string(last["xp"].get<int>())},
        {"save-bucket/Player", R"(3|text|{"items":{"LevelStars5":{"int":)" + stars(0) + R"(},"LevelStars6":{"int":)" +
                                   stars(1) + R"(}},"version":1})"},
        {"save-bucket/Settings", R"(3|text|{"items":{"MUSIC_ENABLED":{"int":0},"SFX_ENABLED":{"int":1}},"version":1})"},
        {"save-bucket/UseStats", R"(3|text|{"items":{"USESTATS_Launches":{"int":3}},"version":1})"},
    };
    const auto rows = testsupport::AllRowsWithSqlite3(m_dataDir / "store.sqlite");
    EXPECT_EQ(rows, expected);
}

}  // namespace
