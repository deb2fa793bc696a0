/*
 * Checks that physics components written in prefab JSON become live, working components, and that
 * malformed ones are refused. Each test writes its prefab into the content folder and loads it as
 * a template. The first test goes on to instantiate it, read the fields back and cast a ray at the
 * result, while the second expects the load itself to throw. The component types are registered in
 * SetUp, ahead of every load.
 */
#include "PhysicsTestSupport.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/ContentError.h"
#include "platform/content/Template.h"

using enginetest::Near;

namespace physicstest {
namespace {

class PhysicsContentTest : public PhysicsFixture {
protected:
    void SetUp() override {
        engine::RegisterPhysicsComponents();
        PhysicsFixture::SetUp();
    }
    // Takes the bare prefab name: the folder is added here, and the extension appears only where
    // the file is written.
    GameObject& Load(const std::string& name) {
        auto tmpl = GetEngine().GetResources().LoadTemplate("Prefabs/" + name);
        return engine::Instantiate(GetWorld(), *tmpl, nullptr, nullptr, nullptr, &GetEngine().GetResources());
    }
};

TEST_F(PhysicsContentTest, EveryFieldBindsFromJson) {
    // Neighbouring numbers differ (swing 30 against twist 10, size 2, 3, 4), so a value bound to
    // the wrong field or axis shows up. Road only has to load, as no check below looks at it.
    WriteContent("Prefabs/Doll.json", R"({ "name": "Doll", "layer": 10,
      "components": [
        { "type": "RigidBody", "mass": 3, "drag": 0.5, "angularDrag": 0.2, "isKinematic": true, "useGravity": false },
        { "type": "BoxCollider", "isTrigger": true, "center": [0, 1, 0], "size": [2, 3, 4] } ],
      "children": [
        { "name": "Arm", "components": [
            { "type": "RigidBody" },
            { "type": "CapsuleCollider", "radius": 0.25, "height": 1.5, "center": [0, -0.5, 0] },
            { "type": "SphereCollider", "radius": 0.1 },
            { "type": "RagdollJoint", "connectedBody": "#:RigidBody", "anchor": [0, 0.5, 0],
              "swingLimit": 30, "twistLimit": 10 } ] },
        { "name": "Road", "components": [ { "type": "MeshCollider", "isTrigger": false } ] } ] })");
    GameObject& doll = Load("Doll");
    auto* body = doll.GetComponent<engine::RigidBody>();
    ASSERT_NE(body, nullptr);
    EXPECT_FLOAT_EQ(body->Mass(), 3.0f);
    EXPECT_FLOAT_EQ(body->Drag(), 0.5f);
    EXPECT_FLOAT_EQ(body->AngularDrag(), 0.2f);
    EXPECT_TRUE(body->IsKinematic());
    EXPECT_FALSE(body->UsesGravity());
    auto* box = doll.GetComponent<engine::BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsTrigger());
    EXPECT_TRUE(Near(box->Center(), {0, 1, 0}));
    EXPECT_TRUE(Near(box->Size(), {2, 3, 4}));

    engine::Transform* armT = doll.GetTransform().Find("Arm");
    ASSERT_NE(armT, nullptr);
    auto* capsule = armT->GetGameObject().GetComponent<engine::CapsuleCollider>();
    ASSERT_NE(capsule, nullptr);
    EXPECT_FLOAT_EQ(capsule->Radius(), 0.25f);
    EXPECT_FLOAT_EQ(capsule->Height(), 1.5f);
    EXPECT_FLOAT_EQ(armT->GetGameObject().GetComponent<engine::SphereCollider>()->Radius(), 0.1f);
    auto* joint = armT->GetGameObject().GetComponent<engine::RagdollJoint>();
    ASSERT_NE(joint, nullptr);
    // Arm has a RigidBody too, so this proves that "#:RigidBody", with no name before the colon,
    // means the root's body and not the joint's own neighbour.
    EXPECT_EQ(joint->connectedBody.Get(), body);
    EXPECT_TRUE(Near(joint->anchor, {0, 0.5f, 0}));
    EXPECT_FLOAT_EQ(joint->swingLimitDegrees, 30.0f);
    EXPECT_FLOAT_EQ(joint->twistLimitDegrees, 10.0f);

    // The loaded body is in the world: its trigger box is what a ray with triggers finds.
    GetEngine().Tick();
    engine::RaycastHit hit;
    // The box is centred at z = 0 and 4 deep, so its near face is at z = -2, 8 from the ray's
    // start at z = -10. At y = 1 the ray passes above Arm's colliders, which reach up to y = 0.25.
    ASSERT_TRUE(Physics().Raycast({0, 1, -10}, {0, 0, 1}, 20, hit, engine::LayerBit(10), true));
    EXPECT_EQ(hit.collider, box);
    EXPECT_NEAR(hit.distance, 8.0f, 1e-3f);
}

TEST_F(PhysicsContentTest, BadFieldsNameTheFileAndPath) {
    struct Case {
        const char* component;
        const char* expected;
    };
    // The misspelt "heigth" is deliberate: an unknown key has to be an error, not skipped.
    const Case cases[] = {
        {R"({ "type": "SphereCollider", "radius": "big" })", "radius"},
        {R"({ "type": "BoxCollider", "size": [1, 2] })", "size"},
        {R"({ "type": "RigidBody", "isKinematic": 1 })", "isKinematic"},
        {R"({ "type": "CapsuleCollider", "heigth": 2 })", "heigth"},
        {R"({ "type": "RagdollJoint", "connectedBody": "#Nowhere:RigidBody" })", "connectedBody"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // The JSON's own name is plain "Bad", so finding "Bad3" in the message shows that it names
        // the file.
        std::string name = "Bad" + std::to_string(n++);
        WriteContent("Prefabs/" + name + ".json",
                     std::string(R"({ "name": "Bad", "components": [ )") + c.component + " ] }");
        try {
            GetEngine().GetResources().LoadTemplate("Prefabs/" + name);
            ADD_FAILURE() << c.component << " loaded";
        } catch (const engine::ContentError& e) {
            std::string what = e.what();
            EXPECT_NE(what.find(name), std::string::npos) << what;
            EXPECT_NE(what.find(c.expected), std::string::npos) << what;
        }
    }
}

}  // namespace
}  // namespace physicstest
