// What the player feels: the game's buzzes, handed to a stand-in motor, follow the race. A
// whole level played by the bot, with its lane changes and shoves counted off the runners.
#include <gtest/gtest.h>

#include <vector>

#include "app/Autopilot.h"
#include "core/GameplayEvents.h"
#include "platform/haptics/Vibration.h"
#include "platform/store/KeyValueStore.h"
#include "race/GameManager.h"
#include "racers/Runner.h"
#include "support/CoreFixture.h"

namespace {

// Buzz lengths by kind, as the haptics service plays them.
constexpr int TICK_MS = 10;      // lane change
constexpr int BUMP_MS = 25;      // an opponent shoved off
constexpr int FINISH_MS = 40;    // the photo finish
constexpr int COMPLETE_MS = 30;  // the level completed
constexpr int CRASH_MS = 80;

std::vector<int> g_buzzes;
void Feel(int ms) {
    g_buzzes.push_back(ms);
}

int Count(int ms) {
    int n = 0;
    for (int b : g_buzzes) n += b == ms;
    return n;
}

struct Ended {
    bool complete = false, over = false;
    void Complete() { complete = true; }
    void Over() { over = true; }
};

class RaceHapticsTest : public testsupport::CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        g_buzzes.clear();
        engine::SetStandInMotor(&Feel);
    }
    void TearDown() override {
        engine::SetStandInMotor(nullptr);
        CoreFixture::TearDown();
    }

    // Plays a level with the bot until it is completed or lost; counts what the player did.
    void Race(int level, bool steer) {
        Game().GetStore().SetInt("CurrentLevel", level);
        for (const char* key : {"ChangedLanes", "AvoidedObstacles", "BumpedAI"}) Game().GetStore().SetInt(key, 1);
        BootWholeGame();
        GameplayEvents::LevelComplete.Subscribe(BasicDelegate::Of<&Ended::Complete>(&m_ended));
        GameplayEvents::GameOver.Subscribe(BasicDelegate::Of<&Ended::Over>(&m_ended));
        lanerush::Autopilot bot(Game(), {true, steer});
        bool wasChanging = false;
        for (int frame = 0; frame < 60 * 60 && !m_ended.complete && !m_ended.over; ++frame) {
            bot.BeforeFrame();
            Frames(1);
            Runner* player = GameManager::Instance()->PlayerRunner.Get();
            const bool changing = player && player->IsChangingLanes();
            m_laneChanges += changing && !wasChanging;
            wasChanging = changing;
            int thrown = 0;
            for (const auto& opponent : GameManager::Instance()->AIRacers()) thrown += opponent && opponent->IsThrown();
            m_thrown = std::max(m_thrown, thrown);
        }
        GameplayEvents::LevelComplete.Unsubscribe(BasicDelegate::Of<&Ended::Complete>(&m_ended));
        GameplayEvents::GameOver.Unsubscribe(BasicDelegate::Of<&Ended::Over>(&m_ended));
    }

    Ended m_ended;
    int m_laneChanges = 0;
    int m_thrown = 0;
};

TEST_F(RaceHapticsTest, ACompletedLevelTicksEachLaneChangeBumpsEachShoveAndCelebratesTheFinish) {
    Race(25, true);
    ASSERT_TRUE(m_ended.complete) << "the bot did not complete the level";
    ASSERT_GT(m_laneChanges, 0);
    ASSERT_GT(m_thrown, 0);
    EXPECT_EQ(Count(TICK_MS), m_laneChanges);
    // Opponents thrown in the same frame share one bump.
    EXPECT_GE(Count(BUMP_MS), 1);
    EXPECT_LE(Count(BUMP_MS), m_thrown);
    EXPECT_EQ(Count(FINISH_MS), 1);
    EXPECT_EQ(Count(COMPLETE_MS), 1);
    EXPECT_EQ(Count(CRASH_MS), 0);
    EXPECT_EQ(Count(TICK_MS) + Count(BUMP_MS) + 2, static_cast<int>(g_buzzes.size())) << "an unexpected buzz";
}

TEST_F(RaceHapticsTest, ACrashBuzzesLong) {
    Race(25, false);
    ASSERT_TRUE(m_ended.over) << "the runner never crashed";
    EXPECT_EQ(Count(CRASH_MS), 1);
    EXPECT_EQ(Count(COMPLETE_MS), 0);
    EXPECT_EQ(Count(FINISH_MS), 0);
}

TEST_F(RaceHapticsTest, WithVibrationSwitchedOffThePlayerFeelsNothing) {
    Game().GetStore().SetInt("HAPTICS", 0);
    Race(25, true);
    ASSERT_TRUE(m_ended.complete);
    ASSERT_GT(m_laneChanges, 0);
    EXPECT_TRUE(g_buzzes.empty());
}

}  // namespace
