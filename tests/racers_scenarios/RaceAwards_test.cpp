/*
 * Runs whole races through the booted game and checks what a racer earns: points for distance,
 * then points, coins and experience for a thrown opponent and for the finish, and what a crash
 * leaves. The first test also checks the names that opponents and the player carry into the
 * ranking. The reward tests start the race by event, move it on by frames and read score and coins
 * from shared singletons. Most pay is asserted as a difference, so a snapshot has to be taken
 * before the event whose reward it measures.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "core/GameplayEvents.h"
#include "platform/render/TextMesh.h"
#include "platform/ui/Graphics.h"
#include "progression/Experience.h"
#include "progression/SimpleBank.h"
#include "racers/RandomAINameManager.h"
#include "ranking/Ranking.h"
#include "ranking/ScoreManager.h"
#include "support/RaceFixture.h"
#include "ui/GameScreenManager.h"
#include "ui/ScreenManager.h"

using VNGameplay::ExperienceManager;
using VNGameplay::Ranking;
using VNGameplay::ScoreManager;
using VNGameplay::SimpleBank;

namespace {

class RaceAwardsTest : public testsupport::RaceFixture {
protected:
    // A player past the tutorial, so no prompt holds the race.
    void BootPastTutorial(int level) {
        // These go into the store before the level boots, so the level finds them set whenever it
        // reads them.
        for (const char* key : {"ChangedLanes", "AvoidedObstacles", "BumpedAI"}) Game().GetStore().SetInt(key, 1);
        BootLevel(level);
    }
    // The gameplay screen goes up before the race starts, because HudText searches under whatever
    // screen is current. The frames between the steps let the screen and then the start event take
    // effect.
    void StartRace() {
        GameScreenManager::ReplaceScreen(GameScreenManager::ScreenID::GAMEPLAY_SCREEN, false);
        Frames(2);
        GameplayEvents::SendRaceStartedEvent();
        Frames(1);
    }
    int Score() { return ScoreManager::Instance()->Score(); }
    int64_t Coins() { return SimpleBank::Instance()->Money(); }
    // Gives null when the path matches nothing or the object has no Text, so tests assert on the
    // pointer before reading its text. A current screen must exist, as the lookup starts from it.
    engine::Text* HudText(const std::string& path) {
        UI::Screen* screen = UI::ScreenManager::Instance()->GetCurrentScreen();
        engine::Transform* t = screen->GetGameObject().GetTransform().Find(path);
        return t ? t->GetGameObject().GetComponent<engine::Text>() : nullptr;
    }
};

TEST_F(RaceAwardsTest, OpponentsWearDistinctNamesFromTheTableAndThePlayerRanksAsYou) {
    BootLevel(5);
    Frames(2);
    const auto& table = RandomAINameManager::Table();
    std::set<std::string> seen;
    // With a single opponent the check for distinct names would hold trivially.
    ASSERT_GE(m_game->AIRacers().size(), 2u);
    for (const auto& opponent : m_game->AIRacers()) {
        auto* label = opponent->GetGameObject()
                          .GetTransform()
                          .Find("Body/NameLabel")
                          ->GetGameObject()
                          .GetComponent<engine::TextMesh>();
        EXPECT_NE(std::find(table.begin(), table.end(), label->Text()), table.end()) << label->Text();
        EXPECT_TRUE(label->GetGameObject().ActiveInHierarchy());
        seen.insert(label->Text());
    }
    // A set drops duplicates, so equal sizes mean that no two opponents share a name.
    EXPECT_EQ(seen.size(), m_game->AIRacers().size());
    EXPECT_FALSE(Player().GetGameObject().GetTransform().Find("Body/NameLabel")->GetGameObject().ActiveSelf());
    const auto& ranked = Ranking::RankedPlayers();
    EXPECT_EQ(ranked.size(), m_game->AIRacers().size() + 1);
    int locals = 0;
    for (const auto* p : ranked)
        if (p->IsLocalPlayer()) {
            ++locals;
            EXPECT_EQ(p->Name(), "YOU");
        }
    // The name check in the loop runs only for local players; without this count it would pass if
    // there were none.
    EXPECT_EQ(locals, 1);
}

TEST_F(RaceAwardsTest, DistanceThrowsAndTheFinishArePaidAndShown) {
    SimpleBank::Instance()->OverrideMoney(40);
    BootPastTutorial(5);
    const int64_t coinsAtStart = Coins();
    StartRace();
    EXPECT_EQ(ScoreManager::Instance()->Placement(), "Level5");
    Frames(60);
    const int afterRunning = Score();
    EXPECT_GT(afterRunning, 0) << "points for the distance covered";
    ASSERT_NE(HudText("Hud/GameHud/Score/ScoreLabel/Score"), nullptr);
    EXPECT_EQ(HudText("Hud/GameHud/Score/ScoreLabel/Score")->text, std::to_string(afterRunning));

    // The live ranking on the gameplay screen leads with the front runner.
    ASSERT_NE(HudText("Hud/GameHud/Ranking/RealTimeRanking/Row1/Name"), nullptr);
    EXPECT_EQ(HudText("Hud/GameHud/Ranking/RealTimeRanking/Row1/Name")->text, Ranking::RankedPlayers().front()->Name());

    const int64_t coins = Coins();
    Opponent(0).ThrowRagdoll();
    Frames(1);
    // A lower bound, because the player runs on during the frame and distance points can come on
    // top of the 100. Coins must match exactly.
    EXPECT_GE(Score() - afterRunning, 100);
    EXPECT_EQ(Coins() - coins, 5);

    const int xp = ExperienceManager::Instance()->CurrentXP();
    const int before = Score();
    // Read before the finish event, since the place at that moment picks the expected reward.
    const int place = Player().CurrentPlace();
    GameplayEvents::SendLevelCompleteEvent();
    // Places count from 1 and those past fourth share the last entry: second place gives index
    // min(2, 4) - 1 = 1 and 600 points, sixth gives index 3 and 200.
    const int bonus[] = {1000, 600, 400, 200};
    EXPECT_GE(Score() - before, bonus[std::min(place, 4) - 1]);
    // The 20 points of slack are far below the smallest gap between two bonuses, 200, so the bonus
    // of a neighbouring place would still fail.
    EXPECT_LT(Score() - before, bonus[std::min(place, 4) - 1] + 20);
    const int coinsFor[] = {50, 30, 20, 10};
    // The snapshot dates from before the throw, so the 5 coins it paid are taken off first; second
    // place must leave 30.
    EXPECT_EQ(Coins() - coins - 5, coinsFor[std::min(place, 4) - 1]);
    EXPECT_EQ(ExperienceManager::Instance()->CurrentXP() - xp, 100);
    EXPECT_EQ(Game().GetStore().GetString("Bank"), std::to_string(Coins()));
    // The new best is stored with the finish, before any result screen; the keeper still
    // answers with the old one, so the result screen marks the new best.
    EXPECT_EQ(Game().GetStore().GetInt("bestScoreLevel5", -1), Score());
    EXPECT_EQ(ScoreManager::Instance()->BestScore(), 0);

    const int final = Score();
    Frames(30);
    EXPECT_EQ(Score(), final) << "nothing more once the race is over";

    // The level-complete panel counts the race's coins up from the balance it started with.
    auto panelTemplate = Game().GetResources().LoadTemplate("Prefabs/UI/LevelCompleteRewards");
    engine::GameObject& panel =
        engine::Instantiate(Game().GetWorld(), *panelTemplate, nullptr, nullptr, nullptr, &Game().GetResources());
    Frames(1);
    auto* coinText =
        panel.GetTransform().Find("Counters/Counters/Coins/Value")->GetGameObject().GetComponent<engine::Text>();
    EXPECT_EQ(coinText->text, std::to_string(coinsAtStart) + " coins");
    Frames(120);
    // With 40 coins at the start, one throw and a second place, the text would run from 40 to 40 +
    // 5 + 30 = 75.
    EXPECT_EQ(coinText->text, std::to_string(Coins()) + " coins");
}

TEST_F(RaceAwardsTest, ACrashStopsTheScoreAndPaysNoFinish) {
    BootPastTutorial(5);
    StartRace();
    Frames(30);
    const int64_t coins = Coins();
    const int xp = ExperienceManager::Instance()->CurrentXP();
    Player().KillRagdoll();
    // Read with no frame in between, so the 60 frames that follow would show up as a difference if
    // running still paid.
    const int atCrash = Score();
    Frames(60);
    EXPECT_EQ(Score(), atCrash);
    EXPECT_GT(atCrash, 0);
    EXPECT_EQ(Game().GetStore().GetInt("bestScoreLevel5", -1), atCrash) << "stored at the crash";
    EXPECT_EQ(Coins(), coins);
    EXPECT_EQ(ExperienceManager::Instance()->CurrentXP(), xp);
}

}  // namespace
