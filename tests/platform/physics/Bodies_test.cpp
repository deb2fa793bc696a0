#include <cmath>

#include "PhysicsTestSupport.h"

using enginetest::Near;

namespace physicstest {
namespace {

constexpr float DT = engine::Time::HEADLESS_STEP;

class BodyTest : public PhysicsFixture {};

TEST_F(BodyTest, DynamicBodyFallsUnderGravityAndWritesItsTransform) {
    GameObject& ball = Make("Ball", {0, 10, 0});
    ball.AddComponent<engine::SphereCollider>();
    engine::RigidBody& body = Body(ball, false);
    const int frames = 30;
    GetEngine().TickFrames(frames);
    // Bullet's integrator: velocity first, then position with the new velocity.
    float g = -Physics().Gravity().y;
    float expectedY = 10.0f - g * DT * DT * frames * (frames + 1) / 2.0f;
    EXPECT_NEAR(ball.GetTransform().Position().y, expectedY, 1e-3f);
    EXPECT_TRUE(Near(body.Velocity(), {0, -g * DT * frames, 0}, 1e-3f));

    // It comes to rest on a floor whose top is at y = 0.
    Box("Floor", {0, -0.5f, 0}, {20, 1, 20});
    GetEngine().TickFrames(240);
    EXPECT_NEAR(ball.GetTransform().Position().y, 0.5f, 0.05f);
}

// A ball come to rest (its bounds still, asleep) is knocked on by a kinematic paddle swept
// through it, and the shove carries it off the floor's edge onto a ledge placed meanwhile.
TEST_F(BodyTest, ARestingBodyIsPushedByAKinematicOneAndMeetsWhatCameLater) {
    Box("Floor", {0, -0.5f, 0}, {4, 1, 4});
    GameObject& ball = Make("Ball", {0, 0.5f, 0});
    ball.AddComponent<engine::SphereCollider>();
    Body(ball, false);
    GetEngine().TickFrames(300);
    ASSERT_NEAR(ball.GetTransform().Position().x, 0.0f, 1e-3f);
    Box("Ledge", {20, -1.5f, 0}, {40, 1, 4});
    GameObject& paddle = Box("Paddle", {-2, 0.5f, 0}, {0.5f, 1, 2}).GetGameObject();
    Body(paddle, true);
    for (int i = 0; i < 30; ++i) {
        paddle.GetTransform().SetLocalPosition({-2.0f + 0.1f * static_cast<float>(i), 0.5f, 0});
        GetEngine().Tick();
    }
    GetEngine().TickFrames(240);
    glm::vec3 p = ball.GetTransform().Position();
    EXPECT_GT(p.x, 2.0f) << "pushed off the floor";
    EXPECT_NEAR(p.y, -0.5f, 0.05f) << "resting on the ledge, not fallen through it";
}

TEST_F(BodyTest, BodyWithoutGravityFloats) {
    GameObject& ball = Make("Ball", {0, 10, 0});
    ball.AddComponent<engine::SphereCollider>();
    Body(ball, false).SetUseGravity(false);
    GetEngine().TickFrames(30);
    EXPECT_TRUE(Near(ball.GetTransform().Position(), {0, 10, 0}));
}

// A force acts over exactly one step (F/m × dt); an impulse changes the velocity at once by
// impulse/m; a kinematic body ignores both.
TEST_F(BodyTest, ForcesAndImpulsesChangeVelocityByMass) {
    struct Case {
        float mass;
        engine::ForceMode mode;
        bool kinematic;
        glm::vec3 push;
        glm::vec3 expected;
    };
    const Case cases[] = {
        {2.0f, engine::ForceMode::Force, false, {10, 0, 0}, {5 * DT, 0, 0}},
        {0.5f, engine::ForceMode::Force, false, {0, 0, 3}, {0, 0, 6 * DT}},
        {2.0f, engine::ForceMode::Impulse, false, {10, 0, 0}, {5, 0, 0}},
        {4.0f, engine::ForceMode::Impulse, false, {0, 8, -4}, {0, 2, -1}},
        {2.0f, engine::ForceMode::Force, true, {10, 0, 0}, {0, 0, 0}},
        {2.0f, engine::ForceMode::Impulse, true, {10, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mass " << c.mass << " mode " << static_cast<int>(c.mode) << " kinematic "
                                        << c.kinematic);
        GameObject& o = Make("Pushed", {0, 0, 0});
        o.AddComponent<engine::BoxCollider>();
        engine::RigidBody& body = Body(o, c.kinematic, c.mass);
        body.SetUseGravity(false);
        GetEngine().Tick();
        body.AddForce(c.push, c.mode);
        GetEngine().Tick();
        EXPECT_TRUE(Near(body.Velocity(), c.expected, 1e-4f));
        GetEngine().Tick();
        EXPECT_TRUE(Near(body.Velocity(), c.expected, 1e-4f)) << "nothing more is added in later steps";
        GetWorld().Destroy(o);
        GetEngine().Tick();
    }
}

// A rag-doll limb is kinematic while the animation places it, then released.
TEST_F(BodyTest, KinematicBodyFollowsItsTransformUntilReleased) {
    GameObject& limb = Make("Limb", {0, 5, 0});
    limb.AddComponent<engine::CapsuleCollider>();
    engine::RigidBody& body = Body(limb, true);
    GetEngine().TickFrames(10);
    EXPECT_TRUE(Near(limb.GetTransform().Position(), {0, 5, 0}));
    limb.GetTransform().SetLocalPosition({1, 6, 0});
    GetEngine().TickFrames(10);
    EXPECT_TRUE(Near(limb.GetTransform().Position(), {1, 6, 0}));

    body.SetKinematic(false);
    body.AddForce({0, 0, 3}, engine::ForceMode::Impulse);  // the shove, in the same frame
    EXPECT_TRUE(Near(body.Velocity(), {0, 0, 3})) << "a released body starts from rest";
    GetEngine().TickFrames(30);
    glm::vec3 p = limb.GetTransform().Position();
    EXPECT_LT(p.y, 5.0f);
    EXPECT_NEAR(p.z, 3.0f * DT * 30, 1e-3f);

    // Caught again: it stays where it is put.
    body.SetKinematic(true);
    limb.GetTransform().SetLocalPosition({0, 5, 0});
    GetEngine().TickFrames(10);
    EXPECT_TRUE(Near(limb.GetTransform().Position(), {0, 5, 0}));
}

// A kinematic body's velocity is its move over the last step, whether or not anything in the
// world is simulated, and moving it again before the next step does not change it.
TEST_F(BodyTest, AKinematicBodysVelocityIsItsLastStepsMove) {
    for (bool simulatedElsewhere : {false, true}) {
        SCOPED_TRACE(simulatedElsewhere ? "a simulated body elsewhere" : "nothing simulated");
        MakeEngine();
        if (simulatedElsewhere) {
            GameObject& ball = Make("Ball", {50, 10, 0});
            ball.AddComponent<engine::SphereCollider>();
            Body(ball, false).SetUseGravity(false);
        }
        GameObject& limb = Make("Limb", {0, 5, 0});
        limb.AddComponent<engine::CapsuleCollider>();
        engine::RigidBody& body = Body(limb, true);
        GetEngine().TickFrames(3);
        EXPECT_TRUE(Near(body.Velocity(), {0, 0, 0}));
        for (int i = 1; i <= 10; ++i) {
            limb.GetTransform().SetLocalPosition({0.1f * static_cast<float>(i), 5, 0});
            limb.GetTransform().SetLocalRotation(
                glm::angleAxis(glm::radians(2.0f * static_cast<float>(i)), glm::vec3(0, 1, 0)));
            GetEngine().Tick();
        }
        limb.GetTransform().SetLocalPosition({7, 5, 0});
        EXPECT_TRUE(Near(body.Velocity(), {0.1f / DT, 0, 0}, 1e-2f));
        EXPECT_TRUE(Near(body.AngularVelocity(), {0, glm::radians(2.0f) / DT, 0}, 1e-2f));
        GetEngine().TickFrames(2);
        EXPECT_TRUE(Near(body.Velocity(), {0, 0, 0}, 1e-3f)) << "standing still since the jump";
    }
}

// A limb hangs from a kinematic shoulder by a joint; without the joint it falls away.
TEST_F(BodyTest, JointKeepsTwoBodiesTogether) {
    for (bool joined : {true, false}) {
        SCOPED_TRACE(joined ? "joined" : "loose");
        GameObject& shoulder = Make("Shoulder", {0, 5, 0});
        shoulder.AddComponent<engine::SphereCollider>().SetRadius(0.2f);
        engine::RigidBody& anchorBody = Body(shoulder, true);
        GameObject& arm = Make("Arm", {0.5f, 4, 0}, 0, &shoulder.GetTransform());
        arm.GetTransform().SetPosition({0.5f, 4, 0});
        auto& capsule = arm.AddComponent<engine::CapsuleCollider>();
        capsule.SetRadius(0.15f);
        capsule.SetHeight(1.0f);
        Body(arm, false);
        if (joined) {
            auto& joint = arm.AddComponent<engine::RagdollJoint>();
            joint.connectedBody = &anchorBody;
            joint.anchor = {0, 0.5f, 0};
            joint.Refresh();
        }
        GetEngine().TickFrames(120);
        glm::vec3 anchorWorld = arm.GetTransform().TransformPoint({0, 0.5f, 0});
        float gap = glm::length(anchorWorld - glm::vec3(0.5f, 4.5f, 0));
        if (joined) {
            EXPECT_LT(gap, 0.05f) << "the joint point stays where the shoulder holds it";
            EXPECT_GT(arm.GetTransform().Position().y, 3.0f);
        } else {
            EXPECT_LT(arm.GetTransform().Position().y, -10.0f);
        }
        GetWorld().Destroy(shoulder);
        GetEngine().Tick();
    }
}

// A rag-doll carried kinematically keeps its joint out of the solver; released, the joint
// holds the limb at the pose the two had when joined; caught again, the joint leaves.
TEST_F(BodyTest, JointsOfAKinematicRagdollWaitOutsideTheSolver) {
    GameObject& shoulder = Make("Shoulder", {0, 5, 0});
    shoulder.AddComponent<engine::SphereCollider>().SetRadius(0.2f);
    engine::RigidBody& anchorBody = Body(shoulder, true);
    GameObject& arm = Make("Arm", {0.5f, -1, 0}, 0, &shoulder.GetTransform());
    auto& capsule = arm.AddComponent<engine::CapsuleCollider>();
    capsule.SetRadius(0.15f);
    capsule.SetHeight(1.0f);
    engine::RigidBody& armBody = Body(arm, true);
    auto& joint = arm.AddComponent<engine::RagdollJoint>();
    joint.connectedBody = &anchorBody;
    joint.anchor = {0, 0.5f, 0};
    joint.Refresh();
    GetEngine().TickFrames(5);
    EXPECT_EQ(Physics().JointsInWorld(), 0u);

    // The carried rag-doll moves as a whole; the joint's rest pose is the one it was joined in.
    shoulder.GetTransform().SetLocalPosition({3, 5, 0});
    GetEngine().TickFrames(5);
    armBody.SetKinematic(false);
    GetEngine().TickFrames(1);
    EXPECT_EQ(Physics().JointsInWorld(), 1u);
    GetEngine().TickFrames(120);
    glm::vec3 anchorWorld = arm.GetTransform().TransformPoint({0, 0.5f, 0});
    EXPECT_LT(glm::length(anchorWorld - glm::vec3(3.5f, 4.5f, 0)), 0.05f) << "the joint holds the limb up";

    armBody.SetKinematic(true);
    GetEngine().TickFrames(1);
    EXPECT_EQ(Physics().JointsInWorld(), 0u);
}

// A small scene of stacked boxes, a ball thrown into them and a two-link chain, run twice from
// scratch: every body ends at exactly the same place.
std::vector<glm::vec3> RunScene(const std::filesystem::path& root) {
    engine::Engine engine(engine::EngineOptions{root / "content", root / "data", true});
    engine::World& world = engine.GetWorld();
    std::vector<GameObject*> bodies;
    auto make = [&](const char* name, glm::vec3 position) -> GameObject& {
        GameObject& o = world.CreateGameObject(name);
        o.GetTransform().SetLocalPosition(position);
        return o;
    };
    make("Floor", {0, -0.5f, 0}).AddComponent<engine::BoxCollider>().SetSize({30, 1, 30});
    for (int i = 0; i < 5; ++i) {
        GameObject& box = make("Box", {0.05f * i, 0.5f + 1.02f * i, 0});
        box.AddComponent<engine::BoxCollider>();
        box.AddComponent<engine::RigidBody>();
        bodies.push_back(&box);
    }
    GameObject& ball = make("Ball", {-6, 2, 0});
    ball.AddComponent<engine::SphereCollider>();
    ball.AddComponent<engine::RigidBody>().SetMass(3.0f);
    bodies.push_back(&ball);
    GameObject& top = make("Top", {4, 4, 0});
    top.AddComponent<engine::CapsuleCollider>();
    auto& topBody = top.AddComponent<engine::RigidBody>();
    GameObject& bottom = make("Bottom", {4, 2, 0});
    bottom.AddComponent<engine::CapsuleCollider>();
    bottom.AddComponent<engine::RigidBody>();
    auto& joint = bottom.AddComponent<engine::RagdollJoint>();
    joint.connectedBody = &topBody;
    joint.anchor = {0, 1, 0};
    joint.Refresh();
    bodies.push_back(&top);
    bodies.push_back(&bottom);
    engine.Tick();
    ball.GetComponent<engine::RigidBody>()->AddForce({18, 2, 0.3f}, engine::ForceMode::Impulse);
    top.GetComponent<engine::RigidBody>()->AddForce({0, 0, 2}, engine::ForceMode::Impulse);
    engine.TickFrames(180);
    std::vector<glm::vec3> out;
    for (GameObject* o : bodies) {
        out.push_back(o->GetTransform().Position());
        glm::quat q = o->GetTransform().Rotation();
        out.push_back({q.x, q.y, q.z});
    }
    return out;
}

TEST_F(BodyTest, TheSameSceneSimulatesTheSameWayTwice) {
    enginetest::ScratchDir first, second;
    std::vector<glm::vec3> a = RunScene(first.Path());
    std::vector<glm::vec3> b = RunScene(second.Path());
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]) << "value " << i;
    // The scene did something: the ball moved and the stack is disturbed.
    EXPECT_GT(std::abs(a[10].x + 6.0f), 1.0f);
}

}  // namespace
}  // namespace physicstest
