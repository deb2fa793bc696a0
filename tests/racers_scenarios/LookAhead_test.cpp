/*
 * Checks at what distance a runner's forward probe reacts to an obstacle, and what follows: the
 * player is killed and game over is sent, while an opponent changes lanes. The scenes boot level 4
 * without its own obstacles, stop the runners, then place an obstacle ahead of one of them. The
 * reach test moves a stopped runner by hand, two others give it its speed back, and the last calls
 * the probe directly with no frame in between.
 */
#include "ScenarioFixture.h"

namespace {

using scenarios::EventCounter;
using scenarios::LANE_X;

// Chunk 0 of level 4 is free of opponents from the player's start (15) to 31.
constexpr int LEVEL = 4;
// The farthest point a scene names is SCENE + 8 = 26, still short of 31.
constexpr float SCENE = 18.0f;

struct ReachCase {
    const char* name;
    bool player;
    float reach;
};

class LookAheadReach : public scenarios::ScenarioFixture, public ::testing::WithParamInterface<ReachCase> {};

// The runner is walked towards the obstacle in steps much finer than one frame's run, and one
// frame is run at each step: the reaction must come on the first step inside the reach.
TEST_P(LookAheadReach, ReactsOnTheFirstFrameTheObstacleIsWithinReach) {
    const ReachCase& c = GetParam();
    BootQuietLevel(LEVEL);
    StartFrozenRace();
    Runner& r = c.player ? Player() : Opponent(m_game->AIRacers().size() - 1);
    PlaceAt(r, SCENE);
    const bool startedRight = r.InRightLane();
    PlaceObstacle(SCENE + 2.5f, startedRight);
    EventCounter gameOver(GameplayEvents::GameOver);

    // Distances measured on the last step without a reaction and on the step that reacted. If the
    // very first step reacts, before keeps 1e9 and the check against reach + 0.05 fails, so a
    // start already inside the reach cannot pass.
    float before = 1e9f;
    float at = -1.0f;
    bool reacted = false;
    for (float k = 0.0f; k < 2.5f && !reacted; k += 0.02f) {
        PlaceAt(r, SCENE + k);
        // Measured before the frame, because the reaction in that frame may move the body.
        const float seen = ObstacleDistanceAhead(r);
        Frames(1);
        reacted = c.player ? r.Killed() : r.IsChangingLanes();
        (reacted ? at : before) = seen;
        if (!reacted) {
            ASSERT_EQ(gameOver.Count(), 0) << "at " << seen;
        }
    }
    ASSERT_TRUE(reacted);
    // The two distances must lie on either side of the reach. For the player, at must be no more
    // than 0.5 and before between 0.5 and 0.55, a gap the 0.02 steps can meet.
    EXPECT_LE(at, c.reach);
    EXPECT_GT(before, c.reach);
    EXPECT_LT(before, c.reach + 0.05f) << "the walk did not come close to the threshold";
    if (c.player) {
        EXPECT_EQ(gameOver.Count(), 1);
        EXPECT_TRUE(r.IsThrown());
        EXPECT_EQ(r.BodyRoot()->Layer(), Runner::THROWN_LAYER);
        EXPECT_EQ(r.Follower()->Speed(), 0.0f);
    } else {
        EXPECT_EQ(gameOver.Count(), 0);
        EXPECT_FALSE(r.IsThrown());
        EXPECT_FALSE(r.Killed());
        EXPECT_NE(r.InRightLane(), startedRight);
    }
}

INSTANTIATE_TEST_SUITE_P(Runners, LookAheadReach,
                         ::testing::Values(ReachCase{"Player", true, 0.5f}, ReachCase{"Opponent", false, 1.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

class LookAhead : public scenarios::ScenarioFixture {
protected:
    void SetUp() override {
        ScenarioFixture::SetUp();
        BootQuietLevel(LEVEL);
        StartFrozenRace();
    }
    Runner& Nearest() { return Opponent(m_game->AIRacers().size() - 1); }
};

TEST_F(LookAhead, TheGameOverScreenReplacesTheCurrentOneTwoScaledSecondsAfterTheCrash) {
    PlaceObstacle(TrackDistance(Player()) + 4.0f, Player().InRightLane());
    // The stack depth must be the same at the end, which tells a replaced screen from one pushed
    // on top.
    const int depth = UI::ScreenManager::Instance()->GetScreenStackCount();
    UI::Screen* shown = CurrentScreen();
    ASSERT_NE(shown, nullptr);
    ASSERT_FALSE(Showing<GameOverScreen>());
    EventCounter gameOver(GameplayEvents::GameOver);
    Player().Follower()->SetSpeed(Player().Speed());
    for (int i = 0; i < 120 && !Player().Killed(); ++i) Frames(1);
    ASSERT_TRUE(Player().Killed());
    EXPECT_EQ(gameOver.Count(), 1);
    const double crash = ScaledNow();

    while (ScaledNow() - crash < 1.9) Frames(1);
    // The limits 1.9 and 2.05 bracket the two seconds, with room for the part of a frame by which
    // each loop overruns.
    EXPECT_EQ(CurrentScreen(), shown) << "game over shown early";
    while (ScaledNow() - crash < 2.05) Frames(1);
    EXPECT_TRUE(Showing<GameOverScreen>());
    EXPECT_EQ(UI::ScreenManager::Instance()->GetScreenStackCount(), depth);
    EXPECT_EQ(gameOver.Count(), 1);
}

TEST_F(LookAhead, AnOpponentDodgesAnObstacleInItsLaneAndRunsOnInTheOther) {
    Runner& opponent = Nearest();
    PlaceAt(opponent, SCENE);
    const bool startedRight = opponent.InRightLane();
    Obstacle& obstacle = PlaceObstacle(SCENE + 6.0f, startedRight);
    opponent.Follower()->SetSpeed(opponent.Speed());
    for (int i = 0; i < 90; ++i) {
        Frames(1);
        ASSERT_FALSE(opponent.IsThrown()) << "frame " << i;
        ASSERT_EQ(opponent.Follower()->Speed(), opponent.Speed()) << "frame " << i;
    }
    EXPECT_GT(TrackDistance(opponent), SCENE + 8.0f) << "the opponent never got past the obstacle";
    EXPECT_FALSE(opponent.Killed());
    EXPECT_NE(opponent.InRightLane(), startedRight);
    EXPECT_FLOAT_EQ(BodyX(opponent), startedRight ? -LANE_X : LANE_X);
    // The obstacle is still in the lane it was given, so it was the opponent that made way.
    EXPECT_FLOAT_EQ(obstacle.Body()->GetTransform().LocalPosition().x, startedRight ? LANE_X : -LANE_X);
}

// No frame runs between the moves and the checks: the ray has to find the colliders where
// their transforms were put just now.
TEST_F(LookAhead, TheProbeSeesAnObstacleMovedEarlierInTheSameFrame) {
    Runner& opponent = Nearest();
    PlaceAt(opponent, SCENE);
    Obstacle& obstacle = PlaceObstacle(SCENE + 1.0f, opponent.InRightLane());
    ASSERT_LT(ObstacleDistanceAhead(opponent), Runner::OPPONENT_OBSTACLE_REACH);
    engine::Transform& root = obstacle.GetTransform();
    const glm::vec3 near = root.Position();
    // About 6 ahead of the opponent, well past its reach of 1.5.
    const glm::vec3 far = near + opponent.GetTransform().Forward() * 5.0f;

    root.SetPosition(far);
    opponent.CheckObstacleInFrontOfRacer();
    EXPECT_FALSE(opponent.IsChangingLanes()) << "the probe saw the obstacle where it was";

    root.SetPosition(near);
    opponent.CheckObstacleInFrontOfRacer();
    EXPECT_TRUE(opponent.IsChangingLanes()) << "the probe missed the obstacle where it is now";

    PlaceAt(Player(), SCENE);
    // The root is 0.6 away though the player's reach is 0.5, since the ray measures to the
    // collider's surface and not to the root.
    root.SetPosition(Player().GetTransform().Position() + Player().GetTransform().Forward() * 0.6f);
    // The obstacle was lined up with the opponent's lane, which need not be the player's.
    SetObstacleX(obstacle, BodyX(Player()));
    Player().CheckObstacleInFrontOfRacer();
    EXPECT_TRUE(Player().Killed());
}

}  // namespace
