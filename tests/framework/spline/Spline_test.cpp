/*
 * Checks a Bezier spline made of cubic curves that share their end points, with an anchor at every
 * third control point and two handles between anchors. The tests cover evaluation and length, the
 * table that spreads the parameter evenly by length, the modes that tie the handles around an
 * anchor, loops, splitting, world space and loading from content. Most splines are made in code,
 * where the distribution has to be calculated after the points are set; one loaded from content
 * has it ready on creation.
 */
#include "framework/spline/Spline.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/content/ContentError.h"
#include "platform/object/GameObject.h"
#include "platform/object/World.h"
#include "support/ScratchContent.h"

using VNGameplay::BezierControlPointMode;
using VNGameplay::Spline;

namespace {

class SplineTest : public testsupport::ScratchContentFixture {
protected:
    // A spline made in code is the editor's reset spline: points on x at 1, 2, 3, 4.
    Spline& Make(std::vector<glm::vec3> points = {}, std::vector<BezierControlPointMode> modes = {}) {
        engine::GameObject& object = World().CreateGameObject("Curve");
        auto& spline = object.AddComponent<Spline>();
        // With no points given, the component keeps the spline it starts with.
        if (!points.empty()) {
            spline.SetPoints(std::move(points));
            for (size_t i = 0; i < modes.size(); ++i) spline.SetControlPointMode(static_cast<int>(i * 3), modes[i]);
            // Comes last because the table is worked out from the points as they stand, and
            // setting a mode can still move a handle.
            spline.CalculateDistribution();
        }
        return spline;
    }
};

void ExpectNear(glm::vec3 actual, glm::vec3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST_F(SplineTest, ResetSplineAnswersPointsVelocityAndLengths) {
    Spline& s = Make();
    ASSERT_EQ(s.ControlPointCount(), 4);
    EXPECT_EQ(s.CurveCount(), 1);
    const std::pair<float, glm::vec3> cases[] = {
        {0.0f, {1, 0, 0}}, {0.5f, {2.5f, 0, 0}}, {1.0f, {4, 0, 0}}, {7.0f, {4, 0, 0}}, {-3.0f, {1, 0, 0}}};
    for (const auto& [t, expected] : cases) {
        SCOPED_TRACE(t);
        ExpectNear(s.GetPoint(t), expected);
        ExpectNear(s.GetVelocity(t), {3, 0, 0});
    }
    EXPECT_NEAR(s.GetLengthApproximately(0, 1, 100), 3.0f, 1e-4f);
    // The two bounds may come in either order: half of the length 3 is 1.5 both ways.
    EXPECT_NEAR(s.GetLengthApproximately(0.75f, 0.25f, 100), 1.5f, 1e-4f);
}

// The step is 1 / accuracy held between 0.001 and 0.2. Accuracy 2 would give 0.5 and is cut to
// 0.2, 5000 would give 0.0002 and is raised to 0.001, and zero or negative values get the coarsest
// step.
TEST_F(SplineTest, AccuracyBecomesAClampedStep) {
    const std::pair<float, float> cases[] = {{0, 0.2f}, {-5, 0.2f}, {2, 0.2f}, {10, 0.1f}, {5000, 0.001f}};
    for (const auto& [accuracy, step] : cases) EXPECT_FLOAT_EQ(Spline::AccuracyToStepSize(accuracy), step) << accuracy;
}

// Accuracy 10 tries t = 0, 0.1 and so on up to 0.9 and returns the nearest sample, writing its
// parameter to t. For a target past the end the answer is therefore x = 1 + 2.7 = 3.7, not the end
// point at 4.
TEST_F(SplineTest, ClosestPointIsSampledBelowTheEnd) {
    Spline& s = Make();
    float t = 0.0f;
    ExpectNear(s.FindClosestPoint({2.5f, 0, 0}, t, 10), {2.5f, 0, 0}, 1e-3f);
    EXPECT_NEAR(t, 0.5f, 1e-4f);
    const glm::vec3 beyond = s.FindClosestPoint({9, 0, 0}, t, 10);
    EXPECT_NEAR(t, 0.9f, 1e-4f);  // t = 1 itself is never sampled
    EXPECT_LT(beyond.x, 4.0f);
}

// The first curve holds 9 of the 10 units, so it gets the parameters from 0 to 0.9. Then 0.5 falls
// 0.5 / 0.9 = 0.556 of the way along it, at x = 5, and 0.95 falls half-way through the second
// curve, at z = 0.5. Without the mapping both curves get half of the range, which puts 0.5 at
// their join.
TEST_F(SplineTest, DistributedEvaluationGivesEachCurveItsShareOfLength) {
    // A 9-unit curve then a 1-unit one.
    Spline& s = Make({{0, 0, 0}, {3, 0, 0}, {6, 0, 0}, {9, 0, 0}, {9, 0, 1.0f / 3}, {9, 0, 2.0f / 3}, {9, 0, 1}});
    ASSERT_EQ(s.SegmentDistribution().size(), 2u);
    EXPECT_NEAR(s.SegmentDistribution()[0], 0.9f, 1e-3f);
    ExpectNear(s.GetPointInternal(0.5f, false), {9, 0, 0});  // plain: the join of the two curves
    const glm::vec3 mapped = s.GetPointInternal(0.5f, true);
    EXPECT_NEAR(mapped.z, 0.0f, 1e-5f);  // inside the long curve
    EXPECT_NEAR(mapped.x, 5.0f, 0.05f);  // half the total length along
    ExpectNear(s.GetPointInternal(0.95f, true), {9, 0, 0.5f}, 0.01f);
    ExpectNear(s.GetPointInternal(1.0f, true), {9, 0, 1});
}

// Tables are kept by the exact points they were sampled from: a spline of the same points gets
// the same table, an edited one a table sampled for its new points.
TEST_F(SplineTest, AKeptDistributionIsOnlyReusedForTheSamePoints) {
    const std::vector<glm::vec3> points{{0, 0, 0}, {3, 0, 0}, {6, 0, 0}, {9, 0, 0}, {9, 0, 1}, {9, 0, 2}, {9, 0, 3}};
    Spline& first = Make(points);
    const std::vector<float> table = first.SegmentDistribution();
    ASSERT_EQ(table.size(), 2u);
    // The curves are 9 and 3 units long, so the first has 9 / 12 of the total.
    EXPECT_NEAR(table[0], 0.75f, 1e-3f);
    EXPECT_EQ(Make(points).SegmentDistribution(), table);

    // The second curve made as long as the first: the shares even out, and are what sampling
    // the edited curves gives, bit for bit.
    first.SetPoints({{0, 0, 0}, {3, 0, 0}, {6, 0, 0}, {9, 0, 0}, {9, 0, 3}, {9, 0, 6}, {9, 0, 9}});
    // The new points need a new calculation before the table is read.
    first.CalculateDistribution();
    ASSERT_EQ(first.SegmentDistribution().size(), 2u);
    EXPECT_NEAR(first.SegmentDistribution()[0], 0.5f, 1e-3f);
    // Compared exactly, so the accuracy of 100 has to match the one the table was sampled with.
    EXPECT_EQ(first.SegmentDistribution()[1],
              first.GetLengthApproximately(0.5f, 1.0f, 100.0f) / first.GetLengthApproximately(0.0f, 1.0f, 100.0f));
}

// Mirrored puts handle 4 at twice the anchor minus handle 2: 6 - 2 = 4 on x. Aligned takes only
// the direction from handle 2 through the anchor and keeps handle 4's own distance of 2. With
// handle 2 at (2, 1, 0) that direction is (1, -1, 0) / sqrt(2), so handle 4 lands sqrt(2) to the
// right of the anchor and sqrt(2) below it.
TEST_F(SplineTest, ModesTieTheHandlesAroundAnInnerAnchor) {
    // Two curves meeting at anchor 3 = (3, 0, 0): handle 2 before it, handle 4 (2 away) after it.
    const std::vector<glm::vec3> points{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {3, 0, 2}, {5, 0, 2}, {6, 0, 0}};
    const float r = std::sqrt(2.0f);
    struct Case {
        BezierControlPointMode mode;
        glm::vec3 afterModeSet;     // the anchor's mode set: handle 2 stays, handle 4 is enforced
        glm::vec3 afterHandleMove;  // handle 2 moved to (2, 1, 0)
    } cases[] = {
        {BezierControlPointMode::Free, {3, 0, 2}, {3, 0, 2}},
        {BezierControlPointMode::Mirrored, {4, 0, 0}, {4, -1, 0}},
        {BezierControlPointMode::Aligned, {5, 0, 0}, {3 + r, -r, 0}},  // turned, its length 2 kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        Spline& s = Make(points);
        s.SetControlPointMode(3, c.mode);
        ExpectNear(s.GetControlPoint(4), c.afterModeSet);
        s.SetControlPoint(2, {2, 1, 0});
        ExpectNear(s.GetControlPoint(4), c.afterHandleMove);
        ExpectNear(s.GetControlPoint(2), {2, 1, 0});
    }
}

// The index passed in decides which handle gives way, even though 2, 3 and 4 share one anchor and
// one mode. Index 4 keeps handle 4 and turns handle 2 to the opposite side, at its own length of
// 1: (3, 0, -1).
TEST_F(SplineTest, AlignedKeepsTheEnforcedHandlesLength) {
    Spline& s = Make({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {3, 0, 2}, {5, 0, 2}, {6, 0, 0}});
    s.SetControlPointMode(4, BezierControlPointMode::Aligned);  // edited after the anchor: handle 2 is enforced
    EXPECT_NEAR(glm::distance(s.GetControlPoint(2), s.GetControlPoint(3)), 1.0f, 1e-5f);
    ExpectNear(s.GetControlPoint(2), {3, 0, -1});
    s.SetControlPoint(2, {1, 0, 0});  // now the handle before wins; handle 4 turns, keeping its length 2
    ExpectNear(s.GetControlPoint(4), {5, 0, 0});
}

// Both neighbouring handles move by the anchor's own offset, here (0, 2, 0). Handle 1 belongs to
// the first anchor and stays.
TEST_F(SplineTest, MovingAnAnchorDragsBothHandles) {
    Spline& s = Make({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}, {6, 0, 0}});
    s.SetControlPoint(3, {3, 2, 0});
    ExpectNear(s.GetControlPoint(2), {2, 2, 0});
    ExpectNear(s.GetControlPoint(4), {4, 2, 0});
    ExpectNear(s.GetControlPoint(1), {1, 0, 0});
}

// The first and last anchors of an open spline have one handle each, so a mode has no opposite
// handle to work on. Moving handle 1 must leave handle 2 alone, since they belong to different
// anchors.
TEST_F(SplineTest, OpenEndsAreNeverEnforced) {
    Spline& s = Make({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 0, 0}});
    s.SetControlPointMode(0, BezierControlPointMode::Mirrored);
    s.SetControlPointMode(3, BezierControlPointMode::Mirrored);
    s.SetControlPoint(1, {1, 5, 0});
    ExpectNear(s.GetControlPoint(1), {1, 5, 0});
    ExpectNear(s.GetControlPoint(2), {2, 0, 0});
}

// In a loop, points 0 and 6 are one anchor held twice. Closing copies the position and the mode of
// the first onto the last, and later moves of the first must reach the last too, or the curve
// would open again.
TEST_F(SplineTest, ClosingALoopSnapsTheEndAndTiesTheFirstAnchor) {
    Spline& s = Make({{0, 0, 0}, {1, 0, 1}, {2, 0, 1}, {3, 0, 0}, {2, 0, -1}, {1, 0, -2}, {0.5f, 0, 0.5f}});
    s.SetControlPointMode(0, BezierControlPointMode::Mirrored);
    s.SetLoop(true);
    ExpectNear(s.GetControlPoint(6), s.GetControlPoint(0));
    EXPECT_EQ(s.GetControlPointMode(6), BezierControlPointMode::Mirrored);
    // The first anchor now has two handles: 1 after it and 5 (the last curve's) before it.
    ExpectNear(s.GetControlPoint(1) - s.GetControlPoint(0), s.GetControlPoint(0) - s.GetControlPoint(5));
    // Moving the first anchor moves the last point with it.
    s.SetControlPoint(0, {0, 1, 0});
    ExpectNear(s.GetControlPoint(6), {0, 1, 0});
    ExpectNear(s.GetPoint(1.0f), s.GetPoint(0.0f));
}

// Control points stay in the object's own space even when answers are given in world space.
// Closing the loop with an evaluated point, here (10, 0, 0), instead of the stored one would shift
// the anchor by the object's position.
TEST_F(SplineTest, ClosingALoopInWorldSpaceLeavesTheFirstAnchorWhereItIs) {
    Spline& s = Make({{0, 0, 0}, {1, 0, 1}, {2, 0, 1}, {3, 0, 0}, {2, 0, -1}, {1, 0, -2}, {0.5f, 0, 0.5f}});
    s.GetTransform().SetLocalPosition({10, 0, 0});
    s.SetInWorldSpace(true);
    s.SetLoop(true);
    ExpectNear(s.GetControlPoint(0), {0, 0, 0});
    ExpectNear(s.GetPoint(0.0f), {10, 0, 0});
    ExpectNear(s.GetControlPoint(6), {0, 0, 0});
}

// A split adds three points: an anchor at the curve's middle, x = 2.5, and a handle one unit to
// either side of it. The old end anchor moves from index 3 to 6.
TEST_F(SplineTest, AddingAPointSplitsACurveAtItsMiddle) {
    Spline& s = Make();
    s.AddPointAtIndex(0);
    s.AddPointAtIndex(2);
    EXPECT_EQ(s.ControlPointCount(), 4);  // outside 1..CurveCount: nothing
    s.AddPointAtIndex(1);
    ASSERT_EQ(s.ControlPointCount(), 7);
    EXPECT_EQ(s.CurveCount(), 2);
    ExpectNear(s.GetControlPoint(3), {2.5f, 0, 0});
    ExpectNear(s.GetControlPoint(2), {1.5f, 0, 0});
    ExpectNear(s.GetControlPoint(4), {3.5f, 0, 0});
    ExpectNear(s.GetControlPoint(6), {4, 0, 0});
    EXPECT_EQ(s.GetControlPointMode(6), BezierControlPointMode::Free);
}

TEST_F(SplineTest, WorldSpaceAnswersFollowTheObject) {
    Spline& s = Make();
    engine::Transform& t = s.GetTransform();
    t.SetLocalPosition({0, 0, 5});
    // A quarter turn about y takes +x to -z, so the start point (1, 0, 0) becomes (0, 0, -1), and
    // moving it by 5 on z gives (0, 0, 4).
    t.SetLocalRotation(engine::EulerDegrees({0, 90, 0}));
    ExpectNear(s.GetPoint(0.0f), {1, 0, 0});  // local space: the object's placement plays no part
    ExpectNear(s.GetVelocity(0.5f), {3, 0, 0});
    s.SetInWorldSpace(true);
    ExpectNear(s.GetPoint(0.0f), {0, 0, 4});
    ExpectNear(s.GetVelocity(0.5f), {0, 0, -3});  // a direction: turned, never shifted
}

// A valid point count is one more than a multiple of three, so 3 and 5 points are both refused.
// The last case has four valid points, which make two anchors, but lists a single mode; there the
// error must name the modes.
TEST_F(SplineTest, ContentWithTooFewPointsOrModesFailsToLoad) {
    struct Case {
        const char* points;
        const char* modes;
        const char* where;
    } cases[] = {
        {"[[0,0,0],[1,0,0],[2,0,0]]", "", "/components/0/m_points"},
        {"[[0,0,0],[1,0,0],[2,0,0],[3,0,0],[4,0,0]]", "", "/components/0/m_points"},
        {"[[0,0,0],[1,0,0],[2,0,0],[3,0,0]]", R"(, "m_modes": ["Free"])", "/components/0/m_modes"},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points);
        const std::string path = "Prefabs/Bad" + std::to_string(i++);
        WriteContent(path, std::string(R"({"name": "Bad", "components": [{"type": "Spline", "m_points": )") + c.points +
                               c.modes + "}]}");
        try {
            m_engine->GetResources().LoadTemplate(path);
            ADD_FAILURE() << "loaded";
        } catch (const engine::ContentError& e) {
            EXPECT_EQ(e.JsonPath(), c.where);
            // The error must also say which content file it came from; a substring is enough, as
            // the reported name may hold more than the path.
            EXPECT_NE(e.File().find(path), std::string::npos);
        }
    }
}

// The authored last point (0.2, 0, 0.1) lies off the first and is snapped onto it without a call
// to SetLoop. The distribution is ready as well, with one entry for each of the two curves.
TEST_F(SplineTest, AuthoredLoopIsClosedOnCreation) {
    auto& root = Build("Prefabs/Ring", R"({"name": "Ring", "components": [{"type": "Spline", "m_loop": true,
        "m_points": [[0,0,0],[1,0,1],[2,0,1],[3,0,0],[2,0,-1],[1,0,-1],[0.2,0,0.1]]}]})");
    auto& s = Find<Spline>(root, "");
    ExpectNear(s.GetControlPoint(6), {0, 0, 0});
    EXPECT_EQ(s.SegmentDistribution().size(), 2u);
}

}  // namespace
