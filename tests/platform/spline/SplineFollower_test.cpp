/*
 * Drives followers along splines frame by frame and checks where they end up. MakeFollower puts a
 * rider under an offset, turned parent, the test runs frames or calls Move, and ExpectOnSpline
 * compares the resulting world pose with the spline's own answer at the follower's percent. The
 * cases cover travelled distance, dead ends, crossing a join, pausing, standing still and splines
 * without length. Expected distances rest on a fixed step of a sixtieth of a second per frame.
 */
#include <functional>
#include <numbers>

#include "SplineTestSupport.h"

using engine::SplineFollower;
using engine::TrackSpline;
using splinetest::ArcPoints;
using splinetest::Distance;

namespace {

class SplineFollowerTest : public splinetest::SplineFixture {
protected:
    // A follower under a chunk of its own, away from the spline's object, as in the game.
    SplineFollower& MakeFollower(TrackSpline& spline, float speed) {
        // The parent's offset and turn make local and world coordinates differ, so a follower that
        // wrote world values into its local transform would miss the spline.
        engine::GameObject& chunk = World().CreateGameObject("Chunk");
        chunk.GetTransform().SetLocalPosition({-30, 2, 11});
        chunk.GetTransform().SetLocalRotation(engine::EulerDegrees({0, -70, 0}));
        engine::GameObject& rider = World().CreateGameObject("Rider", &chunk.GetTransform());
        rider.GetTransform().SetLocalPosition({5, 5, 5});
        auto& follower = rider.AddComponent<SplineFollower>();
        follower.SetSpline(&spline);
        follower.SetSpeed(speed);
        return follower;
    }
    // Needs a follower that has a spline and applies rotation. Both directions are unit vectors,
    // so a dot product above 0.9999 allows them to differ by about 0.8 degrees.
    static void ExpectOnSpline(const SplineFollower& follower) {
        const TrackSpline& spline = *follower.Spline();
        const engine::Transform& t = follower.GetTransform();
        EXPECT_LT(Distance(t.Position(), spline.EvaluatePosition(follower.GetPercent())), 1e-3);
        EXPECT_GT(glm::dot(t.Forward(), spline.EvaluateDirection(follower.GetPercent())), 0.9999f);
    }
};

TEST_F(SplineFollowerTest, CoversSpeedTimesTimeAndRidesTheCurveInWorldSpace) {
    engine::GameObject& track = World().CreateGameObject("Track");
    track.GetTransform().SetLocalPosition({10, 0, 50});
    track.GetTransform().SetLocalRotation(engine::EulerDegrees({0, 30, 0}));
    TrackSpline& spline = MakeSpline("Arc", ArcPoints(20.0f, std::numbers::pi, 33), &track.GetTransform());
    struct Case {
        float speed;
        int frames;
    };
    // The half circle is about 20 * pi = 62.8 units long. The cases cover 6 * 90 / 60 = 9, then
    // about 41.7, then 0.5 units, so none reaches the end, where the distance would stop growing.
    for (Case c : {Case{6.0f, 90}, Case{12.5f, 200}, Case{0.5f, 60}}) {
        SCOPED_TRACE(c.speed);
        SplineFollower& follower = MakeFollower(spline, c.speed);
        follower.SetPercent(0.0);
        // SetPercent must place the object at once, before a frame has run.
        ExpectOnSpline(follower);
        Frames(c.frames);
        double expected = c.speed * c.frames / 60.0;
        EXPECT_NEAR(follower.GetDistance(), expected, 0.01 * expected);
        ExpectOnSpline(follower);
        World().Destroy(follower.GetGameObject());
    }
}

TEST_F(SplineFollowerTest, StopsAtADeadEndAndSaysSoOnce) {
    struct Case {
        const char* name;
        bool connected;
        bool followConnections;
        float speed;
    };
    for (Case c : {Case{"no connection", false, true, 6.0f}, Case{"connection not followed", true, false, 6.0f},
                   Case{"backwards to the start", false, true, -6.0f}}) {
        SCOPED_TRACE(c.name);
        TrackSpline& spline = MakeSpline("Short", {{0, 0, 0}, {1, 0, 2}, {0, 0, 4}});
        TrackSpline& other = MakeSpline("Other", {{0, 0, 4}, {0, 0, 9}});
        // The joint ties both ends of the spline to the other one, so the follower stops only
        // because it was told not to follow connections.
        if (c.connected) {
            auto& joint = World().CreateGameObject("Joint").AddComponent<engine::SplineConnection>();
            ASSERT_TRUE(joint.AddConnection(spline, 2));
            ASSERT_TRUE(joint.AddConnection(other, 0));
            ASSERT_TRUE(joint.AddConnection(spline, 0));
        }
        SplineFollower& follower = MakeFollower(spline, c.speed);
        follower.SetFollowConnections(c.followConnections);
        // Start at the end opposite to the direction of travel. The spline is about 4.5 units long
        // and 120 frames at speed 6 cover 12, so the follower arrives early and then spends many
        // frames pushing against the end.
        follower.SetPercent(c.speed > 0 ? 0.0 : 1.0);
        int ends = 0;
        follower.OnEndReached = [&](SplineFollower& f) {
            EXPECT_EQ(&f, &follower);
            ++ends;
        };
        Frames(120);
        double end = c.speed > 0 ? 1.0 : 0.0;
        EXPECT_EQ(follower.Spline(), &spline);
        EXPECT_EQ(follower.GetPercent(), end);
        EXPECT_TRUE(follower.IsAtEnd());
        EXPECT_LT(Distance(follower.GetTransform().Position(), spline.GetPointWorld(c.speed > 0 ? 2 : 0)), 1e-4);
        // The frames spent at the end after arriving must not raise the event again.
        EXPECT_EQ(ends, 1);
        // Leaving the end and coming back is a second arrival.
        follower.Move(-c.speed * 0.5);
        EXPECT_FALSE(follower.IsAtEnd());
        // The move above took the follower back by half a second of travel, 3 units. One second at
        // speed 6 covers 6, enough to reach the same end once more.
        Frames(60);
        EXPECT_EQ(ends, 2);
        World().Destroy(follower.GetGameObject());
    }
}

TEST_F(SplineFollowerTest, CrossesAJoinWithoutAJumpAndKeepsTheLeftoverDistance) {
    TrackSpline& first = MakeSpline("First", {{0, 0, 0}, {2, 0, 6}, {0, 0, 12}, {-3, 0, 17}});
    // The second spline's object stands at the first's end, turned, with points from its origin.
    engine::GameObject& next = World().CreateGameObject("Next");
    // Taking the position from the first spline's last world point makes the two ends meet, so a
    // jump seen while crossing would come from the follower and not from the layout.
    next.GetTransform().SetLocalPosition(first.GetPointWorld(3));
    next.GetTransform().SetLocalRotation(engine::EulerDegrees({0, -20, 0}));
    TrackSpline& second = next.AddComponent<TrackSpline>();
    second.SetPoints({{0, 0, 0}, {1, 0, 8}, {-2, 0, 15}, {0, 0, 24}});
    auto& joint = World().CreateGameObject("Joint").AddComponent<engine::SplineConnection>();
    ASSERT_TRUE(joint.AddConnections({{engine::Ref<TrackSpline>(first), 3}, {engine::Ref<TrackSpline>(second), 0}}));

    const float speed = 7.0f;
    SplineFollower& follower = MakeFollower(first, speed);
    follower.SetPercent(0.0);
    int ends = 0;
    follower.OnEndReached = [&](SplineFollower&) { ++ends; };
    glm::vec3 last = follower.GetTransform().Position();
    int frame = 0;
    bool crossed = false;
    // The splines together are a little over 43 units long, while 600 frames at speed 7 would
    // cover 70. The limit only ends the loop if the follower gets stuck.
    for (; frame < 600 && !follower.IsAtEnd(); ++frame) {
        Frames(1);
        glm::vec3 now = follower.GetTransform().Position();
        // A straight step cannot be longer than the path travelled, 7 / 60 or about 0.117 units
        // per frame; the extra 0.1 percent is for rounding.
        EXPECT_LT(Distance(now, last), speed / 60.0 * 1.001) << "frame " << frame;
        // The last step may be cut short by the end, so the lower bound applies only before it.
        // The bound of 0.9 leaves room for the bend at the join, where the straight step is
        // shorter than the path.
        if (!follower.IsAtEnd()) {
            EXPECT_GT(Distance(now, last), speed / 60.0 * 0.9) << "frame " << frame;
        }
        last = now;
        if (!crossed && follower.Spline() == &second) {
            crossed = true;
            // The loop has not yet counted the current frame, hence frame + 1. The whole first
            // spline plus the distance on the second must equal speed times time, which fails if
            // the part of the step left over at the join is lost.
            double travelled = (frame + 1) * speed / 60.0;
            EXPECT_NEAR(first.Length() + follower.GetDistance(), travelled, 1e-3 * travelled);
        }
    }
    EXPECT_TRUE(crossed);
    EXPECT_EQ(follower.Spline(), &second);
    EXPECT_EQ(follower.GetPercent(), 1.0);
    // Passing through the join does not count as reaching an end.
    EXPECT_EQ(ends, 1);
    double total = first.Length() + second.Length();
    // Here frame is the number of frames run. The last one can overshoot the end by up to one
    // step, so that much difference is allowed.
    EXPECT_NEAR(frame * speed / 60.0, total, speed / 60.0 + 1e-6);
}

TEST_F(SplineFollowerTest, StandsStillWhileNotFollowing) {
    TrackSpline& spline = MakeSpline("Line", {{0, 0, 0}, {0, 0, 50}});
    SplineFollower& follower = MakeFollower(spline, 10.0f);
    follower.SetPercent(0.2);
    follower.SetFollow(false);
    // Not following hands the object over to other code.
    follower.GetTransform().SetPosition({3, 3, 3});
    Frames(30);
    // Exact equality, because a paused follower must not even recompute its percent.
    EXPECT_EQ(follower.GetPercent(), 0.2);
    EXPECT_LT(Distance(follower.GetTransform().Position(), {3, 3, 3}), 1e-5);
    follower.SetFollow(true);
    Frames(30);
    // It resumes from the percent it kept, 0.2 * 50 = 10, and half a second at speed 10 adds 5.
    // The position set by hand in between has no influence.
    EXPECT_NEAR(follower.GetDistance(), 10.0 + 5.0, 1e-3);
    ExpectOnSpline(follower);
}

// A follower at speed 0 (an obstacle) stands on its spot without touching its transform each
// frame, which would send every mirror of transforms to look at it again; yet whatever moves
// it, its spot, or the spline puts it back on the spline at the next frame.
TEST_F(SplineFollowerTest, AFollowerStandingStillLeavesItsTransformAloneUntilSomethingMoves) {
    engine::GameObject& track = World().CreateGameObject("Track");
    TrackSpline& spline = MakeSpline("Arc", ArcPoints(20.0f, std::numbers::pi, 33), &track.GetTransform());
    SplineFollower& follower = MakeFollower(spline, 0.0f);
    follower.SetPercent(0.4);
    // Let a frame settle the placement before taking the version that later frames are compared
    // with.
    Frames(1);
    engine::Transform& t = follower.GetTransform();
    const uint64_t placed = t.Version();
    Frames(10);
    EXPECT_EQ(t.Version(), placed) << "standing still touches nothing";
    ExpectOnSpline(follower);
    struct Case {
        const char* what;
        std::function<void()> move;
    };
    const Case cases[] = {
        {"the follower itself",
         [&] {
             t.SetPosition({3, 3, 3});
         }},
        {"the chunk it stands under",
         [&] {
             // This changes the rider's world position while its own local values stay the same.
             t.Parent()->SetLocalPosition({1, -4, 9});
         }},
        {"the spline's object",
         [&] {
             track.GetTransform().SetLocalRotation(engine::EulerDegrees({0, 40, 0}));
         }},
        {"the spline's points", [&] { spline.SetPoints(ArcPoints(25.0f, std::numbers::pi, 33)); }},
        {"its percent", [&] { follower.SetPercent(0.7); }},
    };
    // The cases share one follower and one spline, and each begins from the state the previous one
    // left.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.move();
        Frames(1);
        ExpectOnSpline(follower);
        // Putting the follower back may change the version, so a new baseline is taken before
        // checking that it rests again.
        const uint64_t again = t.Version();
        Frames(3);
        EXPECT_EQ(t.Version(), again) << "and still again";
    }
}

TEST_F(SplineFollowerTest, RingsOfEmptySplinesCannotHoldAMoveForever) {
    TrackSpline& a = MakeSpline("A", {{0, 0, 0}, {0, 0, 0}});
    TrackSpline& b = MakeSpline("B", {{0, 0, 0}, {0, 0, 0}});
    auto& ab = World().CreateGameObject("AB").AddComponent<engine::SplineConnection>();
    auto& ba = World().CreateGameObject("BA").AddComponent<engine::SplineConnection>();
    // The end of one spline leads to the start of the other and back. As neither has any length, a
    // crossing uses up none of the distance, and a move that went on until its distance was spent
    // would not return.
    ASSERT_TRUE(ab.AddConnection(a, 1) && ab.AddConnection(b, 0));
    ASSERT_TRUE(ba.AddConnection(b, 1) && ba.AddConnection(a, 0));
    SplineFollower& follower = MakeFollower(a, 5.0f);
    follower.Move(100.0);
    // Which of the two it stops on is left open; what counts is that Move returns with a valid
    // spline and position.
    EXPECT_TRUE(follower.Spline() == &a || follower.Spline() == &b);
    EXPECT_LT(Distance(follower.GetTransform().Position(), {0, 0, 0}), 1e-5);
}

}  // namespace
