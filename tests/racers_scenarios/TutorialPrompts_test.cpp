// When the tutorial's obstacle and bump prompts come: only when the move they teach would do
// what they say, at a fixed time of running before an obstacle in the player's own lane, and
// with an opponent beside the player where a shove lands and leads into a clear lane.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "racers/TriggerVolumes.h"
#include "racers_scenarios/ScenarioFixture.h"

namespace scenarios {
namespace {

constexpr float SCENE = 40.0f;  // where the situations are set up, well into the race

class TutorialPrompts : public ScenarioFixture {
public:  // the table's situations set themselves up with these
    // A race whose obstacle and bump lessons are still to come, everyone frozen.
    void Boot() {
        Game().GetStore().SetInt("ChangedLanes", 1);
        BootLevel(3);
        if (HasFatalFailure()) return;
        for (Obstacle* obstacle : World().FindComponents<Obstacle>()) World().Destroy(obstacle->GetGameObject());
        Frames(1);
        StartFrozenRace();
        // Everyone else far out of the way until a situation needs them.
        for (size_t i = 0; i < m_game->AIRacers().size(); ++i) PlaceAt(Opponent(i), SCENE + 40.0f + 5.0f * i);
        PlaceAt(Player(), SCENE);
        SettleInLane(Player(), false);
    }
    // Ahead of the player's body along the track, `metres` on; in its lane or the other.
    Obstacle& ObstacleAhead(float metres, bool playersLane) {
        Obstacle& obstacle = PlaceObstacleAsDrawn(SCENE + metres);
        if (obstacle.InRightLane() == (playersLane ? Player().InRightLane() : !Player().InRightLane())) return obstacle;
        World().Destroy(obstacle.GetGameObject());
        Frames(1);
        // The drawn lane was the other one: the player takes it instead, so the flags agree.
        SettleInLane(Player(), !Player().InRightLane());
        return ObstacleAhead(metres, playersLane);
    }
    void OpponentAt(float metres, bool playersLane) {
        Runner& opponent = Opponent(0);
        SettleInLane(opponent, playersLane ? Player().InRightLane() : !Player().InRightLane());
        PlaceAt(opponent, SCENE + metres);
    }
};

struct Situation {
    const char* what;
    void (*setUp)(TutorialPrompts&, float due);
    bool obstaclePrompt, bumpPrompt;
};

// Level 3's runner runs about this fast: the distance it covers in the prompt's lead time.
constexpr float DUE = FTUECheck::OBSTACLE_PROMPT_SECONDS * 10.0f;

const Situation SITUATIONS[] = {
    {"an obstacle in the player's lane, due", [](TutorialPrompts& t, float d) { t.ObstacleAhead(d - 2.0f, true); },
     true, false},
    {"an obstacle in the player's lane, far", [](TutorialPrompts& t, float d) { t.ObstacleAhead(d + 6.0f, true); },
     false, false},
    {"an obstacle in the other lane", [](TutorialPrompts& t, float d) { t.ObstacleAhead(d - 2.0f, false); }, false,
     false},
    {"an opponent beside", [](TutorialPrompts& t, float) { t.OpponentAt(0.0f, false); }, false, true},
    {"an opponent 9 m ahead in the other lane", [](TutorialPrompts& t, float) { t.OpponentAt(9.0f, false); }, false,
     false},
    {"an opponent beside, a barrel just ahead in its lane",
     [](TutorialPrompts& t, float) {
         t.ObstacleAhead(3.0f, false);
         t.OpponentAt(0.0f, false);
     },
     false, false},
};

class TutorialPromptSituation : public TutorialPrompts, public ::testing::WithParamInterface<Situation> {};

TEST_P(TutorialPromptSituation, APromptComesOnlyWhenItsMoveWouldWork) {
    const Situation& c = GetParam();
    Boot();
    if (HasFatalFailure()) return;
    EventCounter obstacle(GameplayEvents::FTUE_AvoidObstacleEvent), bump(GameplayEvents::FTUE_BumpEnemyEvent);
    c.setUp(*this, DUE);
    if (HasFatalFailure()) return;
    Frames(2);
    EXPECT_EQ(obstacle.Count(), c.obstaclePrompt ? 1 : 0);
    EXPECT_EQ(bump.Count(), c.bumpPrompt ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Situations, TutorialPromptSituation, ::testing::ValuesIn(SITUATIONS),
                         [](const ::testing::TestParamInfo<Situation>& info) {
                             std::string name;
                             for (const char* c = info.param.what; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

}  // namespace
}  // namespace scenarios
