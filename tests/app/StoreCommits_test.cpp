// How often the game writes to disk: the store's commits (one journal sync each) counted over a
// level build and over whole races, played by the autopilot through the real screens as `sim`
// plays them. When each stored value was a commit of its own, a level-0 build took 3, the first
// race 13 and a later one 13 to 15; the game now saves at its save points, one commit each.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "app/Autopilot.h"
#include "app/Boot.h"
#include "app/CliSupport.h"
#include "core/GameplayEvents.h"
#include "core/StoredKeys.h"
#include "core/Tessary.h"
#include "platform/loop/Engine.h"
#include "platform/store/KeyValueStore.h"
#include "race/GameManager.h"
#include "racers/Runner.h"

namespace {

// Far more frames than any of these races or builds takes.
constexpr int MAX_FRAMES = 60 * 60 * 5;

struct Heard {
    int times = 0;
    void Hear() { ++times; }
};

class StoreCommits : public ::testing::Test {
protected:
    void SetUp() override { m_data = testsupport::MakeTempDir("lanerush-commits"); }
    void TearDown() override {
        m_bot.reset();
        m_game.reset();
        std::filesystem::remove_all(m_data);
    }

    // Boots the game over a store seeded with `level` (none: a fresh store) and the tutorial
    // seen or not; returns the commits of the level build, from the scene's request to the race
    // standing ready.
    uint64_t BootAndBuild(int level, bool tutorialSeen) {
        lanerush::CommonOptions options;
        options.contentDir = LANERUSH_TEST_CONTENT_DIR;
        options.dataDir = m_data;
        uint64_t beforeScene = 0;
        auto prepare = [&](engine::Engine& e) {
            if (level >= 0) VNCore::Varnel::SetInt(StoredKeys::CURRENT_LEVEL, level);
            if (tutorialSeen)
                for (const char* key :
                     {StoredKeys::CHANGED_LANES, StoredKeys::AVOIDED_OBSTACLES, StoredKeys::BUMPED_AI})
                    VNCore::Varnel::SetBool(key, true);
            beforeScene = e.GetStore().CommitCount();
        };
        m_game = lanerush::BootGame(options, true, prepare, nullptr);
        m_bot = std::make_unique<lanerush::Autopilot>(*m_game, lanerush::Autopilot::Settings{});
        m_manager = GameManager::Instance();
        EXPECT_NE(m_manager, nullptr);
        if (!m_manager) return 0;
        m_manager->OnLevelBuilt = [this] { m_built = true; };
        m_built = static_cast<bool>(m_manager->PlayerRunner);
        RunUntil([this] { return m_built; });
        EXPECT_TRUE(m_built) << "the level was never built";
        return Commits() - beforeScene;
    }

    uint64_t Commits() { return m_game->GetStore().CommitCount(); }

    template <typename Done>
    void RunUntil(Done done) {
        for (int i = 0; i < MAX_FRAMES && !done(); ++i) {
            m_bot->BeforeFrame();
            m_game->Tick();
        }
    }

    // One whole race as a player plays it: the start button, the race to the line, the
    // level-complete screen and its Next, until the next level's race stands ready. Returns the
    // commits up to the finish (the frame the player crosses the line included) and after it.
    std::pair<uint64_t, uint64_t> PlayRaceToTheNextLevel() {
        Heard finished;
        GameplayEvents::LevelComplete.Subscribe(BasicDelegate::Of<&Heard::Hear>(&finished));
        m_built = false;
        const uint64_t start = Commits();
        RunUntil([&] { return finished.times > 0; });
        const uint64_t atFinish = Commits();
        RunUntil([this] { return m_built; });
        GameplayEvents::LevelComplete.Unsubscribe(BasicDelegate::Of<&Heard::Hear>(&finished));
        EXPECT_EQ(finished.times, 1) << "the race was not won";
        EXPECT_TRUE(m_built) << "the next level was never built";
        return {atFinish - start, Commits() - atFinish};
    }

    std::filesystem::path m_data;
    std::unique_ptr<engine::Engine> m_game;
    std::unique_ptr<lanerush::Autopilot> m_bot;
    GameManager* m_manager = nullptr;
    bool m_built = false;
};

TEST_F(StoreCommits, PerLevelBuild) {
    struct Case {
        const char* name;
        int level;
        bool tutorialSeen;
        uint64_t commits;
    } cases[] = {
        {"the first level of a fresh store", -1, false, 0},
        {"level 0 again, tutorial seen", 0, true, 0},
        {"level 7", 7, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BootAndBuild(c.level, c.tutorialSeen), c.commits);
        TearDown();
        SetUp();
    }
}

TEST_F(StoreCommits, PerWholeRace) {
    struct Case {
        const char* name;
        int level;
        bool tutorialSeen;
        // The tutorial's prompts the bot meets on level 1 (change lanes, an obstacle in its lane;
        // the bump waits for an opponent beside it), the finish line (with a new best).
        uint64_t toTheFinish;
        uint64_t afterTheLine;  // the level-complete screen, Next, the next build
    } cases[] = {
        {"the first race, with the tutorial", -1, false, 3, 0},
        {"level 3", 3, true, 1, 0},
        {"level 12", 12, true, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BootAndBuild(c.level, c.tutorialSeen);
        const auto [toTheFinish, afterTheLine] = PlayRaceToTheNextLevel();
        EXPECT_EQ(toTheFinish, c.toTheFinish);
        EXPECT_EQ(afterTheLine, c.afterTheLine);
        RecordProperty(std::string(c.name) + " commits", static_cast<int>(toTheFinish + afterTheLine));
        TearDown();
        SetUp();
    }
}

}  // namespace
