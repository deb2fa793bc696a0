// What a kill would leave: the store file opened afresh beside the running game, before and
// after the race's save points. Between them the game's writes wait in memory; at each one
// they reach the disk together.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/store/KeyValueStore.h"
#include "progression/Experience.h"
#include "progression/SimpleBank.h"
#include "ranking/ScoreManager.h"
#include "support/RaceFixture.h"
#include "ui/GameScreenManager.h"
#include "ui/RaceScreens.h"
#include "ui/ScreenManager.h"

namespace {

using VNGameplay::ExperienceManager;
using VNGameplay::ScoreManager;
using VNGameplay::SimpleBank;

class SavePointsTest : public testsupport::RaceFixture {
protected:
    engine::KeyValueStore Disk() { return engine::KeyValueStore(Game().GetStore().File()); }
    void PastTheTutorial() {
        for (const char* key : {"ChangedLanes", "AvoidedObstacles", "BumpedAI"}) Game().GetStore().SetInt(key, 1);
    }
    // The gameplay screen's countdown starts the race, as after the start button.
    void StartRace() {
        GameScreenManager::ReplaceScreen(GameScreenManager::ScreenID::GAMEPLAY_SCREEN, false);
        for (int i = 0; i < 60 * 5 && m_game->GameState() != STATE_PLAY; ++i) Frames(1);
        ASSERT_EQ(m_game->GameState(), STATE_PLAY);
    }
    bool OnAResultScreen() {
        UI::Screen* screen = UI::ScreenManager::Instance()->GetCurrentScreen();
        return dynamic_cast<LevelCompleteScreen*>(screen) || dynamic_cast<GameOverScreen*>(screen);
    }
};

TEST_F(SavePointsTest, WhatARacePaysReachesTheDiskWhenTheRaceEndsWonOrLost) {
    struct Case {
        const char* name;
        std::function<void(Runner&)> end;
        int levelOnDisk;
        int xpOnDisk;  // -1: none stored
    } cases[] = {
        {"over the finish line", [](Runner& player) { player.FinishedRace(); }, 6, 100},
        {"into an obstacle", [](Runner& player) { player.KillRagdoll(); }, 5, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        std::filesystem::remove(m_dataDir / "store.sqlite");
        PastTheTutorial();
        BootLevel(5);
        StartRace();
        Frames(30);
        Opponent(0).ThrowRagdoll();
        Frames(1);
        const int64_t paid = SimpleBank::Instance()->Money();
        ASSERT_GT(paid, 0);
        EXPECT_EQ(Game().GetStore().GetString("Bank"), std::to_string(paid)) << "the game reads what it set at once";
        EXPECT_FALSE(Disk().HasKey("Bank")) << "and keeps it in memory until the race ends";

        c.end(Player());
        {
            engine::KeyValueStore disk = Disk();
            EXPECT_EQ(disk.GetString("Bank"), std::to_string(SimpleBank::Instance()->Money()));
            EXPECT_GE(SimpleBank::Instance()->Money(), paid);
            EXPECT_EQ(disk.GetInt("CurrentLevel", -1), c.levelOnDisk);
            EXPECT_EQ(disk.GetInt("current_xp", -1), c.xpOnDisk);
        }

        // The result screen's score panel records a new best as it starts, and saves it then.
        for (int i = 0; i < 240 && !OnAResultScreen(); ++i) Frames(1);
        ASSERT_TRUE(OnAResultScreen());
        Frames(3);
        const int best = ScoreManager::Instance()->BestScore();
        EXPECT_GT(best, 0);
        EXPECT_EQ(Disk().GetInt("bestScoreLevel5", -1), best);
    }
}

}  // namespace
