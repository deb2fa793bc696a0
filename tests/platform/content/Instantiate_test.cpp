/*
 * Checks that engine::Instantiate turns a template into live objects: placed at the right pose,
 * with references bound before Awake runs, and with nothing left over when the build throws. SetUp
 * registers two component types and writes a Car prefab whose root and leaf refer to each other;
 * Spawn loads it through the resource store and instantiates it. The components report what they
 * saw in Awake by appending to the shared Log(), which the tests compare whole, so a missing,
 * repeated or reordered call fails as surely as a wrong text.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/content/ComponentRegistry.h"
#include "platform/content/ResourceStore.h"
#include "platform/content/Template.h"
#include "platform/object/EngineTestSupport.h"

namespace {

using engine::Component;
using engine::EulerDegrees;
using engine::GameObject;
using engine::Ref;
using enginetest::Log;
using enginetest::Near;
using enginetest::SameRotation;
using ::testing::ElementsAre;

// The prefab gives m_root as "#", which resolves to the root of the instance being built, so for
// Car this logs "root=Car". A reference that is not set is logged as "unbound" instead of being
// dereferenced.
struct InLeaf : Component {
    Ref<GameObject> m_root;
    static void Reflect(engine::Reflector<InLeaf>& r) { r.Field("m_root", &InLeaf::m_root); }
    void Awake() override { Log().push_back(std::string("leaf.Awake root=") + (m_root ? m_root->Name() : "unbound")); }
};

// "#Body/Wheel:InstantiateTestLeaf" is a path of child names from the root, with the component
// type after the colon; "#Tail" has no colon and yields the object itself. Tail comes last in the
// prefab, so binding before all children exist would show up as "last=unbound".
struct InRoot : Component {
    Ref<InLeaf> m_leaf;
    Ref<GameObject> m_lastChild;
    static void Reflect(engine::Reflector<InRoot>& r) {
        r.Field("m_leaf", &InRoot::m_leaf).Field("m_lastChild", &InRoot::m_lastChild);
    }
    void Awake() override {
        // The leaf and the last child are built after this component; both must be bound.
        Log().push_back(std::string("root.Awake leaf=") + (m_leaf ? m_leaf->GetGameObject().Name() : "unbound") +
                        " last=" + (m_lastChild ? m_lastChild->Name() : "unbound"));
    }
};

class InstantiateTest : public enginetest::EngineFixture {
protected:
    void SetUp() override {
        Log().clear();
        // These names must match the "type" strings in the prefab below, as the keys beside them
        // must match the names given to Field(). The registry is global, so tests sharing a
        // process register the same names again.
        engine::ComponentRegistry::Global().Register<InRoot>("InstantiateTestRoot");
        engine::ComponentRegistry::Global().Register<InLeaf>("InstantiateTestLeaf");
        WriteContent("Prefabs/Car.json", R"({
          "name": "Car", "transform": { "position": [0, 0, 5], "rotation": [0, 45, 0] },
          "components": [ { "type": "InstantiateTestRoot", "m_leaf": "#Body/Wheel:InstantiateTestLeaf",
                            "m_lastChild": "#Tail" } ],
          "children": [
            { "name": "Body", "transform": { "position": [0, 1, 0] }, "children": [
                { "name": "Wheel", "transform": { "position": [1, 0, 0] },
                  "components": [ { "type": "InstantiateTestLeaf", "m_root": "#" } ] } ] },
            { "name": "Tail", "transform": { "position": [0, 0, -2] } } ] })");
        MakeEngine();
    }
    void TearDown() override {
        // The engine goes first, so whatever its teardown might log is wiped as well.
        m_engine.reset();
        Log().clear();
    }
    // A null position or rotation keeps the template's own local value, and a null parent makes
    // the object a root. The returned reference is used after tmpl has gone out of scope, so the
    // object must not depend on this local handle.
    GameObject& Spawn(engine::Transform* parent, const glm::vec3* position, const glm::quat* rotation) {
        auto tmpl = GetEngine().GetResources().LoadTemplate("Prefabs/Car");
        return engine::Instantiate(GetWorld(), *tmpl, parent, position, rotation, &GetEngine().GetResources());
    }
};

TEST_F(InstantiateTest, PlacesTheRootAtTheWorldPoseUnderTheParent) {
    GameObject& parent = GetWorld().CreateGameObject("Track");
    // Moved, turned and scaled, so that a world pose differs from a local one: if the position
    // were stored as local, its y of 2 would come out as 4 under the scale of 2.
    parent.GetTransform().SetLocalPosition({10, 0, 0});
    parent.GetTransform().SetLocalRotation(EulerDegrees({0, 90, 0}));
    parent.GetTransform().SetLocalScale({2, 2, 2});
    glm::vec3 position(1, 2, 3);
    glm::quat rotation = EulerDegrees({0, 180, 0});
    GameObject& car = Spawn(&parent.GetTransform(), &position, &rotation);

    EXPECT_EQ(car.GetTransform().Parent(), &parent.GetTransform());
    EXPECT_EQ(parent.GetTransform().GetChild(0), &car.GetTransform());
    EXPECT_TRUE(Near(car.GetTransform().Position(), position));
    EXPECT_TRUE(SameRotation(car.GetTransform().Rotation(), rotation));
    GameObject& wheel = car.GetTransform().Find("Body/Wheel")->GetGameObject();
    // The tree below keeps its local layout: Body at (0,1,0), Wheel at (1,0,0) below it.
    EXPECT_TRUE(Near(wheel.GetTransform().Position(), car.GetTransform().TransformPoint({1, 1, 0})));
    // The offset below the car is (1, 1, 0). The parent's scale makes it (2, 2, 0) and the car's
    // half turn about Y flips x, which gives (-2, 2, 0).
    EXPECT_TRUE(Near(wheel.GetTransform().Position(), position + glm::vec3(-2, 2, 0)));
}

TEST_F(InstantiateTest, WithoutAPoseTheTemplatesLocalOneIsUsed) {
    GameObject& parent = GetWorld().CreateGameObject("Track");
    parent.GetTransform().SetLocalPosition({10, 0, 0});
    GameObject& car = Spawn(&parent.GetTransform(), nullptr, nullptr);
    EXPECT_TRUE(Near(car.GetTransform().LocalPosition(), {0, 0, 5}));
    EXPECT_TRUE(Near(car.GetTransform().Position(), {10, 0, 5}));
    EXPECT_TRUE(SameRotation(car.GetTransform().LocalRotation(), EulerDegrees({0, 45, 0})));

    GameObject& loose = Spawn(nullptr, nullptr, nullptr);
    EXPECT_EQ(loose.GetTransform().Parent(), nullptr);
    EXPECT_TRUE(Near(loose.GetTransform().Position(), {0, 0, 5}));
}

TEST_F(InstantiateTest, AwakeRunsOnceTheWholeTreeIsBound) {
    GameObject& car = Spawn(nullptr, nullptr, nullptr);
    EXPECT_THAT(Log(), ElementsAre("root.Awake leaf=Wheel last=Tail", "leaf.Awake root=Car"));
    InRoot* root = car.GetComponent<InRoot>();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->m_leaf.Get(), car.GetComponentInChildren<InLeaf>());

    // Each instance binds to its own tree.
    GameObject& second = Spawn(nullptr, nullptr, nullptr);
    // "#" has to mean the root of this instance; the next line checks that the second build did
    // not rebind the first one.
    EXPECT_EQ(second.GetComponent<InRoot>()->m_leaf->m_root.Get(), &second);
    EXPECT_EQ(root->m_leaf->m_root.Get(), &car);
}

TEST_F(InstantiateTest, AFailedBuildUnderAParentLeavesNothingBehind) {
    // A template that did not come through the store's checks: its reference is broken.
    auto broken =
        engine::Template::Parse(engine::ContentValue::parse(R"({ "name": "Half", "children": [ { "name": "Done",
          "components": [ { "type": "InstantiateTestLeaf", "m_root": "#" } ] },
          { "name": "Late", "components": [ { "type": "InstantiateTestLeaf", "m_root": "#Nowhere" } ] } ] })"),
                                "Prefabs/Half", "Half.json", false);
    GameObject& parent = GetWorld().CreateGameObject("Parent");
    // "Done" could be bound and precedes "Late", which cannot, so the failure comes with a usable
    // component already in the tree. The null pass covers a root, where no parent's child list is
    // involved.
    for (engine::Transform* under : {&parent.GetTransform(), static_cast<engine::Transform*>(nullptr)}) {
        SCOPED_TRACE(under ? "under a parent" : "as a root");
        size_t before = GetWorld().ObjectCount();
        EXPECT_THROW(engine::Instantiate(GetWorld(), *broken, under, nullptr, nullptr, &GetEngine().GetResources()),
                     engine::ContentError);
        EXPECT_THAT(Log(), ElementsAre());  // no half-bound component woke
        // The count is compared after a frame has run, and the log is checked again, so an Awake
        // that was merely put off to the next frame would be caught too.
        GetEngine().Tick();
        EXPECT_EQ(GetWorld().ObjectCount(), before);
        EXPECT_EQ(parent.GetTransform().ChildCount(), 0);
        EXPECT_THAT(Log(), ElementsAre());
    }
}

}  // namespace
