#include <string>

#include "ScenarioFixture.h"

namespace {

using scenarios::LANE_X;

constexpr int LEVEL = 4;
// Clear of every runner and of the player's tutorial volume (3 to 9 ahead of it).
constexpr float SCENE = 40.0f;

class ObstacleLaneBase : public scenarios::ScenarioFixture {
protected:
    void Boot() {
        BootQuietLevel(LEVEL);
        StartFrozenRace();
    }
    Runner& OpponentAt(size_t fromBack) { return Opponent(m_game->AIRacers().size() - 1 - fromBack); }
    float ObstacleX(Obstacle& o) { return o.Body()->GetTransform().LocalPosition().x; }
    float LaneX(bool right) { return right ? LANE_X : -LANE_X; }
    // A runner standing at the obstacle, its body `x` sideways under its root.
    void StandAt(Runner& r, float x) {
        PlaceAt(r, SCENE);
        SetBodyX(r, x);
    }
};

struct OccupiedCase {
    const char* name;
    float offsetTowardsOtherLane;
    bool moves;
};

class ObstacleLaneOccupied : public ObstacleLaneBase, public ::testing::WithParamInterface<OccupiedCase> {};

// The runner is put in place after the obstacle drew its lane, and the lane test is run again
// at once: the query has to see the runner where it was just put.
TEST_P(ObstacleLaneOccupied, ARunnerInTheTestCapsuleMovesTheObstacleOnce) {
    const OccupiedCase& c = GetParam();
    Boot();
    Obstacle& obstacle = PlaceObstacleAsDrawn(SCENE);
    const bool drawn = obstacle.InRightLane();
    ASSERT_FALSE(obstacle.SwitchedLanes()) << "moved with no runner near (its own or the track's colliders)";
    ASSERT_FLOAT_EQ(ObstacleX(obstacle), LaneX(drawn));

    const float towardsOther = drawn ? -1.0f : 1.0f;
    StandAt(OpponentAt(0), LaneX(drawn) + towardsOther * c.offsetTowardsOtherLane);
    obstacle.SetLane();
    EXPECT_EQ(obstacle.SwitchedLanes(), c.moves);
    const bool lane = c.moves ? !drawn : drawn;
    EXPECT_EQ(obstacle.InRightLane(), lane);
    EXPECT_FLOAT_EQ(ObstacleX(obstacle), LaneX(lane));
}

INSTANTIATE_TEST_SUITE_P(Offsets, ObstacleLaneOccupied,
                         ::testing::Values(OccupiedCase{"OnTheMarker", 0.0f, true},
                                           OccupiedCase{"CloseBeside", 0.6f, true},
                                           OccupiedCase{"NearTheMiddle", 1.3f, false},
                                           OccupiedCase{"InTheOtherLane", 2.0f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

class ObstacleLane : public ObstacleLaneBase {
protected:
    void SetUp() override {
        ObstacleLaneBase::SetUp();
        Boot();
    }
};

TEST_F(ObstacleLane, WithRunnersInBothLanesTheObstacleMovesOnceAndStays) {
    StandAt(OpponentAt(0), -LANE_X);
    StandAt(OpponentAt(1), LANE_X);
    Obstacle& obstacle = PlaceObstacleAsDrawn(SCENE);
    EXPECT_TRUE(obstacle.SwitchedLanes());
    const bool lane = obstacle.InRightLane();
    EXPECT_FLOAT_EQ(ObstacleX(obstacle), LaneX(lane));
    obstacle.SetLane();
    Frames(2);
    EXPECT_TRUE(obstacle.SwitchedLanes());
    EXPECT_EQ(obstacle.InRightLane(), lane);
    EXPECT_FLOAT_EQ(ObstacleX(obstacle), LaneX(lane));
}

TEST_F(ObstacleLane, ARunnerInOneLaneAlwaysLeavesTheObstacleInTheOther) {
    StandAt(OpponentAt(0), LANE_X);
    bool sawSwitch = false;
    bool sawStay = false;
    for (int i = 0; i < 16; ++i) {
        Obstacle& obstacle = PlaceObstacleAsDrawn(SCENE);
        EXPECT_FALSE(obstacle.InRightLane()) << "obstacle " << i;
        EXPECT_FLOAT_EQ(ObstacleX(obstacle), -LANE_X) << "obstacle " << i;
        (obstacle.SwitchedLanes() ? sawSwitch : sawStay) = true;
        World().Destroy(obstacle.GetGameObject());
        Frames(1);
    }
    // Both draws happened, so both paths of the test were taken.
    EXPECT_TRUE(sawSwitch);
    EXPECT_TRUE(sawStay);
}

}  // namespace
