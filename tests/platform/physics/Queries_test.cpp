#include <optional>

#include "PhysicsTestSupport.h"
#include "platform/spline/SplineComponents.h"
#include "platform/spline/TrackSpline.h"
#include "platform/spline/VolumeMeshBuilder.h"

using engine::ALL_LAYERS;
using engine::LayerBit;
using engine::RaycastHit;
using enginetest::Near;

namespace physicstest {
namespace {

class QueryTest : public PhysicsFixture {};

// Along +z from the origin: a trigger at 3, a box on layer 9 at 5, a box on layer 10 at 10, and
// two boxes in front of them that are out of the world (inactive object, disabled collider).
TEST_F(QueryTest, RaycastHitsTheNearestColliderItsMaskAndLengthAllow) {
    Box("Trigger", {0, 0, 3}, {1, 1, 1}, 11, true);
    Box("Near", {0, 0, 5}, {1, 1, 1}, 9);
    Box("Far", {0, 0, 10}, {1, 1, 1}, 10);
    // At z = 2 and 2.5 these two would be hit before everything else if they were still in the
    // world, so any case that wrongly sees them reports the wrong name and distance.
    Box("Inactive", {0, 0, 2}, {1, 1, 1}, 9).GetGameObject().SetActive(false);
    Box("Disabled", {0, 0, 2.5f}, {1, 1, 1}, 9).SetEnabled(false);
    GetEngine().Tick();

    struct Case {
        const char* what;
        glm::vec3 direction;
        float maxDistance;
        int mask;
        bool triggers;
        // No value means the ray must miss, and the distance is then not looked at.
        std::optional<std::string> expected;
        float distance;
    };
    // The near faces lie at 2.5, 4.5 and 9.5. Lengths 4.4 and 4.6 bracket the middle one. The
    // direction of length 7 must still give 4.5, so distance is in world units and not in
    // multiples of the direction. A zero direction or zero length is a plain miss.
    const Case cases[] = {
        {"every layer", {0, 0, 1}, 100, ALL_LAYERS, false, "Near", 4.5f},
        {"direction need not be unit length", {0, 0, 7}, 100, ALL_LAYERS, false, "Near", 4.5f},
        {"mask skips the nearer layer", {0, 0, 1}, 100, LayerBit(10), false, "Far", 9.5f},
        {"mask of both layers", {0, 0, 1}, 100, LayerBit(9) | LayerBit(10), false, "Near", 4.5f},
        {"too short", {0, 0, 1}, 4.4f, ALL_LAYERS, false, std::nullopt, 0},
        {"just long enough", {0, 0, 1}, 4.6f, ALL_LAYERS, false, "Near", 4.5f},
        {"triggers when asked", {0, 0, 1}, 100, ALL_LAYERS, true, "Trigger", 2.5f},
        {"trigger layer outside the mask", {0, 0, 1}, 100, LayerBit(9), true, "Near", 4.5f},
        {"no layer of the mask", {0, 0, 1}, 100, LayerBit(3), true, std::nullopt, 0},
        {"away from everything", {0, 0, -1}, 100, ALL_LAYERS, true, std::nullopt, 0},
        {"zero direction", {0, 0, 0}, 100, ALL_LAYERS, true, std::nullopt, 0},
        {"zero length", {0, 0, 1}, 0, ALL_LAYERS, true, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RaycastHit hit;
        bool found = Physics().Raycast({0, 0, 0}, c.direction, c.maxDistance, hit, c.mask, c.triggers);
        ASSERT_EQ(found, c.expected.has_value());
        if (!found) {
            // Each case starts with a fresh hit, and a miss must leave its collider null.
            EXPECT_EQ(hit.collider, nullptr);
            continue;
        }
        ASSERT_NE(hit.collider, nullptr);
        EXPECT_EQ(hit.collider->GetGameObject().Name(), *c.expected);
        EXPECT_EQ(hit.transform, &hit.collider->GetTransform());
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        EXPECT_TRUE(Near(hit.point, {0, 0, c.distance}, 1e-3f));
        EXPECT_TRUE(Near(hit.normal, {0, 0, -1}, 1e-3f));
    }
}

TEST_F(QueryTest, CollidersLeaveTheWorldWhenDisabledInactiveOrDestroyedAndComeBack) {
    engine::BoxCollider& box = Box("Box", {0, 0, 5});
    GetEngine().Tick();
    // Casts a new ray on every call, so each check reflects the change made just before it, with
    // no tick between.
    auto hits = [&] {
        RaycastHit hit;
        return Physics().Raycast({0, 0, 0}, {0, 0, 1}, 100, hit);
    };
    ASSERT_TRUE(hits());
    box.SetEnabled(false);
    EXPECT_FALSE(hits());
    box.SetEnabled(true);
    EXPECT_TRUE(hits());
    box.GetGameObject().SetActive(false);
    EXPECT_FALSE(hits());
    box.GetGameObject().SetActive(true);
    EXPECT_TRUE(hits());
    // Destruction takes effect for queries at once, ahead of the tick that follows. The box
    // reference is not used after this line.
    GetWorld().Destroy(box.GetGameObject());
    EXPECT_FALSE(hits()) << "an object on its way out is not hit in its last frame";
    GetEngine().Tick();
    EXPECT_FALSE(hits());
}

// Each way a collider can sit: on its own, on a kinematic body, below a kinematic body's
// object. The mover is moved (and scaled) and the ray asked at once, with no frame between.
TEST_F(QueryTest, RaycastSeesCollidersWhereTheirTransformsWereJustMoved) {
    enum class Setup { Static, OnKinematicBody, BelowKinematicBody };
    for (Setup setup : {Setup::Static, Setup::OnKinematicBody, Setup::BelowKinematicBody}) {
        SCOPED_TRACE(static_cast<int>(setup));
        GameObject& root = Make("Root", {0, 0, 5});
        GameObject* holder = &root;
        if (setup != Setup::Static) Body(root, true);
        // The child sits at its parent's origin, so all three setups put the box in the same place
        // and share the distances below.
        if (setup == Setup::BelowKinematicBody) holder = &Make("Child", {0, 0, 0}, 0, &root.GetTransform());
        holder->AddComponent<engine::BoxCollider>();
        GetEngine().Tick();

        RaycastHit hit;
        ASSERT_TRUE(Physics().Raycast({0, 0, 0}, {0, 0, 1}, 100, hit));
        EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
        root.GetTransform().SetLocalPosition({0, 0, 8});
        ASSERT_TRUE(Physics().Raycast({0, 0, 0}, {0, 0, 1}, 100, hit));
        EXPECT_NEAR(hit.distance, 7.5f, 1e-3f);
        // Scaled by 3 the box reaches 1.5 from its centre, so its near face is at 8 - 1.5 = 6.5.
        // For the child, the scale comes from its parent.
        root.GetTransform().SetLocalScale({3, 3, 3});
        ASSERT_TRUE(Physics().Raycast({0, 0, 0}, {0, 0, 1}, 100, hit));
        EXPECT_NEAR(hit.distance, 6.5f, 1e-3f);
        // Now the box spans x from 3.5 to 6.5, clear of the ray along x = 0.
        root.GetTransform().SetLocalPosition({5, 0, 8});
        EXPECT_FALSE(Physics().Raycast({0, 0, 0}, {0, 0, 1}, 100, hit));
        // The next setup uses the same spot, so this one has to be gone first.
        GetWorld().Destroy(root);
        GetEngine().Tick();
    }
}

// A query on some layers leaves nothing that moved on the others behind: each way a collider
// can sit, a mover on layer 8 and one on layer 11 are moved, a ray on layer 11 alone asked,
// and then every later look at layer 8 (a ray, a layer change, a step's triggers) has to find
// the first mover where it is now. A sync that let a query bring over only what it can hit
// would have to carry the rest to these.
TEST_F(QueryTest, AQueryOnSomeLayersLeavesNoMoverOnTheOthersBehind) {
    enum class Setup { Static, OnKinematicBody, BelowKinematicBody };
    const glm::vec3 right{1, 0, 0};
    auto distance = [&](const glm::vec3& from, int mask) {
        RaycastHit hit;
        return Physics().Raycast(from, right, 100, hit, mask) ? hit.distance : -1.0f;
    };
    for (Setup setup : {Setup::Static, Setup::OnKinematicBody, Setup::BelowKinematicBody}) {
        SCOPED_TRACE(static_cast<int>(setup));
        // Each mover on its own row (y), so that each ray meets one of them.
        auto mover = [&](const char* name, float y, int layer) -> GameObject& {
            GameObject& root = Make(name, {5, y, 0}, layer);
            GameObject* holder = &root;
            if (setup != Setup::Static) Body(root, true);
            if (setup == Setup::BelowKinematicBody) holder = &Make("Part", {0, 0, 0}, layer, &root.GetTransform());
            holder->AddComponent<engine::BoxCollider>();
            return *holder;
        };
        GameObject& limb = mover("Limb", 0, 8);
        GameObject& post = mover("Post", 3, 11);
        engine::Transform& limbRoot =
            limb.GetTransform().Parent() ? *limb.GetTransform().Parent() : limb.GetTransform();
        engine::Transform& postRoot =
            post.GetTransform().Parent() ? *post.GetTransform().Parent() : post.GetTransform();
        GetEngine().Tick();
        ASSERT_NEAR(distance({0, 0, 0}, LayerBit(8)), 4.5f, 1e-3f);

        limbRoot.SetLocalPosition({8, 0, 0});
        postRoot.SetLocalPosition({8, 3, 0});
        EXPECT_NEAR(distance({0, 3, 0}, LayerBit(11)), 7.5f, 1e-3f);
        EXPECT_NEAR(distance({0, 0, 0}, LayerBit(8)), 7.5f, 1e-3f) << "a ray on its layer";

        limbRoot.SetLocalPosition({10, 0, 0});
        EXPECT_NEAR(distance({0, 3, 0}, LayerBit(11)), 7.5f, 1e-3f);
        EXPECT_NEAR(distance({0, 0, 0}, ALL_LAYERS), 9.5f, 1e-3f) << "a ray on every layer";

        // Moved, passed over, then put on the layer of the next ray.
        limbRoot.SetLocalPosition({12, 0, 0});
        EXPECT_NEAR(distance({0, 3, 0}, LayerBit(11)), 7.5f, 1e-3f);
        limb.SetLayer(11);
        EXPECT_NEAR(distance({0, 0, 0}, LayerBit(11)), 11.5f, 1e-3f) << "a ray on its new layer";
        limb.SetLayer(8);

        // Moved, passed over, and stepped: the step's sync brings it, so a trigger sees it (a
        // static collider enters no static trigger).
        engine::BoxCollider& gate = Box("Gate", {20, 0, 0}, {1, 1, 1}, 0, true);
        auto& gateLog = gate.GetGameObject().AddComponent<TriggerLog>();
        GetEngine().Tick();
        limbRoot.SetLocalPosition({20, 0, 0});
        EXPECT_NEAR(distance({0, 3, 0}, LayerBit(11)), 7.5f, 1e-3f);
        GetEngine().Tick();
        EXPECT_EQ(gateLog.others.size(), setup == Setup::Static ? 0u : 1u) << "the step missed the mover in the gate";

        // Moved, passed over and destroyed before any other look: nothing of it is left.
        limbRoot.SetLocalPosition({14, 0, 0});
        EXPECT_NEAR(distance({0, 3, 0}, LayerBit(11)), 7.5f, 1e-3f);
        GetWorld().Destroy(limbRoot.GetGameObject());
        GetEngine().Tick();
        EXPECT_FLOAT_EQ(distance({0, 0, 0}, LayerBit(8)), -1.0f);
        GetWorld().Destroy(postRoot.GetGameObject());
        GetWorld().Destroy(gate.GetGameObject());
        GetEngine().Tick();
    }
}

// Along the capsule's axis: a trigger, a sphere on layer 10, a kinematic runner's capsule and a
// box; one box off to the side does not touch.
TEST_F(QueryTest, OverlapCapsuleFindsEveryTouchingColliderNearestFirst) {
    // The objects are created out of order along x, so the expected lists can only come from
    // sorting by distance and not from creation order.
    Box("Box", {8, 0, 0});
    Box("Trigger", {2, 0, 0}, {1, 1, 1}, 0, true);
    Make("Sphere", {5, 0, 0}, 10).AddComponent<engine::SphereCollider>().SetRadius(0.3f);
    GameObject& runner = Make("Runner", {6.5f, -1, 0});
    Body(runner, true);
    runner.AddComponent<engine::CapsuleCollider>().SetHeight(2.0f);
    Box("Aside", {5, 3, 0});
    GetEngine().Tick();

    struct Case {
        int mask;
        std::vector<std::string> expected;
    };
    // Triggers are reported without being asked for, unlike with a ray. Only the sphere is on
    // layer 10, so inverting that bit removes it alone.
    const Case cases[] = {
        {ALL_LAYERS, {"Trigger", "Sphere", "Runner", "Box"}},
        {~LayerBit(10), {"Trigger", "Runner", "Box"}},
        {LayerBit(10), {"Sphere"}},
        {LayerBit(4), {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> names;
        for (engine::Collider* col : Physics().OverlapCapsule({0, 0, 0}, {10, 0, 0}, 0.5f, c.mask))
            names.push_back(col->GetGameObject().Name());
        EXPECT_EQ(names, c.expected) << "mask " << c.mask;
    }
    // The capsule's caps count: a box just beyond the end point but within the radius.
    Box("PastTheEnd", {10.6f, 0, 0}, {0.5f, 0.5f, 0.5f});
    // The new box starts at x = 10.35, past the segment's end at 10 but inside the cap, which
    // reaches 10.5. It is the farthest, hence last in the list, and it is found without a tick
    // after its creation.
    std::vector<engine::Collider*> found = Physics().OverlapCapsule({0, 0, 0}, {10, 0, 0}, 0.5f, ALL_LAYERS);
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found.back()->GetGameObject().Name(), "PastTheEnd");
}

// A road mesh is hit from above; widening the road and building it again is seen at once.
TEST_F(QueryTest, MeshColliderFollowsItsBuildersMesh) {
    engine::RegisterSplineComponents();
    GameObject& road = Make("Road", {0, 0, 0});
    road.AddComponent<engine::TrackSpline>().SetPoints({{0, 0, 0}, {0, 0, 20}});
    auto& builder = road.AddComponent<engine::VolumeMeshBuilder>();
    // The collider is given no mesh here; it takes the one built by the builder on the same
    // object.
    road.AddComponent<engine::MeshCollider>();
    GetEngine().Tick();
    // Without triangles the ray checks below would say nothing about the collider.
    ASSERT_GT(builder.Mesh().TriangleCount(), 0u);

    RaycastHit hit;
    ASSERT_TRUE(Physics().Raycast({0, 5, 10}, {0, -1, 0}, 10, hit));
    EXPECT_EQ(hit.collider, road.GetComponent<engine::MeshCollider>());
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f);
    // Either sign is accepted, so the test does not depend on which way the triangles face.
    EXPECT_NEAR(std::abs(hit.normal.y), 1.0f, 1e-3f);
    // At x = 2.5 the ray passes beside the road at its default width. The same ray is cast again
    // after widening, when a width of 6 reaches 3 to each side.
    EXPECT_FALSE(Physics().Raycast({2.5f, 5, 10}, {0, -1, 0}, 10, hit));

    builder.SetWidth(6.0f);
    ASSERT_TRUE(builder.Rebuild());
    EXPECT_TRUE(Physics().Raycast({2.5f, 5, 10}, {0, -1, 0}, 10, hit));
    road.GetTransform().SetLocalPosition({0, -2, 0});
    // From y = 5 the lowered road is 7 away, still within the ray's length of 10.
    ASSERT_TRUE(Physics().Raycast({0, 5, 10}, {0, -1, 0}, 10, hit));
    EXPECT_NEAR(hit.point.y, -2.0f, 1e-3f);
}

// Roads of every width, one after another, as a long session builds level after level: the
// meshes no collider uses any more stay within the cache's byte budget, those in use are kept
// whatever the budget, and a road built again from a kept mesh still collides.
TEST_F(QueryTest, MeshCacheKeepsUnusedMeshesWithinItsByteBudget) {
    engine::RegisterSplineComponents();
    auto road = [this](float width) -> GameObject& {
        GameObject& o = Make("Road", {0, 0, 0});
        o.AddComponent<engine::TrackSpline>().SetPoints({{0, 0, 0}, {0, 0, 200}});
        o.AddComponent<engine::VolumeMeshBuilder>().SetWidth(width);
        o.AddComponent<engine::MeshCollider>();
        GetEngine().Tick();
        RaycastHit hit;  // a query builds what changed
        EXPECT_TRUE(Physics().Raycast({0, 5, 100}, {0, -1, 0}, 10, hit));
        return o;
    };
    GameObject& first = road(2.0f);
    const size_t oneMesh = Physics().CachedMeshBytes();
    ASSERT_GT(oneMesh, 0u);
    const size_t budget = 3 * oneMesh + oneMesh / 2;
    Physics().SetMeshCacheBudget(budget);
    GetWorld().Destroy(first);
    GetEngine().Tick();
    for (int i = 1; i <= 12; ++i) {
        GameObject& o = road(2.0f + 0.25f * static_cast<float>(i));
        EXPECT_LE(Physics().CachedMeshBytes(), budget + oneMesh) << "road " << i;  // the new one is in use
        GetWorld().Destroy(o);
        GetEngine().Tick();
    }
    EXPECT_LE(Physics().CachedMeshBytes(), budget);

    // In use, meshes are kept past the budget: they are the level's, not the cache's.
    std::vector<GameObject*> inUse;
    for (int i = 0; i < 6; ++i) inUse.push_back(&road(10.0f + static_cast<float>(i)));
    EXPECT_GE(Physics().CachedMeshBytes(), 6 * oneMesh * 9 / 10);
    RaycastHit hit;
    EXPECT_TRUE(Physics().Raycast({7.0f, 5, 100}, {0, -1, 0}, 10, hit));
    for (GameObject* o : inUse) GetWorld().Destroy(*o);
    GetEngine().Tick();
    road(5.0f);  // the widest of the first run, asked for again
    EXPECT_LE(Physics().CachedMeshBytes(), budget + oneMesh);
    EXPECT_TRUE(Physics().Raycast({2.4f, 5, 100}, {0, -1, 0}, 10, hit));
}

}  // namespace
}  // namespace physicstest
