// The scenery the renderer adds on its own, as geometry: the ground tile and where it stands,
// the part of the screen the sky can show in, and the embankments beside a road, built in the
// road builder's local space from its spline.
#include "platform/render/Scenery.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <numbers>
#include <vector>

#include "platform/spline/SplineTestSupport.h"

namespace {

using engine::MeshData;
using engine::TrackSpline;
using engine::VolumeMeshBuilder;

// Absolute tolerance for lengths in world units. Coordinates here reach about 300, where
// neighbouring floats lie about 3e-5 apart, so a matrix product may lose a few steps and still
// pass.
constexpr float EPS = 1e-3f;

// Gives the point w = 1 so that the matrix's translation counts, and drops the resulting w without
// dividing by it. That holds for placements and their inverses, which keep w at 1; a projection
// needs the division, which the sky test does itself.
glm::vec3 Apply(const glm::mat4& m, glm::vec3 p) {
    return glm::vec3(m * glm::vec4(p, 1.0f));
}

TEST(GroundTile, IsAUnitSquareInXzFacingUpAndWoundToFaceIt) {
    MeshData mesh;
    mesh.positions.push_back({9, 9, 9});  // left over from an earlier use: must go
    engine::BuildGroundTile(mesh);
    ASSERT_EQ(mesh.VertexCount(), 4u);
    ASSERT_EQ(mesh.SlotCount(), 1u);
    ASSERT_EQ(mesh.TriangleCount(0), 2u);
    ASSERT_EQ(mesh.normals.size(), 4u);
    ASSERT_EQ(mesh.uvs.size(), 4u);
    // The bounds start inside out, so the first vertex replaces both of them.
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (size_t i = 0; i < 4; ++i) {
        lo = glm::min(lo, mesh.positions[i]);
        hi = glm::max(hi, mesh.positions[i]);
        EXPECT_EQ(mesh.normals[i], glm::vec3(0, 1, 0));
    }
    EXPECT_EQ(lo, glm::vec3(-0.5f, 0, -0.5f));
    EXPECT_EQ(hi, glm::vec3(0.5f, 0, 0.5f));
    const auto& idx = mesh.indices[0];
    float area = 0.0f;
    for (size_t t = 0; t < idx.size(); t += 3) {
        ASSERT_LT(std::max({idx[t], idx[t + 1], idx[t + 2]}), 4u);
        glm::vec3 a = mesh.positions[idx[t]], b = mesh.positions[idx[t + 1]], c = mesh.positions[idx[t + 2]];
        // The cross product gives two answers at once: its sign in y tells the winding, its length
        // is twice the area. For (-0.5, 0, -0.5), (-0.5, 0, 0.5), (0.5, 0, 0.5) the edges are (0,
        // 0, 1) and (1, 0, 1), the product is (0, 1, 0) and the area 0.5. Swapping two corners
        // would turn y to -1.
        glm::vec3 face = glm::cross(b - a, c - a);
        EXPECT_GT(face.y, 0.0f) << "counter-clockwise seen from above, triangle " << t / 3;
        area += glm::length(face) * 0.5f;
    }
    EXPECT_NEAR(area, 1.0f, 1e-6f) << "the two triangles cover the square once";
}

TEST(GroundTile, StandsAheadOfTheEyeUnderTheRoadAndCoversTheGroundBelowTheEye) {
    const glm::vec3 eye(40, 7, -300);
    const glm::vec3 forward = glm::normalize(glm::vec3(0.6f, -0.3f, 0.74f));
    const float roadBottom = -2.5f;
    const glm::mat4 model = engine::GroundTilePlacement(eye, forward, roadBottom);
    const glm::vec3 centre = Apply(model, {0, 0, 0});
    // The whole view direction is scaled, not its level part, so a camera looking down moves the
    // tile less far ahead. Only x and z of this point are compared; the height comes from the
    // road.
    const glm::vec3 ahead = eye + forward * (engine::GROUND_SIZE * 0.3f);
    EXPECT_NEAR(centre.x, ahead.x, EPS);
    EXPECT_NEAR(centre.z, ahead.z, EPS);
    EXPECT_NEAR(centre.y, roadBottom - engine::GROUND_BELOW_ROAD, EPS) << "just under the lowest road";
    // The unit tile's diagonal shows scale and heading together: a tile turned about the vertical
    // would no longer give equal x and z.
    const glm::vec3 corner = Apply(model, {0.5f, 0, 0.5f}) - Apply(model, {-0.5f, 0, -0.5f});
    EXPECT_NEAR(corner.x, engine::GROUND_SIZE, EPS);
    EXPECT_NEAR(corner.y, 0.0f, EPS) << "level";
    EXPECT_NEAR(corner.z, engine::GROUND_SIZE, EPS);
    // The point under the eye, in the tile's own units, lies inside the unit square.
    const glm::vec3 under = Apply(glm::inverse(model), {eye.x, roadBottom, eye.z});
    EXPECT_LT(std::abs(under.x), 0.5f);
    EXPECT_LT(std::abs(under.z), 0.5f);
}

TEST(GroundTile, ShrinksToTheReachRoundTheEyeButNeverGrowsPastItsSize) {
    const glm::vec3 eye(40, 7, -300);
    const glm::vec3 forward = glm::normalize(glm::vec3(0.6f, -0.3f, 0.74f));
    // A reach r wants a tile of side 2r, enough for a circle of radius r: 140 gives 280. Where 2r
    // would pass GROUND_SIZE the full tile stays, and a reach of 0 sets no limit.
    struct Case {
        float reach;
        float side;
        bool aroundEye;
    };
    for (const Case& c :
         {Case{140.0f, 280.0f, true}, Case{10.0f, 20.0f, true}, Case{engine::GROUND_SIZE, engine::GROUND_SIZE, false},
          Case{1e6f, engine::GROUND_SIZE, false}, Case{0.0f, engine::GROUND_SIZE, false}}) {
        const glm::mat4 model = engine::GroundTilePlacement(eye, forward, 0.0f, c.reach);
        const glm::vec3 centre = Apply(model, {0, 0, 0});
        const glm::vec3 span = Apply(model, {0.5f, 0, 0.5f}) - Apply(model, {-0.5f, 0, -0.5f});
        EXPECT_NEAR(span.x, c.side, EPS) << "reach " << c.reach;
        EXPECT_NEAR(span.z, c.side, EPS) << "reach " << c.reach;
        // A tile of side 2r only just holds the circle of radius r, so it has no room to be moved
        // ahead and must be centred on the eye. The full tile keeps its place ahead.
        const glm::vec3 expected = c.aroundEye ? eye : eye + forward * (engine::GROUND_SIZE * 0.3f);
        EXPECT_NEAR(centre.x, expected.x, EPS) << "reach " << c.reach;
        EXPECT_NEAR(centre.z, expected.z, EPS) << "reach " << c.reach;
        // Every point within the reach of the eye stands on the tile.
        if (c.aroundEye)
            for (float angle = 0.0f; angle < 6.3f; angle += 0.5f) {
                // Slightly less than the reach, so rounding can't push a point over the edge: at
                // angle 0 the local x is 0.999 / 2 = 0.4995.
                const glm::vec3 p = eye + glm::vec3(std::cos(angle), 0, std::sin(angle)) * (c.reach * 0.999f);
                const glm::vec3 local = Apply(glm::inverse(model), {p.x, 0.0f, p.z});
                EXPECT_LE(std::abs(local.x), 0.5f);
                EXPECT_LE(std::abs(local.z), 0.5f);
            }
    }
}

// Inside a convex polygon wound counter-clockwise (on its edge counts as inside).
bool InsideFan(const std::vector<glm::vec2>& fan, glm::vec2 p) {
    for (size_t i = 0; i < fan.size(); ++i) {
        const glm::vec2 a = fan[i], b = fan[(i + 1) % fan.size()];
        // Positive when p lies left of the edge from a to b. For the edge (-1, -1) to (1, -1), the
        // point (0, 0) gives 2 and is inside, (0, -2) gives -2 and is outside. The small negative
        // limit lets points on the edge pass despite rounding.
        if ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x) < -1e-5f) return false;
    }
    // With no corners the loop finds nothing to object to, so the empty fan has to be told apart
    // here: it holds no point.
    return !fan.empty();
}

TEST(SkyRegion, HoldsEveryPixelWhoseRayRisesAndNoneWhoseRayFalls) {
    struct Case {
        const char* what;
        glm::vec3 forward;
        glm::vec3 up;
        bool whole, none;  // the whole screen, or none of it
    };
    // The view is 60 degrees high, 30 to each side of its middle. Looking down by 0.3 in 1 tilts
    // it 16.7 degrees, so the horizon stays on the screen, at y = 0.3 / tan(30) = 0.52. In the two
    // steep cases it is off the screen, and their up vectors differ because an up along the view
    // direction would leave the camera's roll undefined.
    const Case cases[] = {
        {"level", {0, 0, 1}, {0, 1, 0}, false, false},
        {"a little down, as the race's camera", glm::normalize(glm::vec3(0, -0.3f, 1)), {0, 1, 0}, false, false},
        {"rolled", glm::normalize(glm::vec3(0.2f, -0.2f, 1)), glm::normalize(glm::vec3(0.4f, 1, 0)), false, false},
        {"steeply up", {0, 1, 0.01f}, {0, 0, -1}, true, false},
        {"steeply down", {0, -1, 0.01f}, {0, 0, 1}, false, true},
    };
    const glm::vec3 eye(3, 2.5f, -40);
    // The NO variant puts the near plane at depth -1 and the far plane at 1, the two depths
    // unprojected below. A variant with depths from 0 to 1 would not match them.
    const glm::mat4 projection = glm::perspectiveLH_NO(glm::radians(60.0f), 9.0f / 16.0f, 0.1f, 300.0f);
    std::vector<glm::vec2> fan{{9, 9}};  // left over from an earlier use: must go
    // The cases share one fan, so the last one, which must end empty, starts from the polygon of
    // the case before it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const glm::mat4 view = glm::lookAtLH(eye, eye + c.forward, c.up);
        const glm::mat4 inverse = glm::inverse(projection * view);
        engine::SkyRegion(inverse, eye, fan);
        EXPECT_EQ(fan.empty(), c.none);
        // One straight horizon cuts a rectangle into parts with at most five corners: cutting off
        // one corner removes it and adds two.
        EXPECT_LE(fan.size(), 5u);
        int rising = 0, samples = 0;
        // Samples 34 by 34 points, set in from the screen's borders at -1 and 1 so that none lies
        // on an outer edge of the fan.
        for (float y = -0.99f; y < 1.0f; y += 0.06f) {
            for (float x = -0.99f; x < 1.0f; x += 0.06f) {
                const glm::vec4 nearPoint = inverse * glm::vec4(x, y, -1, 1),
                                farPoint = inverse * glm::vec4(x, y, 1, 1);
                // Unprojected points need the division by w before they can be subtracted. The
                // result is the pixel's ray in the world, found without the fan and so a check
                // independent of it.
                const glm::vec3 ray =
                    glm::normalize(glm::vec3(farPoint) / farPoint.w - glm::vec3(nearPoint) / nearPoint.w);
                // Counted before level rays are skipped, so a case marked whole also fails if one
                // of its rays is level.
                ++samples;
                if (std::abs(ray.y) < 1e-3f) continue;  // on the horizon itself: either will do
                rising += ray.y > 0.0f;
                EXPECT_EQ(InsideFan(fan, {x, y}), ray.y > 0.0f) << x << "," << y << " ray " << ray.y;
            }
        }
        // Checks the cases themselves: a camera that had lost its horizon would agree with the fan
        // everywhere and test nothing of the cut.
        if (c.whole) {
            EXPECT_EQ(rising, samples);
        } else if (!c.none) {
            EXPECT_GT(rising, 0) << "the case has a horizon on the screen";
        }
    }
}

class RoadSkirtTest : public splinetest::SplineFixture {
protected:
    // Each call adds a new object to the fixture's world, so a test may build several roads. The
    // spline may be null. The quaternion's first argument is w, which makes the default no
    // rotation.
    VolumeMeshBuilder& MakeBuilder(TrackSpline* spline, glm::vec3 position,
                                   glm::quat rotation = glm::quat(1, 0, 0, 0)) {
        engine::GameObject& object = World().CreateGameObject("Road");
        object.GetTransform().SetLocalPosition(position);
        object.GetTransform().SetLocalRotation(rotation);
        auto& builder = object.AddComponent<VolumeMeshBuilder>();
        builder.SetSpline(spline);
        // Kerb to middle is 4 / 2 + 0.25 = 2.25; the tests repeat this sum as half, so a change
        // here must be made there too.
        builder.SetWidth(4.0f);
        builder.SetEdgeWidth(0.25f);
        return builder;
    }
};

TEST_F(RoadSkirtTest, AStraightRoadHasASlopeDownFromEachKerb) {
    TrackSpline& spline = MakeSpline("Straight", {{0, 0, 0}, {0, 0, 11}});
    const glm::vec3 builderAt(100, -1, 5);
    VolumeMeshBuilder& builder = MakeBuilder(&spline, builderAt);
    MeshData mesh;
    engine::BuildRoadSkirt(builder, mesh);
    // Sections at most SKIRT_SPACING apart: 11 units need 6 spans, so 7 sections.
    const size_t sections = 7;
    ASSERT_EQ(mesh.VertexCount(), sections * 4);
    ASSERT_EQ(mesh.normals.size(), mesh.VertexCount());
    ASSERT_EQ(mesh.SlotCount(), 1u);
    // Each of the 6 spans has one quad on either side, 24 triangles in all, while neighbouring
    // spans share the 4 vertices of the section between them.
    ASSERT_EQ(mesh.TriangleCount(0), (sections - 1) * 2 * 2);
    for (uint32_t i : mesh.indices[0]) ASSERT_LT(i, mesh.VertexCount());

    const float half = 4.0f / 2 + 0.25f;
    const float drop = engine::SKIRT_WIDTH * engine::SKIRT_SLOPE;
    for (size_t s = 0; s < sections; ++s) {
        SCOPED_TRACE("section " + std::to_string(s));
        // The spans divide the length evenly instead of leaving a short one at the end: here 11 /
        // 6 = 1.83 each, with section 3 at z = 5.5.
        const float z = 11.0f * static_cast<float>(s) / static_cast<float>(sections - 1);
        // Left inner, left outer, right inner, right outer; local to the builder.
        const glm::vec3 expected[4] = {{-half, -engine::GROUND_BELOW_ROAD, z},
                                       {-half - engine::SKIRT_WIDTH, -engine::GROUND_BELOW_ROAD - drop, z},
                                       {half, -engine::GROUND_BELOW_ROAD, z},
                                       {half + engine::SKIRT_WIDTH, -engine::GROUND_BELOW_ROAD - drop, z}};
        for (int k = 0; k < 4; ++k) {
            // The mesh is stored relative to the builder while the spline runs in world space.
            // Adding the builder's position is enough to return, as this one isn't turned: a left
            // inner x of -102.25 becomes -2.25.
            const glm::vec3 p = mesh.positions[s * 4 + k] + builderAt;
            EXPECT_NEAR(p.x, expected[k].x, EPS) << "vertex " << k;
            EXPECT_NEAR(p.y, expected[k].y, EPS) << "vertex " << k;
            EXPECT_NEAR(p.z, expected[k].z, EPS) << "vertex " << k;
        }
        for (int k = 0; k < 4; ++k) {
            const glm::vec3 n = mesh.normals[s * 4 + k];
            EXPECT_NEAR(glm::length(n), 1.0f, 1e-5f);
            // For a fall of s per unit outwards the normal is (s, 1) / sqrt(1 + s * s). This bound
            // and the next one hold for s from about 0.31 to 0.75, so a SKIRT_SLOPE outside that
            // range needs new bounds.
            EXPECT_GT(n.y, 0.8f) << "the slope faces up";
            EXPECT_LT(k < 2 ? n.x : -n.x, -0.3f) << "and outwards, vertex " << k;
            // (k / 2) * 2 is the inner vertex of k's side, 0 for k = 0 and 1, 2 for k = 2 and 3;
            // the outer one follows it.
            const glm::vec3 slope = mesh.positions[s * 4 + (k / 2) * 2 + 1] - mesh.positions[s * 4 + (k / 2) * 2];
            EXPECT_NEAR(glm::dot(n, glm::normalize(slope)), 0.0f, 1e-5f) << "square to the slope";
        }
    }
}

TEST_F(RoadSkirtTest, OnABendEachSectionIsSquareToTheRoadAndFollowsAPlacedBuilder) {
    TrackSpline& spline = MakeSpline("Bend", splinetest::ArcPoints(25.0f, std::numbers::pi / 2, 9, {3, 4, -2}));
    // Turning about the vertical keeps up as it is, but a skirt that allowed only for the
    // builder's position would come out rotated away from the road.
    const glm::quat turned = glm::angleAxis(glm::radians(70.0f), glm::vec3(0, 1, 0));
    VolumeMeshBuilder& builder = MakeBuilder(&spline, {-20, 3, 8}, turned);
    MeshData mesh;
    engine::BuildRoadSkirt(builder, mesh);
    const int spans = static_cast<int>(std::ceil(spline.Length() / engine::SKIRT_SPACING));
    ASSERT_EQ(mesh.VertexCount(), static_cast<size_t>(spans + 1) * 4);
    ASSERT_EQ(mesh.TriangleCount(0), static_cast<size_t>(spans) * 4);

    const glm::mat4 toWorld = builder.GetTransform().LocalToWorldMatrix();
    // The 3x3 part leaves out the translation, which must not act on directions. The builder is
    // placed without a scale, so normals need no inverse transpose.
    const glm::mat3 toWorldDir(toWorld);
    const float half = 4.0f / 2 + 0.25f;
    for (int s = 0; s <= spans; ++s) {
        SCOPED_TRACE("section " + std::to_string(s));
        const double percent = static_cast<double>(s) / spans;
        const glm::vec3 onRoad = spline.EvaluatePosition(percent);
        const glm::vec3 along = spline.EvaluateDirection(percent);
        const glm::vec3 leftInner = Apply(toWorld, mesh.positions[s * 4]);
        const glm::vec3 rightInner = Apply(toWorld, mesh.positions[s * 4 + 2]);
        const glm::vec3 middle = (leftInner + rightInner) * 0.5f;
        EXPECT_NEAR(glm::distance(middle, onRoad - glm::vec3(0, engine::GROUND_BELOW_ROAD, 0)), 0.0f, EPS)
            << "centred under the road";
        const glm::vec3 across = rightInner - leftInner;
        EXPECT_NEAR(glm::length(across), 2 * half, EPS) << "from kerb to kerb";
        EXPECT_NEAR(across.y, 0.0f, EPS) << "level across";
        EXPECT_NEAR(glm::dot(glm::normalize(across), glm::normalize(along)), 0.0f, EPS) << "square to the road";
        // Up crossed with the direction of travel gives the right side in these axes: for a road
        // along +z it is (1, 0, 0), as on the straight road.
        EXPECT_GT(glm::dot(glm::cross(glm::vec3(0, 1, 0), along), across), 0.0f) << "right is on the right";
        for (int k = 0; k < 4; ++k) {
            const glm::vec3 n = glm::normalize(toWorldDir * mesh.normals[s * 4 + k]);
            const glm::vec3 inner = Apply(toWorld, mesh.positions[s * 4 + (k / 2) * 2]);
            const glm::vec3 outer = Apply(toWorld, mesh.positions[s * 4 + (k / 2) * 2 + 1]);
            // Height is left out, so the check below asks only whether the normal leans away from
            // the road on the level.
            const glm::vec3 outwards = glm::normalize(glm::vec3(outer.x - inner.x, 0, outer.z - inner.z));
            EXPECT_GT(n.y, 0.8f) << "facing up in the world, vertex " << k;
            EXPECT_GT(glm::dot(n, outwards), 0.3f) << "and away from the road, vertex " << k;
            EXPECT_NEAR(glm::dot(n, glm::normalize(outer - inner)), 0.0f, 1e-4f) << "square to the slope, vertex " << k;
        }
    }
}

TEST_F(RoadSkirtTest, ARoadWithoutASplineOrLengthHasNone) {
    TrackSpline& point = MakeSpline("Point", {{0, 0, 0}});
    // The cast gives both entries one type; with a bare nullptr the list's type could not be
    // deduced.
    for (TrackSpline* spline : {static_cast<TrackSpline*>(nullptr), &point}) {
        VolumeMeshBuilder& builder = MakeBuilder(spline, {0, 0, 0});
        MeshData mesh;
        mesh.positions.push_back({1, 2, 3});
        engine::BuildRoadSkirt(builder, mesh);
        EXPECT_EQ(mesh.VertexCount(), 0u) << (spline ? "a spline of one point" : "no spline");
        // The slot stays even when the skirt is empty, so index lists can be read without asking
        // first whether there is a road.
        ASSERT_EQ(mesh.SlotCount(), 1u);
        EXPECT_TRUE(mesh.indices[0].empty());
    }
}

}  // namespace
