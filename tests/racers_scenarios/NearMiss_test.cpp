// Near misses, in a race as it runs: the player's runner heads for an obstacle at its own
// speed and changes lanes (or not) a given time before the look ahead would have met it; the
// watch looks after every frame, as the race screen's flash does.
#include "racers/NearMiss.h"

#include <string>

#include "ScenarioFixture.h"

namespace {

using scenarios::EventCounter;

// Chunk 0 of level 4 is free of opponents from the player's start (15) to 31.
constexpr int LEVEL = 4;
constexpr float SCENE = 16.0f;
// Far enough ahead for the slowest tap time of the table at any speed of the level.
constexpr float OBSTACLE_AHEAD = 12.0f;
constexpr int MOST_FRAMES = 60 * 5;

struct NearMissCase {
    const char* name;
    bool obstacleInPlayersLane;
    // The lane change, this long before the crash would have come; negative: none.
    float tapSeconds;
    // A second lane change this many frames after the first (back into the obstacle's lane).
    int backAfterFrames;
    bool crash;
    int nearMisses;
};

class NearMiss : public scenarios::ScenarioFixture, public ::testing::WithParamInterface<NearMissCase> {
protected:
    // Running seconds left before the look ahead's reach meets the obstacle, were it in the
    // runner's lane: its near side's distance along the body's forward, less the reach.
    float SecondsToCrash(const Obstacle& obstacle) {
        const engine::CapsuleCollider& capsule = *obstacle.Capsule();
        const glm::vec3 centre = capsule.GetTransform().TransformPoint(capsule.Center());
        const engine::Transform& body = Player().BodyRoot()->GetTransform();
        const float nearSide = glm::dot(centre - body.Position(), body.Forward()) - capsule.Radius();
        return (nearSide - Runner::PLAYER_OBSTACLE_REACH) / Player().Speed();
    }
    void Look() {
        if (m_watch.Look(&Player())) ++m_heard;
    }
    NearMissWatch m_watch;
    int m_heard = 0;
};

TEST_P(NearMiss, OnlyALastMomentDodgeThatLivesIsOne) {
    const NearMissCase& c = GetParam();
    BootQuietLevel(LEVEL);
    StartFrozenRace();
    PlaceAt(Player(), SCENE);
    SettleInLane(Player(), false);
    ASSERT_GT(Player().Speed(), 0.0f);
    Obstacle& obstacle = PlaceObstacle(SCENE + OBSTACLE_AHEAD, !c.obstacleInPlayersLane);
    Look();
    Player().Follower()->SetSpeed(Player().Speed());
    EventCounter gameOver(GameplayEvents::GameOver);

    // Up to the tap: the obstacle comes nearer frame by frame; in the other lane the ray never
    // meets it, and the runner runs on past it.
    bool tapped = c.tapSeconds < 0.0f;
    for (int i = 0; i < MOST_FRAMES && !tapped; ++i) {
        Frames(1);
        Look();
        if (SecondsToCrash(obstacle) <= c.tapSeconds) {
            Tap();
            Look();
            tapped = true;
        }
    }
    ASSERT_TRUE(tapped) << "the obstacle never came within " << c.tapSeconds << " s";
    ASSERT_EQ(gameOver.Count(), 0) << "crashed before the tap";
    if (c.tapSeconds >= 0.0f && c.obstacleInPlayersLane && c.tapSeconds < NearMissWatch::LAST_MOMENT_SECONDS) {
        EXPECT_EQ(m_watch.Dodged(), &obstacle) << "the dodged obstacle is watched until passed";
        EXPECT_EQ(m_heard, 0) << "a near miss is told as the obstacle goes by, not at the tap";
    }

    // On until the obstacle is well behind the runner, or the crash.
    for (int i = 0; i < c.backAfterFrames; ++i) Frames(1), Look();
    if (c.backAfterFrames > 0) Tap(), Look();
    const glm::vec3 at = obstacle.Body()->GetTransform().Position();
    auto behind = [&] {
        const engine::Transform& body = Player().BodyRoot()->GetTransform();
        return glm::dot(at - body.Position(), body.Forward()) < -2.0f;
    };
    for (int i = 0; i < MOST_FRAMES && !behind() && !Player().Killed(); ++i) Frames(1), Look();
    EXPECT_EQ(Player().Killed(), c.crash);
    EXPECT_EQ(m_heard, c.nearMisses);
    // Frames later the same dodge is not told again.
    for (int i = 0; i < 30; ++i) Frames(1), Look();
    EXPECT_EQ(m_heard, c.nearMisses);
}

INSTANTIATE_TEST_SUITE_P(Situations, NearMiss,
                         ::testing::Values(NearMissCase{"DodgedATenthOfASecondBefore", true, 0.1f, 0, false, 1},
                                           NearMissCase{"DodgedAThirdOfASecondBefore", true, 0.3f, 0, false, 1},
                                           NearMissCase{"DodgedHalfASecondBefore", true, 0.5f, 0, false, 0},
                                           NearMissCase{"DodgedASecondBefore", true, 1.0f, 0, false, 0},
                                           NearMissCase{"NeverDodged", true, -1.0f, 0, true, 0},
                                           NearMissCase{"DodgedLateThenBackIntoIt", true, 0.38f, 11, true, 0},
                                           NearMissCase{"ObstacleInTheOtherLaneNoChange", false, -1.0f, 0, false, 0},
                                           NearMissCase{"ChangedIntoTheObstaclesLaneEarly", false, 1.0f, 0, true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
