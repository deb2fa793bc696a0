/*
 * Checks the geometry a TrackSpline reports against shapes whose answers are known, such as lines
 * and circular arcs, and against its own inverse functions. The central rule is that percent means
 * share of the world-space length and not the curve's parameter, so equal steps in percent are
 * equal distances. Other tests cover clamping of bad input, following the object's transform and
 * edited points, splines with too few or repeated points, and connections that vanish with their
 * point or junction. Objects are made through the fixture's MakeSpline, and answers are in world
 * space.
 */
#include <cmath>
#include <limits>
#include <numbers>

#include "SplineTestSupport.h"

using engine::TrackSpline;
using splinetest::ArcPoints;
using splinetest::Distance;

namespace {

class TrackSplineTest : public splinetest::SplineFixture {};

// The first and last points must differ, because the expected direction is the normalised
// difference between them.
struct LineCase {
    const char* name;
    std::vector<glm::vec3> points;
};

TEST_F(TrackSplineTest, StraightLinesHaveTheirExactLengthAndStayOnTheLine) {
    const std::vector<LineCase> cases = {
        {"two points", {{0, 0, 0}, {0, 0, 12}}},
        {"even steps", {{1, 2, 3}, {4, 2, 3}, {7, 2, 3}, {10, 2, 3}}},
        {"uneven steps", {{0, 0, 0}, {0.5f, 0.5f, 0.5f}, {3, 3, 3}, {3.2f, 3.2f, 3.2f}, {9, 9, 9}}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        TrackSpline& spline = MakeSpline(c.name, c.points);
        glm::dvec3 a(c.points.front()), b(c.points.back());
        // Holds because the points of a case lie in order on one straight line, so the curve is as
        // long as the gap between its ends.
        double expected = glm::length(b - a);
        EXPECT_NEAR(spline.Length(), expected, 1e-6 * expected);
        glm::vec3 along = glm::vec3(glm::normalize(b - a));
        for (double p : {0.0, 0.1, 0.37, 0.5, 0.81, 1.0}) {
            // Position depends on the share of length and not on how the points are spaced. For
            // the uneven case, 0.5 must give 4.5, 4.5, 4.5, although that lies in the last of its
            // four segments.
            glm::vec3 expectedPosition = glm::vec3(a + p * (b - a));
            EXPECT_LT(Distance(spline.EvaluatePosition(p), expectedPosition), 1e-4) << "at " << p;
            EXPECT_GT(glm::dot(spline.EvaluateDirection(p), along), 1.0f - 1e-5f) << "at " << p;
        }
    }
}

TEST_F(TrackSplineTest, ArcsMatchTheCircleTheirPointsWereTakenFrom) {
    const double radius = 20.0;
    struct ArcCase {
        double radians;
        int points;
    };
    for (ArcCase c :
         {ArcCase{std::numbers::pi / 2, 9}, ArcCase{std::numbers::pi / 2, 33}, ArcCase{std::numbers::pi, 17}}) {
        SCOPED_TRACE(std::to_string(c.points) + " points over " + std::to_string(c.radians) + " rad");
        TrackSpline& spline = MakeSpline("Arc", ArcPoints(float(radius), c.radians, c.points));
        double expected = radius * c.radians;
        EXPECT_NEAR(spline.Length(), expected, 1e-3 * expected);
        // The inner range runs from the second point to the second to last. The two end segments
        // outside it fit the circle less closely and are judged by a looser limit.
        double inner0 = spline.PointPercent(1), inner1 = spline.PointPercent(c.points - 2);
        double worstInside = 0, worstEnd = 0, worstTangent = 1;
        for (int k = 0; k <= 200; ++k) {
            double p = k / 200.0;
            // On a circle the angle grows evenly with the distance, so the share of the length is
            // also the share of the angle.
            double angle = p * c.radians;
            glm::vec3 onCircle(float(radius * std::cos(angle)), 0.0f, float(radius * std::sin(angle)));
            double error = Distance(spline.EvaluatePosition(p), onCircle);
            // The derivative of the circle's position by its angle, already of unit length,
            // pointing the way the points run.
            glm::vec3 tangent(float(-std::sin(angle)), 0.0f, float(std::cos(angle)));
            if (p >= inner0 && p <= inner1) {
                worstInside = std::max(worstInside, error);
                worstTangent = std::min(worstTangent, double(glm::dot(spline.EvaluateDirection(p), tangent)));
            } else {
                worstEnd = std::max(worstEnd, error);
            }
        }
        // With radius 20 this allows 0.005 units inside, against 0.08 for the end segments below.
        EXPECT_LT(worstInside, 2.5e-4 * radius);
        // A dot product this close to 1 means the directions differ by about a quarter of a degree
        // at most.
        EXPECT_GT(worstTangent, 1.0 - 1e-5);
        // The end segments leave along their chords rather than the circle's tangent.
        EXPECT_LT(worstEnd, 4e-3 * radius);
    }
}

// An S-bend with uneven point spacing, where the curve parameter and the distance differ most.
std::vector<glm::vec3> SBend() {
    return {{0, 0, 0}, {1, 0, 2}, {6, 1, 4}, {6.5f, 1, 9}, {2, 0, 14}, {2, 0, 30}};
}

TEST_F(TrackSplineTest, PercentIsTheShareOfTheLengthEverywhere) {
    TrackSpline& spline = MakeSpline("S", SBend());
    double length = spline.Length();
    const int steps = 400;
    for (int k = 0; k < steps; ++k) {
        double p0 = double(k) / steps, p1 = double(k + 1) / steps;
        // With 400 steps the curve hardly bends within one, so the straight gap stands in for the
        // distance along it. Were percent the raw curve parameter, the uneven spacing would make
        // these gaps differ widely.
        double chord = Distance(spline.EvaluatePosition(p0), spline.EvaluatePosition(p1));
        EXPECT_NEAR(chord, length / steps, 1e-3 * length / steps) << "step " << k;
    }
    for (double p : {0.0, 0.013, 0.25, 0.5, 0.6667, 0.999, 1.0}) {
        // The two look-ups must undo each other. This direction is held to 1e-9, while the
        // comparisons that start from p * length allow a ten-thousandth of the length.
        EXPECT_NEAR(spline.PercentAtDistance(spline.DistanceAt(p)), p, 1e-9);
        double d = p * length;
        EXPECT_NEAR(spline.DistanceAt(spline.PercentAtDistance(d)), d, 1e-4 * length);
        EXPECT_NEAR(spline.CalculateLength(0.0, p), d, 1e-4 * length);
        EXPECT_NEAR(spline.CalculateLength(p, 1.0), length - d, 1e-4 * length);
    }
    // Travel starts at a percent, moves by a signed distance and returns the new percent: a
    // quarter plus half the length gives 0.75, and a negative distance goes back.
    EXPECT_NEAR(spline.Travel(0.25, 0.5 * length), 0.75, 1e-9);
    EXPECT_NEAR(spline.Travel(0.75, -0.5 * length), 0.25, 1e-9);
}

TEST_F(TrackSplineTest, PassesThroughEveryPointAndLeavesTheEndsAlongTheirSegments) {
    std::vector<glm::vec3> points = SBend();
    TrackSpline& spline = MakeSpline("S", points);
    // Below the valid range, so that the first point's percent of 0 passes the strictly increasing
    // check.
    double previous = -1.0;
    for (int i = 0; i < spline.PointCount(); ++i) {
        double p = spline.PointPercent(i);
        EXPECT_GT(p, previous) << "point " << i;
        previous = p;
        EXPECT_LT(Distance(spline.EvaluatePosition(p), spline.GetPointWorld(i)), 1e-4) << "point " << i;
    }
    // The ends are compared exactly, without a tolerance, so rounding in the length table must not
    // leave the last point just short of 1.
    EXPECT_EQ(spline.PointPercent(0), 0.0);
    EXPECT_EQ(spline.PointPercent(spline.PointCount() - 1), 1.0);
    // The spline's object has no parent and is never moved, so the local points can be compared
    // with world directions directly.
    glm::vec3 firstSegment = glm::normalize(points[1] - points[0]);
    glm::vec3 lastSegment = glm::normalize(points.back() - points[points.size() - 2]);
    EXPECT_GT(glm::dot(spline.EvaluateDirection(0.0), firstSegment), 1.0f - 1e-5f);
    EXPECT_GT(glm::dot(spline.EvaluateDirection(1.0), lastSegment), 1.0f - 1e-5f);
    EXPECT_EQ(spline.FirstVisiblePoint(), 0);
    EXPECT_EQ(spline.LastVisiblePoint(), int(points.size()) - 1);
}

TEST_F(TrackSplineTest, InputsOutsideTheSplineAreClamped) {
    TrackSpline& spline = MakeSpline("S", SBend());
    double length = spline.Length();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct PercentCase {
        double in, clamped;
    };
    // NaN compares false with every number, so an ordinary range check can let it through; it has
    // to come out as the start. Infinities go to the end on their own side.
    for (PercentCase c : {PercentCase{-0.5, 0.0}, {-inf, 0.0}, {nan, 0.0}, {1.5, 1.0}, {inf, 1.0}}) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(spline.EvaluatePosition(c.in), spline.EvaluatePosition(c.clamped));
        EXPECT_EQ(spline.EvaluateDirection(c.in), spline.EvaluateDirection(c.clamped));
        EXPECT_DOUBLE_EQ(spline.DistanceAt(c.in), c.clamped * length);
    }
    struct DistanceCase {
        double in, percent;
    };
    for (DistanceCase c : {DistanceCase{-3.0, 0.0}, {nan, 0.0}, {length + 3.0, 1.0}, {inf, 1.0}, {-inf, 0.0}}) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(spline.PercentAtDistance(c.in), c.percent);
    }
    // Starting halfway, a full length in either direction overshoots by half, and the surplus is
    // dropped.
    EXPECT_EQ(spline.Travel(0.5, length), 1.0);
    EXPECT_EQ(spline.Travel(0.5, -length), 0.0);
    // Point indices are strict, unlike percents and distances: one past the last point or below
    // zero throws.
    EXPECT_THROW(spline.GetPointWorld(spline.PointCount()), std::out_of_range);
    EXPECT_THROW(spline.GetPointWorld(-1), std::out_of_range);
}

TEST_F(TrackSplineTest, AnswersInWorldSpaceAndFollowsItsObjectAndPoints) {
    engine::GameObject& parent = World().CreateGameObject("Chunk");
    parent.GetTransform().SetLocalPosition({100, 5, -40});
    parent.GetTransform().SetLocalRotation(engine::EulerDegrees({0, 90, 0}));
    parent.GetTransform().SetLocalScale(glm::vec3(2.0f));
    // A centre at x = -20 with radius 20 makes the arc begin at the local origin.
    std::vector<glm::vec3> points = ArcPoints(20.0f, std::numbers::pi / 2, 17, {-20, 0, 0});
    // The reference has no parent, so its world answers equal the local ones and can be mapped
    // through the moved spline's transform for comparison.
    TrackSpline& reference = MakeSpline("Reference", points);
    TrackSpline& spline = MakeSpline("Moved", points, &parent.GetTransform());
    const engine::Transform& t = spline.GetTransform();

    // The scale passed in must match the parent's current scale. It is uniform, so it multiplies
    // the length by one factor whatever the direction of the curve.
    auto expectMatches = [&](double scale) {
        EXPECT_NEAR(spline.Length(), scale * reference.Length(), 1e-6 * spline.Length());
        for (double p : {0.0, 0.3, 0.5, 0.9, 1.0}) {
            EXPECT_LT(Distance(spline.EvaluatePosition(p), t.TransformPoint(reference.EvaluatePosition(p))), 1e-3);
            // Normalising removes any scale the transform brings in, leaving only the direction to
            // compare.
            glm::vec3 direction = glm::normalize(t.TransformDirection(reference.EvaluateDirection(p)));
            EXPECT_GT(glm::dot(spline.EvaluateDirection(p), direction), 1.0f - 1e-5f);
        }
        EXPECT_LT(Distance(spline.GetPointWorld(0), t.TransformPoint(points[0])), 1e-4);
    };
    expectMatches(2.0);
    // The table was built above; moving and rescaling the parent must be seen at once.
    parent.GetTransform().SetLocalPosition({-7, 0, 3});
    parent.GetTransform().SetLocalRotation(engine::EulerDegrees({10, -30, 5}));
    parent.GetTransform().SetLocalScale(glm::vec3(0.5f));
    expectMatches(0.5);

    std::vector<glm::vec3> line = {{0, 0, 0}, {0, 0, 8}};
    spline.SetPoints(line);
    reference.SetPoints(line);
    // The parent's scale is still 0.5, so the 8 local units measure 4 in the world.
    EXPECT_NEAR(spline.Length(), 4.0, 1e-6);
    // Changing a single point must refresh the length just as replacing the list does: 16 local
    // units give 8.
    spline.SetPoint(1, {0, 0, 16});
    EXPECT_NEAR(spline.Length(), 8.0, 1e-6);
}

TEST_F(TrackSplineTest, DegenerateSplinesGiveFiniteAnswers) {
    engine::GameObject& holder = World().CreateGameObject("Holder");
    holder.GetTransform().SetLocalPosition({3, 4, 5});
    holder.GetTransform().SetLocalRotation(engine::EulerDegrees({0, 90, 0}));
    struct Case {
        const char* name;
        std::vector<glm::vec3> points;
        double length;
    };
    const std::vector<Case> cases = {
        {"no points", {}, 0.0},
        {"one point", {{1, 0, 0}}, 0.0},
        {"one point twice", {{1, 0, 0}, {1, 0, 0}}, 0.0},
        {"repeated points inside", {{0, 0, 0}, {0, 0, 2}, {0, 0, 2}, {0, 0, 2}, {0, 0, 6}}, 6.0},
        {"repeated end", {{0, 0, 0}, {0, 0, 4}, {0, 0, 4}}, 4.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The splines sit under the turned holder, so a fallback that forgot the object's
        // transform would show up.
        TrackSpline& spline = MakeSpline(c.name, c.points, &holder.GetTransform());
        EXPECT_NEAR(spline.Length(), c.length, 1e-6);
        for (double p : {0.0, 0.25, 0.5, 1.0}) {
            glm::vec3 pos = spline.EvaluatePosition(p);
            glm::vec3 dir = spline.EvaluateDirection(p);
            EXPECT_TRUE(std::isfinite(pos.x) && std::isfinite(pos.y) && std::isfinite(pos.z));
            // Even where no direction exists, as with a single point, a unit vector must come
            // back, since normalising a zero difference would give NaN.
            EXPECT_NEAR(glm::length(dir), 1.0f, 1e-5f);
            if (c.length > 0) {
                // The straight ones run along local +z, which the holder turns to world +x.
                EXPECT_GT(dir.x, 0.9999f) << "at " << p;
            }
            // Index 1 is asked for even when the spline has no such point; the answer must still
            // be finite.
            EXPECT_TRUE(std::isfinite(spline.PointPercent(1)));
        }
        if (c.points.empty()) {
            // With no points, the spline's own object supplies the position. It has no offset from
            // the holder, so the two coincide.
            EXPECT_EQ(spline.EvaluatePosition(0.5), holder.GetTransform().Position());
        }
        if (c.points.size() == 1) {
            EXPECT_LT(Distance(spline.EvaluatePosition(0.7), spline.GetPointWorld(0)), 1e-5);
        }
    }
}

// A follower takes position and direction from one look-up; they must be the very values the
// two separate questions give, or a race would run differently.
TEST_F(TrackSplineTest, APoseIsExactlyThePositionAndTheDirection) {
    engine::GameObject& holder = World().CreateGameObject("Holder");
    holder.GetTransform().SetLocalPosition({3, 4, 5});
    holder.GetTransform().SetLocalRotation(engine::EulerDegrees({10, 70, 0}));
    // The shapes include splines with a repeated point, a single point or none, where the
    // direction cannot simply come from the neighbouring points.
    const std::vector<std::vector<glm::vec3>> shapes = {
        ArcPoints(12.0f, std::numbers::pi * 0.75, 7),
        {{0, 0, 0}, {1, 0, 3}, {1, 0, 3}, {-2, 1, 8}, {0, 0, 11}},  // a repeated point inside
        {{0, 0, 0}, {0, 0, 4}, {0, 0, 4}},                          // standing still at the end
        {{1, 0, 0}},
        {},
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (size_t i = 0; i < shapes.size(); ++i) {
        SCOPED_TRACE(i);
        TrackSpline& spline = MakeSpline("pose" + std::to_string(i), shapes[i], &holder.GetTransform());
        for (double p : {-0.5, 0.0, 0.013, 0.25, 0.4999, 0.5, 0.77, 0.999999, 1.0, 2.0, nan}) {
            // Left unset on purpose of the check: EvaluatePose has to fill both, also for the
            // spline without points.
            glm::vec3 position, direction;
            spline.EvaluatePose(p, position, direction);
            // Compared without a tolerance. NaN and percents out of range are clamped first, so
            // they too give finite values that can be equal.
            EXPECT_EQ(position, spline.EvaluatePosition(p)) << "at " << p;
            EXPECT_EQ(direction, spline.EvaluateDirection(p)) << "at " << p;
        }
    }
}

TEST_F(TrackSplineTest, ConnectionsAreKnownAtTheirPointsUntilTheyGo) {
    TrackSpline& a = MakeSpline("A", {{0, 0, 0}, {0, 0, 5}, {0, 0, 10}});
    TrackSpline& b = MakeSpline("B", {{0, 0, 10}, {0, 0, 20}});
    auto& junction = World().CreateGameObject("Junction").AddComponent<engine::SplineConnection>();
    EXPECT_TRUE(junction.AddConnection(a, 2));
    // Point 2 of A is already joined. Adding it again succeeds but makes no second entry, which is
    // why the count below is 2.
    EXPECT_TRUE(junction.AddConnections({{engine::Ref<TrackSpline>(b), 0}, {engine::Ref<TrackSpline>(a), 2}}));
    // B has points 0 and 1, so both indices are refused, as is an empty spline reference below.
    EXPECT_FALSE(junction.AddConnection(b, 2));
    EXPECT_FALSE(junction.AddConnection(b, -1));
    EXPECT_FALSE(junction.AddConnections({{engine::Ref<TrackSpline>(), 0}}));
    EXPECT_EQ(a.GetConnection(2), &junction);
    EXPECT_EQ(b.GetConnection(0), &junction);
    EXPECT_EQ(a.GetConnection(0), nullptr);
    EXPECT_EQ(a.GetConnection(7), nullptr);
    EXPECT_EQ(junction.Connections().size(), 2u);
    // Next gives the entry to continue with when arriving at this one: from A's end that is B's
    // start.
    const engine::SplineConnectionPoint* next = junction.Next(a, 2);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->spline.Get(), &b);
    EXPECT_EQ(next->point, 0);

    // The shorter list has no point 2, so the connection there must no longer be reported.
    a.SetPoints({{0, 0, 0}, {0, 0, 5}});
    EXPECT_EQ(a.GetConnection(2), nullptr);
    World().Destroy(junction.GetGameObject());
    // Run a frame after the destruction before asking B, which must then have let go of the
    // junction.
    Frames(1);
    EXPECT_EQ(b.GetConnection(0), nullptr);
}

}  // namespace
