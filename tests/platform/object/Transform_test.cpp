/*
 * Checks Transform against poses worked out by hand and against a plain recompute from local
 * values. The tests build a small hierarchy in a fresh World, change it through local or world
 * setters, LookAt, SetParent or the sibling calls, then read it back through getters and point or
 * direction conversions. Parameterised suites take their poses from case structs; single tests
 * cover three-level chains, sibling order, path lookup and refused parents. Float results are
 * mostly compared through tolerant helpers, but the kept-value test demands exact equality with
 * the Walked functions, so those must do the same arithmetic as Transform.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/object/EngineTestSupport.h"
#include "platform/object/World.h"

namespace {

using engine::EulerDegrees;
using engine::GameObject;
using engine::Transform;
using enginetest::Near;
using enginetest::SameRotation;
using glm::vec3;

// One parent pose and one point given in both spaces. The same pair is used in both directions, so
// a new case needs non-zero scale on every axis; otherwise the way back from world to local is
// undefined.
struct ParentCase {
    const char* name;
    vec3 parentPosition;
    vec3 parentEuler;
    vec3 parentScale;
    vec3 childLocal;
    vec3 expectedWorld;  // worked out by hand: scale, then rotate, then translate
};

class TransformParentTest : public ::testing::TestWithParam<ParentCase> {};

TEST_P(TransformParentTest, ChildPointsConvertBetweenLocalAndWorld) {
    const ParentCase& c = GetParam();
    engine::World world;
    GameObject& parent = world.CreateGameObject("Parent");
    // The parent has no parent of its own, so its local values are also its world values.
    parent.GetTransform().SetLocalPosition(c.parentPosition);
    parent.GetTransform().SetLocalRotation(EulerDegrees(c.parentEuler));
    parent.GetTransform().SetLocalScale(c.parentScale);
    GameObject& child = world.CreateGameObject("Child", &parent.GetTransform());
    child.GetTransform().SetLocalPosition(c.childLocal);

    // The same point is reached three ways: as a child's position, through TransformPoint and
    // through the matrix. They must agree, as must the two inverse routes below. The w of 1 in the
    // vec4 is what lets the matrix's translation take effect.
    EXPECT_TRUE(Near(child.GetTransform().Position(), c.expectedWorld));
    EXPECT_TRUE(Near(parent.GetTransform().TransformPoint(c.childLocal), c.expectedWorld));
    EXPECT_TRUE(Near(vec3(parent.GetTransform().LocalToWorldMatrix() * glm::vec4(c.childLocal, 1)), c.expectedWorld));
    EXPECT_TRUE(Near(parent.GetTransform().InverseTransformPoint(c.expectedWorld), c.childLocal));
    EXPECT_TRUE(Near(vec3(parent.GetTransform().WorldToLocalMatrix() * glm::vec4(c.expectedWorld, 1)), c.childLocal));

    // Setting the world position writes the matching local one.
    child.GetTransform().SetLocalPosition(vec3(0));
    // The local position was zeroed just above, so the check below can pass only if SetPosition
    // really writes it, not because childLocal was still there from the start.
    child.GetTransform().SetPosition(c.expectedWorld);
    EXPECT_TRUE(Near(child.GetTransform().LocalPosition(), c.childLocal));
}

// Traced for "Everything": {0,1,0} scaled by {1,3,1} is {0,3,0}, a quarter turn about z makes it
// {-3,0,0}, and adding {10,0,0} gives {7,0,0}. "ScaledThenTurned" pins the order: turning before
// scaling would give {0,0,-1} instead of {0,0,-2}. The names become part of the test names, so
// GoogleTest needs them unique within the suite and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, TransformParentTest,
    ::testing::Values(ParentCase{"Translated", {1, 2, 3}, {0, 0, 0}, {1, 1, 1}, {1, 0, 0}, {2, 2, 3}},
                      ParentCase{"TurnedRight", {0, 0, 0}, {0, 90, 0}, {1, 1, 1}, {1, 0, 0}, {0, 0, -1}},
                      ParentCase{"TurnedForward", {0, 0, 0}, {0, 90, 0}, {1, 1, 1}, {0, 0, 1}, {1, 0, 0}},
                      ParentCase{"Scaled", {0, 1, 0}, {0, 0, 0}, {2, 2, 2}, {0, 0, 3}, {0, 1, 6}},
                      ParentCase{"ScaledThenTurned", {0, 0, 0}, {0, 90, 0}, {2, 1, 1}, {1, 0, 0}, {0, 0, -2}},
                      ParentCase{"Everything", {10, 0, 0}, {0, 0, 90}, {1, 3, 1}, {0, 1, 0}, {7, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// B's offset {0,0,1} is turned by A's yaw to {1,0,0}, which puts B at 11 on x. C's offset is first
// doubled by B's scale and then turned the same way, adding 2 to reach 13. B has no turn of its
// own, so C's world yaw is 90 + 90 = 180.
TEST(TransformTest, WorldValuesComposeThroughThreeLevels) {
    engine::World world;
    GameObject& a = world.CreateGameObject("A");
    a.GetTransform().SetLocalPosition({10, 0, 0});
    a.GetTransform().SetLocalRotation(EulerDegrees({0, 90, 0}));
    GameObject& b = world.CreateGameObject("B", &a.GetTransform());
    b.GetTransform().SetLocalPosition({0, 0, 1});
    b.GetTransform().SetLocalScale({2, 2, 2});
    GameObject& c = world.CreateGameObject("C", &b.GetTransform());
    c.GetTransform().SetLocalPosition({0, 0, 1});
    c.GetTransform().SetLocalRotation(EulerDegrees({0, 90, 0}));

    EXPECT_TRUE(Near(b.GetTransform().Position(), {11, 0, 0}));
    EXPECT_TRUE(Near(c.GetTransform().Position(), {13, 0, 0}));
    EXPECT_TRUE(SameRotation(c.GetTransform().Rotation(), EulerDegrees({0, 180, 0})));
    EXPECT_TRUE(Near(c.GetTransform().LossyScale(), {2, 2, 2}));
    EXPECT_TRUE(Near(c.GetTransform().Forward(), {0, 0, -1}));

    // The quaternion takes w first, so this is the identity. To face straight ahead in the world
    // under a parent yawed by 90, C's local yaw has to become -90.
    c.GetTransform().SetRotation(glm::quat(1, 0, 0, 0));
    EXPECT_TRUE(SameRotation(c.GetTransform().LocalRotation(), EulerDegrees({0, -90, 0})));
    EXPECT_TRUE(Near(c.GetTransform().Forward(), {0, 0, 1}));
}

// The Euler angles and the world directions in which the object's own z, x and y axes must then
// point.
struct AxesCase {
    const char* name;
    vec3 euler;
    vec3 forward, right, up;
};

class TransformAxesTest : public ::testing::TestWithParam<AxesCase> {};

TEST_P(TransformAxesTest, AxesFollowTheRotation) {
    const AxesCase& c = GetParam();
    engine::World world;
    GameObject& o = world.CreateGameObject("O");
    // The object has no parent, so the world rotation set here meets no other turn.
    o.GetTransform().SetRotation(EulerDegrees(c.euler));
    EXPECT_TRUE(Near(o.GetTransform().Forward(), c.forward));
    EXPECT_TRUE(Near(o.GetTransform().Right(), c.right));
    EXPECT_TRUE(Near(o.GetTransform().Up(), c.up));
    EXPECT_TRUE(Near(o.GetTransform().TransformDirection({0, 0, 1}), c.forward));
    // Right is where the local x axis ends up, so taking it back through the inverse must give
    // {1,0,0} whatever the angles are.
    EXPECT_TRUE(Near(o.GetTransform().InverseTransformDirection(c.right), {1, 0, 0}));
}

// "YawAfterPitch" tells the rotation orders apart. Pitch takes forward from +z to -y, and the yaw
// about y then leaves it there. With yaw first, forward would go to +x and the pitch about x would
// leave it at {1,0,0}.
INSTANTIATE_TEST_SUITE_P(Cases, TransformAxesTest,
                         ::testing::Values(AxesCase{"Identity", {0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
                                           AxesCase{"Yaw90", {0, 90, 0}, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
                                           AxesCase{"Yaw180", {0, 180, 0}, {0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
                                           AxesCase{"Pitch90", {90, 0, 0}, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
                                           AxesCase{"Roll90", {0, 0, 90}, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},
                                           // z, then x, then y: roll first, yaw last.
                                           AxesCase{"YawAfterPitch", {90, 90, 0}, {0, -1, 0}, {0, 0, -1}, {1, 0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The length must survive as well as the direction: {0,0,2} turned by 90 is {2,0,0}. If the
// parent's scale of 3 leaked in it would be {6,0,0}, and either position would shift it further.
// The child has no rotation of its own, so the whole turn comes from the parent.
TEST(TransformTest, DirectionsIgnorePositionAndScale) {
    engine::World world;
    GameObject& parent = world.CreateGameObject("Parent");
    parent.GetTransform().SetLocalPosition({5, 5, 5});
    parent.GetTransform().SetLocalScale({3, 3, 3});
    parent.GetTransform().SetLocalRotation(EulerDegrees({0, 90, 0}));
    GameObject& child = world.CreateGameObject("Child", &parent.GetTransform());
    child.GetTransform().SetLocalPosition({1, 2, 3});
    EXPECT_TRUE(Near(child.GetTransform().TransformDirection({0, 0, 2}), {2, 0, 0}));
    EXPECT_TRUE(Near(child.GetTransform().InverseTransformDirection({2, 0, 0}), {0, 0, 2}));
    EXPECT_TRUE(Near(child.GetTransform().Right(), {0, 0, -1}));
}

// Both points are in world space. from and target must differ, because the test normalizes their
// difference.
struct LookCase {
    const char* name;
    vec3 from, target, worldUp;
};

class TransformLookTest : public ::testing::TestWithParam<LookCase> {};

TEST_P(TransformLookTest, ForwardPointsAtTheTargetAndStaysUpright) {
    const LookCase& c = GetParam();
    engine::World world;
    // A turned parent, so that LookAt has to work in world space.
    GameObject& parent = world.CreateGameObject("Parent");
    parent.GetTransform().SetLocalRotation(EulerDegrees({10, 70, -20}));
    parent.GetTransform().SetLocalPosition({1, 1, 1});
    GameObject& o = world.CreateGameObject("Looker", &parent.GetTransform());
    // Position comes first, since LookAt aims from where the object stands. SetPosition takes a
    // world position and undoes the parent's turn and offset.
    o.GetTransform().SetPosition(c.from);
    o.GetTransform().LookAt(c.target, c.worldUp);

    // For "RightAndUp" the difference is {3,4,0} with length 5, so the wanted forward is
    // {0.6,0.8,0}.
    vec3 wanted = glm::normalize(c.target - c.from);
    Transform& t = o.GetTransform();
    EXPECT_TRUE(Near(t.Forward(), wanted));
    // Forward alone leaves the roll open, so the other two axes are held to being perpendicular to
    // it, and the cross product below rules out a mirrored set.
    EXPECT_NEAR(glm::length(t.Right()), 1.0f, 1e-4f);
    EXPECT_NEAR(glm::dot(t.Right(), t.Forward()), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::dot(t.Up(), t.Forward()), 0.0f, 1e-4f);
    // Right-handed like the axes: right x up = forward.
    EXPECT_TRUE(Near(glm::cross(t.Up(), t.Forward()), t.Right()));
    vec3 upHint = glm::normalize(c.worldUp);
    // When the hint is parallel to the view, as in "StraightUp" and "StraightDown", the cross
    // product vanishes and no roll counts as upright, so these two checks are skipped. Otherwise
    // Right must be level with respect to the hint, and Up must lie on the hint's side.
    if (glm::length(glm::cross(upHint, wanted)) > 1e-3f) {
        EXPECT_NEAR(glm::dot(t.Right(), upHint), 0.0f, 1e-4f) << "rolled";
        EXPECT_GT(glm::dot(t.Up(), upHint), 0.0f) << "upside down";
    }
    // LookAt must agree with LookRotation in full, roll included. For the two vertical cases this
    // is the check that fixes the roll.
    EXPECT_TRUE(SameRotation(t.Rotation(), engine::LookRotation(wanted, c.worldUp)));
}

INSTANTIATE_TEST_SUITE_P(Cases, TransformLookTest,
                         ::testing::Values(LookCase{"Ahead", {0, 0, 0}, {0, 0, 5}, {0, 1, 0}},
                                           LookCase{"Behind", {0, 0, 0}, {0, 0, -5}, {0, 1, 0}},
                                           LookCase{"RightAndUp", {1, 2, 3}, {4, 6, 3}, {0, 1, 0}},
                                           LookCase{"Diagonal", {0, 0, 0}, {-1, -1, 1}, {0, 1, 0}},
                                           LookCase{"StraightUp", {0, 0, 0}, {0, 9, 0}, {0, 1, 0}},
                                           LookCase{"StraightDown", {0, 0, 0}, {0, -9, 0}, {0, 1, 0}},
                                           LookCase{"TiltedUpHint", {0, 0, 0}, {3, 0, 0}, {0, 1, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A zero direction is handled differently by the two calls: LookRotation answers with the
// identity, while LookAt leaves the rotation as it was. LookAt therefore can't just apply
// LookRotation's result, or the yaw of 30 set below would be lost.
TEST(TransformTest, LookRotationOfNothingIsIdentityAndLookAtItselfChangesNothing) {
    EXPECT_TRUE(SameRotation(engine::LookRotation({0, 0, 0}), glm::quat(1, 0, 0, 0)));
    engine::World world;
    GameObject& o = world.CreateGameObject("O");
    o.GetTransform().SetPosition({2, 0, 0});
    o.GetTransform().SetRotation(EulerDegrees({0, 30, 0}));
    o.GetTransform().LookAt({2, 0, 0});
    EXPECT_TRUE(SameRotation(o.GetTransform().Rotation(), EulerDegrees({0, 30, 0})));
}

// The pose of the parent that the object is moved to. The old parent's pose is the same for all
// cases and is set in the test.
struct ReparentCase {
    const char* name;
    vec3 newParentPosition;
    vec3 newParentEuler;
    vec3 newParentScale;
};

class TransformReparentTest : public ::testing::TestWithParam<ReparentCase> {};

TEST_P(TransformReparentTest, KeepWorldKeepsWorldValuesAndOtherwiseLocalOnes) {
    const ReparentCase& c = GetParam();
    for (bool keepWorld : {true, false}) {
        SCOPED_TRACE(keepWorld ? "keepWorld" : "keepLocal");
        // A new world for each mode, because SetParent changes the hierarchy and the second pass
        // needs the object back under its old parent.
        engine::World world;
        GameObject& oldParent = world.CreateGameObject("Old");
        oldParent.GetTransform().SetLocalPosition({-3, 1, 2});
        oldParent.GetTransform().SetLocalRotation(EulerDegrees({0, -45, 0}));
        GameObject& newParent = world.CreateGameObject("New");
        newParent.GetTransform().SetLocalPosition(c.newParentPosition);
        newParent.GetTransform().SetLocalRotation(EulerDegrees(c.newParentEuler));
        newParent.GetTransform().SetLocalScale(c.newParentScale);
        GameObject& o = world.CreateGameObject("O", &oldParent.GetTransform());
        o.GetTransform().SetLocalPosition({1, 2, 3});
        o.GetTransform().SetLocalRotation(EulerDegrees({0, 20, 0}));
        o.GetTransform().SetLocalScale({1.5f, 1.5f, 1.5f});

        Transform& t = o.GetTransform();
        // Both sets of values are copied before the move, as SetParent is expected to rewrite one
        // set or let the other change.
        vec3 worldPos = t.Position(), localPos = t.LocalPosition(), worldScale = t.LossyScale();
        glm::quat worldRot = t.Rotation(), localRot = t.LocalRotation();
        t.SetParent(&newParent.GetTransform(), keepWorld);

        // The new link and the old parent's emptied child list are asserted first, since comparing
        // values means little if the object hasn't moved.
        ASSERT_EQ(t.Parent(), &newParent.GetTransform());
        ASSERT_EQ(oldParent.GetTransform().ChildCount(), 0);
        if (keepWorld) {
            EXPECT_TRUE(Near(t.Position(), worldPos));
            EXPECT_TRUE(SameRotation(t.Rotation(), worldRot));
            // Keeping world scale means dividing by the new parent's. In "Scaled", 1.5 under
            // {2,4,0.5} needs a local scale of {0.75,0.375,3}; in "Mirrored", the local x scale
            // has to be negative.
            EXPECT_TRUE(Near(t.LossyScale(), worldScale));
        } else {
            EXPECT_TRUE(Near(t.LocalPosition(), localPos));
            EXPECT_TRUE(SameRotation(t.LocalRotation(), localRot));
            EXPECT_TRUE(Near(t.LocalScale(), {1.5f, 1.5f, 1.5f}));
            // With the local values kept, the object lands where the new parent maps its old local
            // position.
            EXPECT_TRUE(Near(t.Position(), newParent.GetTransform().TransformPoint(localPos)));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TransformReparentTest,
                         ::testing::Values(ReparentCase{"Moved", {4, 0, -1}, {0, 0, 0}, {1, 1, 1}},
                                           ReparentCase{"Turned", {0, 0, 0}, {0, 90, 30}, {1, 1, 1}},
                                           ReparentCase{"Scaled", {1, 1, 1}, {0, 0, 0}, {2, 4, 0.5f}},
                                           ReparentCase{"Mirrored", {0, 0, 0}, {0, 0, 0}, {-2, 1, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TransformTest, UnparentingKeepsTheWorldPlace) {
    engine::World world;
    GameObject& parent = world.CreateGameObject("Parent");
    parent.GetTransform().SetLocalPosition({0, 5, 0});
    parent.GetTransform().SetLocalRotation(EulerDegrees({0, 90, 0}));
    GameObject& child = world.CreateGameObject("Child", &parent.GetTransform());
    child.GetTransform().SetLocalPosition({0, 0, 2});
    // With the second argument left out, SetParent keeps the world pose. Without a parent, local
    // and world are the same, so the local position becomes {0,0,2} turned to {2,0,0} plus
    // {0,5,0}, which is {2,5,0}.
    child.GetTransform().SetParent(nullptr);
    EXPECT_EQ(child.GetTransform().Parent(), nullptr);
    EXPECT_TRUE(Near(child.GetTransform().LocalPosition(), {2, 5, 0}));
    EXPECT_TRUE(SameRotation(child.GetTransform().LocalRotation(), EulerDegrees({0, 90, 0})));
}

std::vector<std::string> ChildNames(const Transform& t) {
    std::vector<std::string> names;
    for (int i = 0; i < t.ChildCount(); ++i) names.push_back(t.GetChild(i)->GetGameObject().Name());
    return names;
}

// The world values as the walk up the chain gives them, read from local values only.
vec3 WalkedPoint(const Transform& t, vec3 p) {
    // Scale, then rotate, then translate takes p from t's space to its parent's, and the recursion
    // repeats that up to the root. The grouping matters, because the results are compared exactly
    // and another order of float operations could round differently.
    p = t.LocalRotation() * (p * t.LocalScale()) + t.LocalPosition();
    return t.Parent() ? WalkedPoint(*t.Parent(), p) : p;
}
vec3 WalkedPosition(const Transform& t) {
    // An object's own rotation and scale don't move its origin: its local position is already in
    // the parent's space, so the walk starts one level up.
    return t.Parent() ? WalkedPoint(*t.Parent(), t.LocalPosition()) : t.LocalPosition();
}
glm::quat WalkedRotation(const Transform& t) {
    // Parent on the left, since the child's turn is applied first. The product is normalized at
    // each level below the root, while a root's rotation is returned as stored; both affect the
    // last bits.
    return t.Parent() ? glm::normalize(WalkedRotation(*t.Parent()) * t.LocalRotation()) : t.LocalRotation();
}
vec3 WalkedScale(const Transform& t) {
    // Scales multiply axis by axis and rotation is ignored, so under turned parents this isn't the
    // full stretch that the matrices would show.
    return t.Parent() ? WalkedScale(*t.Parent()) * t.LocalScale() : t.LocalScale();
}

// World values are kept once read: every kind of change above or at an object must show in
// its next read, bit for bit what the walk gives.
TEST(TransformTest, KeptWorldValuesFollowEveryChangeUpTheChain) {
    engine::World world;
    // These references are used after more objects have been created, so the test relies on
    // transforms keeping their address as the world grows.
    Transform& root = world.CreateGameObject("Root").GetTransform();
    Transform& mid = world.CreateGameObject("Mid", &root).GetTransform();
    Transform& leaf = world.CreateGameObject("Leaf", &mid).GetTransform();
    Transform& sibling = world.CreateGameObject("Sibling", &mid).GetTransform();
    Transform& other = world.CreateGameObject("Other").GetTransform();
    root.SetLocalPosition({1, 2, 3});
    mid.SetLocalPosition({0, 1, 4});
    mid.SetLocalRotation(EulerDegrees({0, 30, 0}));
    leaf.SetLocalPosition({0.5f, 0, 1});
    sibling.SetLocalPosition({-0.5f, 0, 1});
    other.SetLocalPosition({-7, 0, 2});
    other.SetLocalRotation(EulerDegrees({0, -45, 10}));

    // Steps run in list order on the same objects, and each starts from what the last one left.
    // Moving or removing one changes what the later ones test.
    struct Step {
        const char* name;
        std::function<void()> change;
    };
    // The first step changes nothing and gets every value read once, so later changes have kept
    // values to make stale.
    const std::vector<Step> steps = {
        {"nothing", [] {}},
        {"root moved",
         [&] {
             root.SetLocalPosition({4, 0, -2});
         }},
        {"root turned",
         [&] {
             root.SetLocalRotation(EulerDegrees({15, 80, -5}));
         }},
        {"root scaled",
         [&] {
             root.SetLocalScale({2, 0.5f, 3});
         }},
        {"mid placed in the world",
         [&] {
             // The walk uses whatever local position this wrote under the turned and unevenly
             // scaled root, so the step checks that reads follow the change, not that mid lands on
             // {3,3,3}.
             mid.SetPosition({3, 3, 3});
         }},
        {"mid turned in the world",
         [&] {
             mid.SetRotation(EulerDegrees({0, 0, 90}));
         }},
        {"mid moved to another parent, keeping its place", [&] { mid.SetParent(&other, true); }},
        {"the new parent moved",
         [&] {
             other.SetLocalPosition({0, 5, 0});
         }},
        {"the old parent moved (no longer above)",
         [&] {
             // mid now hangs under other, so its subtree must stay put here. The next step puts it
             // back under root, where it must pick up this new position.
             root.SetLocalPosition({9, 9, 9});
         }},
        {"mid back under root, keeping its local values", [&] { mid.SetParent(&root, false); }},
        {"leaf scaled",
         [&] {
             leaf.SetLocalScale({1, 2, 1});
         }},
        {"leaf unparented", [&] { leaf.SetParent(nullptr, true); }},
        {"mid turned locally",
         [&] {
             // leaf has left by now: this turn must reach mid and sibling but not leaf.
             mid.SetLocalRotation(EulerDegrees({5, 5, 5}));
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        // All five are read after every step, including those the change shouldn't touch. This
        // also refills the kept values before the next change.
        for (Transform* t : {&root, &mid, &leaf, &sibling, &other}) {
            SCOPED_TRACE(t->GetGameObject().Name());
            // Twice: the first read may fill what the second reads back.
            for (int read = 0; read < 2; ++read) {
                // Exact comparison on purpose: a value kept from before a small change could slip
                // through a tolerance.
                EXPECT_EQ(t->Position(), WalkedPosition(*t));
                EXPECT_EQ(t->Rotation(), WalkedRotation(*t));
                EXPECT_EQ(t->LossyScale(), WalkedScale(*t));
            }
        }
    }
}

TEST(TransformTest, SiblingOrderFollowsCreationAndSiblingIndex) {
    engine::World world;
    GameObject& parent = world.CreateGameObject("Parent");
    Transform& p = parent.GetTransform();
    Transform& a = world.CreateGameObject("A", &p).GetTransform();
    Transform& b = world.CreateGameObject("B", &p).GetTransform();
    Transform& c = world.CreateGameObject("C", &p).GetTransform();
    using Names = std::vector<std::string>;
    EXPECT_EQ(ChildNames(p), (Names{"A", "B", "C"}));
    EXPECT_EQ(c.GetSiblingIndex(), 2);

    // Moving a child shifts the others instead of swapping places, so A goes from index 0 to 1.
    c.SetSiblingIndex(0);
    EXPECT_EQ(ChildNames(p), (Names{"C", "A", "B"}));
    EXPECT_EQ(a.GetSiblingIndex(), 1);
    c.SetAsLastSibling();
    EXPECT_EQ(ChildNames(p), (Names{"A", "B", "C"}));
    b.SetAsFirstSibling();
    EXPECT_EQ(ChildNames(p), (Names{"B", "A", "C"}));
    a.SetSiblingIndex(99);  // clamped to the end
    EXPECT_EQ(ChildNames(p), (Names{"B", "C", "A"}));
    a.SetSiblingIndex(-4);  // clamped to the front
    EXPECT_EQ(ChildNames(p), (Names{"A", "B", "C"}));

    // Three children make 0 to 2 the valid indices. Unlike SetSiblingIndex, GetChild doesn't clamp
    // but returns null outside them.
    EXPECT_EQ(p.GetChild(-1), nullptr);
    EXPECT_EQ(p.GetChild(3), nullptr);
    // Re-parenting appends at the end of the new parent's children.
    b.SetParent(nullptr);
    b.SetParent(&p);
    EXPECT_EQ(ChildNames(p), (Names{"A", "C", "B"}));
}

TEST(TransformTest, FindFollowsPathsBelowTheTransform) {
    engine::World world;
    GameObject& root = world.CreateGameObject("Root");
    GameObject& body = world.CreateGameObject("Body", &root.GetTransform());
    GameObject& spine = world.CreateGameObject("Spine", &body.GetTransform());
    GameObject& head = world.CreateGameObject("Head", &spine.GetTransform());
    GameObject& other = world.CreateGameObject("Other", &root.GetTransform());
    // A second "Spine" in another branch: "Body/Spine" must resolve through Body and not by name
    // alone.
    world.CreateGameObject("Spine", &other.GetTransform());

    struct Case {
        std::string path;
        GameObject* expected;
    };
    // Each path segment names a direct child, starting below the transform that is searched. So
    // "Spine" isn't found from Root although it exists deeper down, and "Root/Body" fails because
    // Root isn't its own child. An empty path, or an empty segment from a leading or trailing
    // slash, finds nothing.
    std::vector<Case> cases = {{"Body", &body},       {"Body/Spine", &spine}, {"Body/Spine/Head", &head},
                               {"Spine", nullptr},    {"Head", nullptr},      {"Body/Missing", nullptr},
                               {"", nullptr},         {"Body/", nullptr},     {"/Body", nullptr},
                               {"Root/Body", nullptr}};
    for (const Case& c : cases) {
        Transform* found = root.GetTransform().Find(c.path);
        EXPECT_EQ(found ? &found->GetGameObject() : nullptr, c.expected) << "path '" << c.path << "'";
    }
    EXPECT_EQ(body.GetTransform().Find("Spine/Head"), &head.GetTransform());
    // IsChildOf looks through all levels, not just the direct parent: Head is three below Root.
    EXPECT_TRUE(head.GetTransform().IsChildOf(root.GetTransform()));
    EXPECT_FALSE(root.GetTransform().IsChildOf(head.GetTransform()));
    EXPECT_EQ(&head.GetTransform().Root(), &root.GetTransform());

    world.Destroy(spine);  // marked: Find stops seeing it at once
    // No engine tick runs between Destroy and this lookup.
    EXPECT_EQ(root.GetTransform().Find("Body/Spine"), nullptr);
}

TEST(TransformTest, RefusesToParentUnderItselfOrItsDescendant) {
    engine::World world;
    GameObject& root = world.CreateGameObject("Root");
    GameObject& child = world.CreateGameObject("Child", &root.GetTransform());
    GameObject& grandchild = world.CreateGameObject("Grandchild", &child.GetTransform());
    // Each of these targets would close a loop, and a walk up the parents, such as WalkedPoint's,
    // would then never end.
    for (GameObject* target : {&root, &child, &grandchild}) {
        SCOPED_TRACE(target->Name());
        EXPECT_THROW(root.GetTransform().SetParent(&target->GetTransform()), std::logic_error);
    }
    // The refusal must not depend on whether world or local values are to be kept.
    EXPECT_THROW(child.GetTransform().SetParent(&grandchild.GetTransform(), false), std::logic_error);
    // Nothing moved.
    EXPECT_EQ(root.GetTransform().Parent(), nullptr);
    // Links are checked from both ends, parent pointers and child counts, so a SetParent that
    // detached or attached something before throwing would show up here.
    EXPECT_EQ(child.GetTransform().Parent(), &root.GetTransform());
    EXPECT_EQ(grandchild.GetTransform().Parent(), &child.GetTransform());
    EXPECT_EQ(child.GetTransform().ChildCount(), 1);
    EXPECT_EQ(grandchild.GetTransform().ChildCount(), 0);
}

}  // namespace
