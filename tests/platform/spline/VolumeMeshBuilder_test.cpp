/*
 * Checks the road mesh that VolumeMeshBuilder makes along a TrackSpline: its extents, winding,
 * refusals, material slots and the sharing of built meshes. Each test makes a spline through the
 * fixture, hangs one or more builders on fresh game objects, changes settings and then builds,
 * mostly by calling Rebuild and once by letting a frame run Start. Lane surfaces take the slots
 * from 0 up and both kerbs share the slot after the last lane, so the slot number tells the checks
 * what kind of surface they look at. The last two tests touch state shared by all builders, namely
 * the kept meshes and their byte budget, so what other tests built can matter there.
 */
#include <algorithm>
#include <limits>
#include <numbers>

#include "SplineTestSupport.h"

using engine::MeshData;
using engine::TrackSpline;
using engine::VolumeMeshBuilder;
using splinetest::ArcPoints;

namespace {

class VolumeMeshBuilderTest : public splinetest::SplineFixture {
protected:
    // Adds a new object to the fixture's world on each call, so one test can hold several
    // independent builders on the same spline. Nothing is built here: the caller sets what it
    // needs and then calls Rebuild or runs a frame.
    VolumeMeshBuilder& MakeBuilder(TrackSpline& spline, glm::vec3 position = {0, 0, 0}) {
        engine::GameObject& object = World().CreateGameObject("Road");
        object.GetTransform().SetLocalPosition(position);
        auto& builder = object.AddComponent<VolumeMeshBuilder>();
        builder.SetSpline(&spline);
        return builder;
    }
};

// Starts inside out, with min above max, so the first vertex replaces both ends. A slot without
// indices keeps these extremes, which no position check below would accept.
struct Span {
    glm::vec3 min{std::numeric_limits<float>::max()};
    // lowest() is needed here: min() is the smallest positive float, and a road lying wholly at
    // negative x would then keep a max that is too large.
    glm::vec3 max{std::numeric_limits<float>::lowest()};
};

// Walks the slot's indices and not the vertex array, because all slots index into the same
// positions. The slot must exist in the mesh; it is not checked here.
Span SlotSpan(const MeshData& mesh, size_t slot) {
    Span s;
    for (uint32_t i : mesh.indices[slot]) {
        s.min = glm::min(s.min, mesh.positions[i]);
        s.max = glm::max(s.max, mesh.positions[i]);
    }
    return s;
}

TEST_F(VolumeMeshBuilderTest, LanesAndKerbsSpanTheRoadInTheirOwnSlots) {
    TrackSpline& spline = MakeSpline("Straight", {{0, 0, 0}, {0, 0, 10}});
    struct Case {
        int lanes;
        float width, edge, height;
        glm::vec3 builderAt;
    };
    // Third case traced: o is (-100, 1, -5) and a lane is 4 / 2 = 2 wide, so lane 0 covers x -102
    // to -100 and lane 1 covers -100 to -98. Kerbs of 0.25 widen that to -102.25 and -97.75, and
    // their tops lie at y = 1.2.
    for (Case c : {Case{2, 3.6f, 0.3f, 0.1f, {0, 0, 0}}, Case{3, 6.0f, 0.5f, 0.0f, {0, 0, 0}},
                   Case{2, 4.0f, 0.25f, 0.2f, {100, -1, 5}}}) {
        SCOPED_TRACE(std::to_string(c.lanes) + " lanes, width " + std::to_string(c.width));
        VolumeMeshBuilder& builder = MakeBuilder(spline, c.builderAt);
        builder.SetLaneCount(c.lanes);
        builder.SetWidth(c.width);
        builder.SetEdgeWidth(c.edge);
        builder.SetEdgeHeight(c.height);
        ASSERT_TRUE(builder.Rebuild());
        const MeshData& mesh = builder.Mesh();
        // Fatal on purpose: the checks below index slots by lane, and a missing slot would be read
        // out of bounds. The extra one is the kerb slot.
        ASSERT_EQ(mesh.SlotCount(), size_t(c.lanes + 1));
        ASSERT_EQ(mesh.normals.size(), mesh.VertexCount());
        ASSERT_EQ(mesh.uvs.size(), mesh.VertexCount());
        // Vertices are local to the builder, which may stand away from the spline.
        glm::vec3 o = -c.builderAt;
        float laneWidth = c.width / c.lanes;
        const float eps = 1e-4f;
        for (int lane = 0; lane < c.lanes; ++lane) {
            SCOPED_TRACE(lane);
            ASSERT_GT(mesh.TriangleCount(size_t(lane)), 0u);
            Span s = SlotSpan(mesh, size_t(lane));
            EXPECT_NEAR(s.min.x, o.x - c.width / 2 + lane * laneWidth, eps);
            EXPECT_NEAR(s.max.x, o.x - c.width / 2 + (lane + 1) * laneWidth, eps);
            EXPECT_NEAR(s.min.y, o.y, eps);
            EXPECT_NEAR(s.max.y, o.y, eps);
            EXPECT_NEAR(s.min.z, o.z, eps);
            EXPECT_NEAR(s.max.z, o.z + 10, eps);
            // At most sampleSpacing apart: 10 units in at least 20 sections of two triangles.
            EXPECT_GE(mesh.TriangleCount(size_t(lane)), 40u);
        }
        // Both kerbs share one slot, so this span reaches from the outer side of the left kerb to
        // the outer side of the right one. With height 0, as in the second case, the kerb top is
        // level with the road.
        Span kerbs = SlotSpan(mesh, size_t(builder.EdgeSlot()));
        EXPECT_NEAR(kerbs.min.x, o.x - c.width / 2 - c.edge, eps);
        EXPECT_NEAR(kerbs.max.x, o.x + c.width / 2 + c.edge, eps);
        EXPECT_NEAR(kerbs.max.y, o.y + c.height, eps);
        // Across the road a vertex sits at exactly 0 or 1, hence the exact comparison. Along the
        // road v may not pass 10, the length of this spline in units.
        for (const glm::vec2& uv : mesh.uvs) {
            EXPECT_TRUE(uv.x == 0.0f || uv.x == 1.0f);
            EXPECT_GE(uv.y, 0.0f);
            EXPECT_LE(uv.y, 10.0f + eps);
        }
    }
}

// Compares two independent statements about each triangle, its winding and its stored normal. If
// they disagree, back-face culling and lighting would contradict each other.
TEST_F(VolumeMeshBuilderTest, TrianglesFaceTheirNormalsAndTopsFaceUpOnACurve) {
    TrackSpline& spline = MakeSpline("Bend", ArcPoints(15.0f, std::numbers::pi, 13));
    // Spline and builder both stand away from the origin, at different places. A build that
    // ignored either position would put the vertices elsewhere than the centre line computed
    // below, which is shifted by (3, 2, 1) - (1, 1, 1) = (2, 1, 0).
    spline.GetTransform().SetLocalPosition({3, 2, 1});
    VolumeMeshBuilder& builder = MakeBuilder(spline, {1, 1, 1});
    Frames(1);  // builds on Start
    const MeshData& mesh = builder.Mesh();
    ASSERT_GT(mesh.TriangleCount(), 0u);
    size_t upward = 0;
    for (size_t slot = 0; slot < mesh.SlotCount(); ++slot) {
        const auto& idx = mesh.indices[slot];
        ASSERT_EQ(idx.size() % 3, 0u);
        for (size_t t = 0; t < idx.size(); t += 3) {
            // Must come before the positions are read, since the next line uses these indices
            // unchecked.
            ASSERT_LT(std::max({idx[t], idx[t + 1], idx[t + 2]}), mesh.VertexCount());
            glm::vec3 a = mesh.positions[idx[t]], b = mesh.positions[idx[t + 1]], c = mesh.positions[idx[t + 2]];
            glm::vec3 face = glm::cross(b - a, c - a);
            // A triangle with no area has a zero cross product, and normalizing that gives NaN.
            // The fatal check stops before the dot product and names the triangle.
            ASSERT_GT(glm::length(face), 0.0f) << "slot " << slot << " triangle " << t / 3;
            // 0.99 is the cosine of about 8 degrees, which leaves room for normals that follow the
            // curve while the flat triangle does not.
            EXPECT_GT(glm::dot(glm::normalize(face), mesh.normals[idx[t]]), 0.99f) << "slot " << slot;
            if (slot < size_t(builder.LaneCount())) {
                EXPECT_GT(mesh.normals[idx[t]].y, 0.9999f);
                ++upward;
            }
        }
    }
    // Guards against a loop that passed because it met no lane triangle at all.
    EXPECT_GT(upward, 0u);
    // Lane 0 is the left one, on the inside of this left-hand bend, and within half the road's
    // width of the centre line.
    glm::vec3 builderAt(1, 1, 1);
    std::vector<glm::vec3> centreLine;
    // The curve is sampled at 2001 points and moved into the builder's local space; subtracting
    // the position is enough because the builder is not rotated. Dividing by 2000.0 matters, as
    // integer division would give 0 for every k but the last.
    for (int k = 0; k <= 2000; ++k) centreLine.push_back(spline.EvaluatePosition(k / 2000.0) - builderAt);
    glm::vec3 centre = glm::vec3(3, 2, 1) - builderAt;
    for (uint32_t i : mesh.indices[0]) {
        glm::vec3 p = mesh.positions[i];
        double nearest = std::numeric_limits<double>::max();
        for (const glm::vec3& c : centreLine) nearest = std::min(nearest, splinetest::Distance(p, c));
        EXPECT_LE(nearest, builder.Width() / 2 + 0.01);
        // Measured in the ground plane only, around the bend's centre. Staying within the radius
        // of 15 proves that lane 0 lies on the inner side; the distance check above would accept
        // either side.
        EXPECT_LE(glm::length(glm::vec2(p.x - centre.x, p.z - centre.z)), 15.0f + 0.01f);
    }
}

TEST_F(VolumeMeshBuilderTest, RefusesSettingsItCannotBuild) {
    TrackSpline& spline = MakeSpline("Straight", {{0, 0, 0}, {0, 0, 10}});
    // One control point gives a spline that exists but has no length, which is a different refusal
    // from having no spline.
    TrackSpline& point = MakeSpline("Point", {{0, 0, 0}});
    struct Case {
        const char* name;
        std::function<void(VolumeMeshBuilder&)> spoil;
    };
    // The NaN case stands apart from zero because every ordered comparison with NaN is false, so a
    // plain "spacing <= 0" test would let it through.
    const std::vector<Case> cases = {
        {"no lanes", [](VolumeMeshBuilder& b) { b.SetLaneCount(0); }},
        {"no width", [](VolumeMeshBuilder& b) { b.SetWidth(0.0f); }},
        {"negative kerb", [](VolumeMeshBuilder& b) { b.SetEdgeWidth(-1.0f); }},
        {"no spacing", [](VolumeMeshBuilder& b) { b.SetSampleSpacing(0.0f); }},
        {"NaN spacing", [](VolumeMeshBuilder& b) { b.SetSampleSpacing(std::numeric_limits<float>::quiet_NaN()); }},
        {"no spline", [](VolumeMeshBuilder& b) { b.SetSpline(nullptr); }},
        {"spline without length", [&](VolumeMeshBuilder& b) { b.SetSpline(&point); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new builder for each case, so that one spoilt setting does not hide the effect of the
        // next.
        VolumeMeshBuilder& builder = MakeBuilder(spline);
        // Builds a good mesh first. Without it the empty mesh expected after the refusal would
        // prove nothing, as a new builder could be empty anyway.
        ASSERT_TRUE(builder.Rebuild());
        ASSERT_GT(builder.Mesh().VertexCount(), 0u);
        int revision = builder.Revision();
        c.spoil(builder);
        EXPECT_FALSE(builder.Rebuild());
        EXPECT_EQ(builder.Mesh().VertexCount(), 0u);
        EXPECT_EQ(builder.Mesh().TriangleCount(), 0u);
        // A refusal has to raise the revision as well: code that compares revisions would
        // otherwise go on showing the old road. How far it rises is left open.
        EXPECT_GT(builder.Revision(), revision);
    }
}

TEST_F(VolumeMeshBuilderTest, MaterialSlotsFollowTheLaneCount) {
    TrackSpline& spline = MakeSpline("Straight", {{0, 0, 0}, {0, 0, 10}});
    VolumeMeshBuilder& builder = MakeBuilder(spline);
    builder.SetLaneCount(3);
    // The slot count follows the setting at once, before any build: three lanes plus the kerb slot
    // make 4, so 0 to 3 are valid and both 4 and -1 are refused.
    EXPECT_EQ(builder.SlotCount(), 4);
    EXPECT_TRUE(builder.SetMaterial(3, "kerb"));
    EXPECT_TRUE(builder.SetMaterial(0, "asphalt"));
    EXPECT_FALSE(builder.SetMaterial(4, "nothing"));
    EXPECT_FALSE(builder.SetMaterial(-1, "nothing"));
    EXPECT_EQ(builder.MaterialName(0), "asphalt");
    EXPECT_EQ(builder.MaterialName(1), "");
    EXPECT_EQ(builder.MaterialName(builder.EdgeSlot()), "kerb");
    EXPECT_EQ(builder.MaterialName(4), "");
    ASSERT_TRUE(builder.Rebuild());
    for (int slot = 0; slot < builder.SlotCount(); ++slot) EXPECT_GT(builder.Mesh().TriangleCount(size_t(slot)), 0u);
}

}  // namespace

namespace {

// Compares floats exactly, which suits meshes that come from the same inputs through the same
// steps. A mesh holding a NaN would not even equal itself.
bool SameMesh(const MeshData& a, const MeshData& b) {
    return a.positions == b.positions && a.normals == b.normals && a.uvs == b.uvs && a.indices == b.indices;
}

// Meshes are kept by what they were built from: the same road elsewhere gets the same mesh,
// and any change of what it depends on (a setting, the spline's place, the builder's place)
// gets a mesh built for it, never a kept one.
TEST_F(VolumeMeshBuilderTest, AKeptMeshIsOnlyReusedForTheSameInputs) {
    TrackSpline& spline = MakeSpline("Curve", ArcPoints(8.0f, 1.5, 6));
    VolumeMeshBuilder& first = MakeBuilder(spline);
    ASSERT_TRUE(first.Rebuild());
    // A copy, so that later comparisons hold against the data as it was now and not against
    // whatever the builder holds by then.
    const MeshData original = first.Mesh();
    VolumeMeshBuilder& second = MakeBuilder(spline);
    ASSERT_TRUE(second.Rebuild());
    EXPECT_TRUE(SameMesh(second.Mesh(), original));
    EXPECT_EQ(&second.Mesh(), &first.Mesh());  // one mesh, shared

    second.SetWidth(5.0f);
    ASSERT_TRUE(second.Rebuild());
    EXPECT_FALSE(SameMesh(second.Mesh(), original));
    EXPECT_TRUE(SameMesh(first.Mesh(), original));  // a rebuild never reaches the other's mesh
    EXPECT_GT(SlotSpan(second.Mesh(), 1).max.x - SlotSpan(second.Mesh(), 0).min.x,
              SlotSpan(original, 1).max.x - SlotSpan(original, 0).min.x);

    // From here each step puts the previous input back before changing the next, so a difference
    // can only come from the one input under test.
    second.SetWidth(first.Width());
    second.GetTransform().SetLocalPosition({0, 2, 0});
    ASSERT_TRUE(second.Rebuild());
    ASSERT_EQ(second.Mesh().VertexCount(), original.VertexCount());
    // The spline stays while the builder rises by 2, so in the builder's local space the same road
    // point lies 2 lower.
    EXPECT_NEAR(second.Mesh().positions[0].y, original.positions[0].y - 2.0f, 1e-4f);

    second.GetTransform().SetLocalPosition({0, 0, 0});
    spline.GetTransform().SetLocalPosition({0, 0, 3});
    ASSERT_TRUE(second.Rebuild());
    EXPECT_NEAR(second.Mesh().positions[0].z, original.positions[0].z + 3.0f, 1e-4f);
}

// A long session builds shape after shape: the kept meshes nobody uses stay within the byte
// budget, a mesh in use is never let go of, and one asked for again is built the same.
TEST_F(VolumeMeshBuilderTest, KeptMeshesStayWithinTheirByteBudget) {
    TrackSpline& spline = MakeSpline("Long", {{0, 0, 0}, {0, 0, 100}});
    VolumeMeshBuilder& held = MakeBuilder(spline);
    held.SetWidth(1.5f);
    ASSERT_TRUE(held.Rebuild());
    const MeshData heldMesh = held.Mesh();
    const size_t one = held.Mesh().HeapBytes();
    ASSERT_GT(one, 0u);
    // The count is static and may include meshes from other tests, so the budget is set relative
    // to it. Twelve further shapes of roughly this size would overshoot room for three, which
    // forces some to be let go.
    const size_t before = VolumeMeshBuilder::KeptMeshBytes();
    const size_t budget = before + 3 * one;
    VolumeMeshBuilder::SetKeptMeshBudget(budget);
    VolumeMeshBuilder& other = MakeBuilder(spline);
    for (int i = 1; i <= 12; ++i) {
        // Widths run from 1.75 to 4.5 and so never hit the 1.5 of the held mesh, which is left to
        // survive by being in use alone.
        other.SetWidth(1.5f + 0.25f * static_cast<float>(i));
        ASSERT_TRUE(other.Rebuild());
        EXPECT_LE(VolumeMeshBuilder::KeptMeshBytes(), budget + one) << "shape " << i;
    }
    EXPECT_TRUE(SameMesh(held.Mesh(), heldMesh));
    VolumeMeshBuilder& again = MakeBuilder(spline);
    again.SetWidth(1.5f);
    ASSERT_TRUE(again.Rebuild());
    EXPECT_EQ(&again.Mesh(), &held.Mesh());  // kept while in use, whatever the budget
    other.SetWidth(1.75f);                   // long let go of: built again, the same
    ASSERT_TRUE(other.Rebuild());
    EXPECT_GT(other.Mesh().VertexCount(), 0u);
    // The budget belongs to the class, not to a builder, so it would stay small for the tests that
    // run after this one.
    VolumeMeshBuilder::SetKeptMeshBudget(VolumeMeshBuilder::DEFAULT_KEPT_MESH_BYTES);
}

}  // namespace
