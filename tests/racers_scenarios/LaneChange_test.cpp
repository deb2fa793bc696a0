#include <string>

#include "ScenarioFixture.h"

namespace {

using scenarios::BODY_RADIUS;
using scenarios::LANE_X;

constexpr int LEVEL = 4;
constexpr float SCENE = 20.0f;

class LaneChangeBase : public scenarios::ScenarioFixture {
protected:
    void Boot() {
        BootQuietLevel(LEVEL);
        StartFrozenRace();
        PlaceAt(Player(), SCENE);
    }
    Runner& OpponentAt(size_t fromBack) { return Opponent(m_game->AIRacers().size() - 1 - fromBack); }
    // Settles the opponent in the right lane away from everyone, then puts it level with the
    // player so that its body collider is `gap` from the player's body origin along the probe.
    void PutBeside(Runner& opponent, float gap) {
        SettleInLane(opponent, true);
        PlaceAt(opponent, TrackDistance(Player()));
        SetBodyX(opponent, BodyX(Player()) + gap + BODY_RADIUS);
    }
};

struct ShoveCase {
    const char* name;
    float gap;
    bool thrown;
};

class ShoveReach : public LaneChangeBase, public ::testing::WithParamInterface<ShoveCase> {};

TEST_P(ShoveReach, ATapThrowsAnOpponentBesideOnlyWithinTheProbe) {
    const ShoveCase& c = GetParam();
    Boot();
    SettleInLane(Player(), false);
    Runner& opponent = OpponentAt(0);
    PutBeside(opponent, c.gap);
    scenarios::EventCounter shoved(GameplayEvents::OpponentShoved);
    Tap();
    EXPECT_EQ(opponent.IsThrown(), c.thrown);
    EXPECT_EQ(shoved.Count(), c.thrown ? 1 : 0) << "a landed shove is told once, a missed one never";
    EXPECT_EQ(opponent.BodyRoot()->Layer(), c.thrown ? Runner::THROWN_LAYER : Runner::OPPONENT_LAYER);
    EXPECT_TRUE(Player().InRightLane());
    EXPECT_TRUE(Player().IsChangingLanes());
    Frames(12);
    EXPECT_FLOAT_EQ(BodyX(Player()), LANE_X);
    EXPECT_FALSE(Player().IsThrown());
}

INSTANTIATE_TEST_SUITE_P(Gaps, ShoveReach,
                         ::testing::Values(ShoveCase{"Gap1_5", 1.5f, true}, ShoveCase{"Gap1_9", 1.9f, true},
                                           ShoveCase{"Gap2_1", 2.1f, false}, ShoveCase{"Gap2_5", 2.5f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct DirectionCase {
    const char* name;
    bool fromRight;
    const char* shove;
    const char* dodge;
    const char* otherShove;
    const char* otherDodge;
    const char* shoveState;
    const char* dodgeState;
};

class ShoveDirection : public LaneChangeBase, public ::testing::WithParamInterface<DirectionCase> {};

// The animator takes a transition on its next update and consumes the trigger, so the triggers
// are read straight after the request and the states one frame later.
TEST_P(ShoveDirection, TheShoveAndDodgeFaceTheLaneMovedTo) {
    const DirectionCase& c = GetParam();
    Boot();
    SettleInLane(Player(), c.fromRight);
    engine::Animator& animator = *Player().GetAnimator();
    Player().ChangeLanesAndShove();
    EXPECT_TRUE(animator.IsTriggerSet(c.shove));
    EXPECT_TRUE(animator.IsTriggerSet(c.dodge));
    EXPECT_FALSE(animator.IsTriggerSet(c.otherShove));
    EXPECT_FALSE(animator.IsTriggerSet(c.otherDodge));
    EXPECT_NE(Player().InRightLane(), c.fromRight) << "the lane flag names the target from the start";
    Frames(1);
    EXPECT_EQ(animator.CurrentState(0), c.dodgeState);
    EXPECT_EQ(animator.CurrentState(1), c.shoveState);
    Frames(11);
    EXPECT_FLOAT_EQ(BodyX(Player()), c.fromRight ? -LANE_X : LANE_X);
}

INSTANTIATE_TEST_SUITE_P(Directions, ShoveDirection,
                         ::testing::Values(DirectionCase{"LeftToRight", false, "shoveRight", "dodgeRight", "shoveLeft",
                                                         "dodgeLeft", "ShoveRight", "DodgeRight"},
                                           DirectionCase{"RightToLeft", true, "shoveLeft", "dodgeLeft", "shoveRight",
                                                         "dodgeRight", "ShoveLeft", "DodgeLeft"}),
                         [](const auto& info) { return std::string(info.param.name); });

class LaneChange : public LaneChangeBase {
protected:
    void SetUp() override {
        LaneChangeBase::SetUp();
        Boot();
    }
};

TEST_F(LaneChange, AnOpponentsOwnLaneChangeOnlyDodges) {
    Runner& opponent = OpponentAt(0);
    const bool fromRight = opponent.InRightLane();
    opponent.ChangeLanes();
    engine::Animator& animator = *opponent.GetAnimator();
    EXPECT_TRUE(animator.IsTriggerSet(fromRight ? "dodgeLeft" : "dodgeRight"));
    EXPECT_FALSE(animator.IsTriggerSet("shoveLeft"));
    EXPECT_FALSE(animator.IsTriggerSet("shoveRight"));
}

TEST_F(LaneChange, AnObstacleBetweenShieldsTheOpponentButTheLaneChangeHappens) {
    SettleInLane(Player(), false);
    Runner& opponent = OpponentAt(0);
    PutBeside(opponent, 2.0f * LANE_X - BODY_RADIUS);
    Obstacle& shield = PlaceObstacle(TrackDistance(Player()), false);
    SetObstacleX(shield, 0.0f);
    Tap();
    EXPECT_FALSE(opponent.IsThrown());
    EXPECT_EQ(opponent.BodyRoot()->Layer(), Runner::OPPONENT_LAYER);
    EXPECT_TRUE(Player().InRightLane());
    EXPECT_TRUE(Player().IsChangingLanes());
    // The shield stands in the slide's path; the probe was the point.
    World().Destroy(shield.GetGameObject());
    Frames(12);
    EXPECT_FLOAT_EQ(BodyX(Player()), LANE_X);
}

// What is shown or heard of a shove follows the player's throws alone: from the side, from
// behind, never an opponent's.
TEST_F(LaneChange, OnlyTheThrowsThePlayerMakesAreToldAsShoves) {
    scenarios::EventCounter shoved(GameplayEvents::OpponentShoved);
    SettleInLane(Player(), false);
    Runner& ahead = OpponentAt(0);
    SettleInLane(ahead, false);
    PlaceAt(ahead, TrackDistance(Player()) + BODY_RADIUS + 0.1f);
    Frames(1);
    ASSERT_TRUE(ahead.IsThrown()) << "caught up with from behind";
    EXPECT_EQ(shoved.Count(), 1);

    Runner& left = OpponentAt(1);
    Runner& right = OpponentAt(2);
    SettleInLane(left, false);
    SettleInLane(right, true);
    const float elsewhere = TrackDistance(Player()) + 8.0f;
    PlaceAt(left, elsewhere);
    PlaceAt(right, elsewhere);
    left.ChangeLanes();
    ASSERT_TRUE(right.IsThrown()) << "an opponent's lane change throws the one beside";
    Frames(1);
    EXPECT_EQ(shoved.Count(), 1);
}

TEST_F(LaneChange, AnOpponentsProbeNeverThrowsThePlayer) {
    SettleInLane(Player(), true);
    Runner& opponent = OpponentAt(0);
    SettleInLane(opponent, false);
    PlaceAt(opponent, TrackDistance(Player()));
    opponent.ChangeLanes();
    Frames(12);
    EXPECT_FALSE(Player().IsThrown());
    EXPECT_FALSE(Player().Killed());
    EXPECT_EQ(Player().BodyRoot()->Layer(), Runner::PLAYER_LAYER);
    EXPECT_FLOAT_EQ(BodyX(opponent), LANE_X);
}

struct SecondTapCase {
    const char* name;
    int framesLater;
    bool accepted;
};

class SecondTap : public LaneChangeBase, public ::testing::WithParamInterface<SecondTapCase> {};

// The slide takes ten 1/60 s frames to pass 0.16 s and frees the runner in the routine step
// after that, so requests are refused up to ten frames after the first tap.
TEST_P(SecondTap, ATapDuringTheSlideDoesNotMoveTheBodyAgain) {
    const SecondTapCase& c = GetParam();
    Boot();
    SettleInLane(Player(), false);
    Tap();
    ASSERT_TRUE(Player().IsChangingLanes());
    Frames(c.framesLater - 1);
    Tap();
    Frames(12);
    const bool endsRight = !c.accepted;
    EXPECT_EQ(Player().InRightLane(), endsRight);
    EXPECT_FLOAT_EQ(BodyX(Player()), endsRight ? LANE_X : -LANE_X);
    EXPECT_FALSE(Player().IsChangingLanes());
}

INSTANTIATE_TEST_SUITE_P(Timing, SecondTap,
                         ::testing::Values(SecondTapCase{"OneFrame", 1, false}, SecondTapCase{"FiveFrames", 5, false},
                                           SecondTapCase{"NineFrames", 9, false}, SecondTapCase{"TenFrames", 10, false},
                                           SecondTapCase{"ElevenFrames", 11, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct RefusedTapCase {
    const char* name;
    bool opponentRight;
    bool thrown;
};

class RefusedTap : public LaneChangeBase, public ::testing::WithParamInterface<RefusedTapCase> {};

// Mid-slide the lane flag already names the target lane, so the refused request probes back
// towards the lane being left, from where the body is between the lanes.
TEST_P(RefusedTap, ARefusedTapStillProbesFromBetweenTheLanes) {
    const RefusedTapCase& c = GetParam();
    Boot();
    SettleInLane(Player(), false);
    Runner& opponent = OpponentAt(0);
    SettleInLane(opponent, c.opponentRight);
    Tap();
    Frames(3);
    ASSERT_TRUE(Player().IsChangingLanes());
    ASSERT_GT(BodyX(Player()), -LANE_X);
    ASSERT_LT(BodyX(Player()), LANE_X);
    PlaceAt(opponent, TrackDistance(Player()));
    Tap();
    EXPECT_EQ(opponent.IsThrown(), c.thrown);
    Frames(12);
    EXPECT_TRUE(Player().InRightLane());
    EXPECT_FLOAT_EQ(BodyX(Player()), LANE_X) << "the refused tap moved the body";
}

INSTANTIATE_TEST_SUITE_P(Sides, RefusedTap,
                         ::testing::Values(RefusedTapCase{"OpponentInTheLaneLeft", false, true},
                                           RefusedTapCase{"OpponentInTheTargetLane", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A lane change that cannot run (its target marker is gone) must not leave the runner marked as
// changing lanes, or it would refuse every later request.
TEST_F(LaneChange, ALaneChangeThatCannotRunDoesNotBlockLaterOnes) {
    SettleInLane(Player(), true);
    engine::Transform* marker = Player().GetTransform().Find("LeftLane");
    ASSERT_NE(marker, nullptr);
    World().Destroy(marker->GetGameObject());
    Frames(1);
    Tap();
    Frames(12);
    EXPECT_FALSE(Player().IsChangingLanes());
    Tap();
    EXPECT_TRUE(Player().InRightLane()) << "the request back to the lane that still has its marker was refused";
}

}  // namespace
