#include <gtest/gtest.h>

#include <limits>

#include "core/GameplayEvents.h"
#include "platform/store/KeyValueStore.h"
#include "racers/Obstacle.h"
#include "support/RaceFixture.h"
#include "ui/GameScreenManager.h"
#include "ui/RaceScreens.h"
#include "ui/ScreenManager.h"

namespace {

class LevelFlowTest : public testsupport::RaceFixture {
protected:
    void SetUp() override {
        RaceFixture::SetUp();
        for (const char* key : {"ChangedLanes", "AvoidedObstacles", "BumpedAI"}) Game().GetStore().SetInt(key, 1);
    }
    // What a relaunch would read: the store file opened afresh, beside the running game's.
    int StoredOnDisk(const char* key, int fallback) {
        engine::KeyValueStore reader(Game().GetStore().File());
        return reader.GetInt(key, fallback);
    }
    UI::Screen* Current() { return UI::ScreenManager::Instance()->GetCurrentScreen(); }
    // Runs the player over the finish line and waits for the level-complete screen.
    void FinishRace() {
        GameplayEvents::SendRaceStartedEvent();
        Player().FinishedRace();
        for (int i = 0; i < 120 && !dynamic_cast<LevelCompleteScreen*>(Current()); ++i) Frames(1);
        ASSERT_NE(dynamic_cast<LevelCompleteScreen*>(Current()), nullptr);
    }
    void PressNextAndWaitForTheLevel() {
        bool built = false;
        m_game->OnLevelBuilt = [&] { built = true; };
        dynamic_cast<LevelCompleteScreen*>(Current())->LoadNextLevel();
        for (int i = 0; i < 10 && !built; ++i) Frames(1);
        m_game->OnLevelBuilt = nullptr;
        ASSERT_TRUE(built);
    }
};

TEST_F(LevelFlowTest, ACompletedLevelIsStoredTheMomentItIsCompletedAndOnlyOnce) {
    struct Case {
        int level;
        int storedAfter;
        int display;
        int displayAfter;
    };
    constexpr int MAX = std::numeric_limits<int>::max();
    // The last record loops back to the start of the last 20 (a 40-record table); the display
    // level counts up, and stays at the top of its range there.
    for (Case c : {Case{3, 4, 7, 8}, Case{39, 20, 7, 8}, Case{5, 6, MAX, MAX}}) {
        SCOPED_TRACE(c.level);
        Game().GetStore().SetInt("DisplayLevel", c.display);
        BootLevel(c.level);
        FinishRace();
        // Killed now, before Next is pressed, the game must come back on the next level.
        EXPECT_EQ(StoredOnDisk("CurrentLevel", -1), c.storedAfter);
        EXPECT_EQ(StoredOnDisk("DisplayLevel", -1), c.displayAfter);
        EXPECT_EQ(m_game->DisplayLevel(), c.display);  // what the screens show changes with Next
        PressNextAndWaitForTheLevel();
        EXPECT_EQ(StoredOnDisk("CurrentLevel", -1), c.storedAfter);
        EXPECT_EQ(StoredOnDisk("DisplayLevel", -1), c.displayAfter);
        EXPECT_EQ(m_game->CurrentScenarioGenerated(), c.storedAfter);
        EXPECT_EQ(m_game->DisplayLevel(), c.displayAfter);
        Restart();
    }
}

TEST_F(LevelFlowTest, CompletedLevelsLeaveNoScreensBehind) {
    BootLevel(2);
    for (int race = 0; race < 4; ++race) {
        SCOPED_TRACE(race);
        GameScreenManager::ReplaceScreen(GameScreenManager::ScreenID::GAMEPLAY_SCREEN, false);
        FinishRace();
        PressNextAndWaitForTheLevel();
        Frames(2);
        EXPECT_EQ(UI::ScreenManager::Instance()->GetScreenStackCount(), 1);
        EXPECT_EQ(UI::ScreenManager::Instance()->GetCanvas()->GetTransform().ChildCount(), 1);
    }
}

// A build for the track alone (the chunk listing) lays the chunks the race is built on, joined
// end to end, and stops there: no runner or obstacle is made for it.
TEST(TrackOnlyBuild, LaysTheRacesChunksAndNothingElse) {
    struct Case {
        int level;
        std::vector<std::string> chunks;  // as the race's own build lays them
    };
    const std::vector<Case> cases{{0, {"START", "JS01", "END"}}, {4, {"START", "JS05", "B08", "B09", "END"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        testsupport::ScratchDir data("lanerush-track-only");
        RegisterGameTypes();
        engine::EngineOptions options{LANERUSH_TEST_CONTENT_DIR, data.Path(), true};
        engine::Engine game(options);
        game.GetStore().SetInt("CurrentLevel", c.level);
        ASSERT_TRUE(game.GetScenes().LoadScene("Game", engine::LoadSceneMode::Single));
        game.Tick();
        GameManager* manager = GameManager::Instance();
        ASSERT_NE(manager, nullptr);
        bool built = false;
        manager->OnLevelBuilt = [&] { built = true; };
        manager->BuildTrackOnly(true);
        for (int i = 0; i < 10 && !built; ++i) game.Tick();
        manager->OnLevelBuilt = nullptr;
        ASSERT_TRUE(built);
        std::vector<std::string> names;
        for (const auto& chunk : *manager->CurrentRaceChunks()) names.push_back(chunk->GetGameObject().Name());
        EXPECT_EQ(names, c.chunks);
        EXPECT_FALSE(manager->PlayerRunner);
        EXPECT_TRUE(manager->AIRacers().empty());
        EXPECT_TRUE(game.GetWorld().FindComponents<Obstacle>().empty());
        EXPECT_GT(manager->GetTotalTrackLength(), 0.0f);
    }
}

}  // namespace
