#include <algorithm>

#include "PhysicsTestSupport.h"

namespace physicstest {
namespace {

class TriggerTest : public PhysicsFixture {
protected:
    std::vector<std::string> m_log;

    TriggerLog& Listen(GameObject& o) {
        auto& listener = o.AddComponent<TriggerLog>();
        listener.log = &m_log;
        return listener;
    }
    // A finish line across the track at z = 10.
    engine::BoxCollider& FinishLine(int layer = 0) {
        engine::BoxCollider& line = Box("Finish", {0, 1, 10}, {4, 2, 1}, layer, true);
        Listen(line.GetGameObject());
        return line;
    }
    int Count(const std::string& entry) const {
        return static_cast<int>(std::count(m_log.begin(), m_log.end(), entry));
    }
};

// A runner is a kinematic body placed by its follower every frame; it runs through the line,
// turns and runs back through it.
TEST_F(TriggerTest, KinematicRunnerMovedByItsTransformEntersOncePerPassage) {
    engine::BoxCollider& line = FinishLine();
    GameObject& runner = Make("Runner", {0, 0, 0.1f});
    Body(runner, true);
    auto& capsule = runner.AddComponent<engine::CapsuleCollider>();
    capsule.SetCenter({0, 1, 0});
    TriggerLog& runnerLog = Listen(runner);
    Mover& mover = runner.AddComponent<Mover>();
    mover.step = {0, 0, 0.25f};

    int firstEntryFrame = -1;
    for (int i = 0; i < 80; ++i) {
        GetEngine().Tick();
        if (firstEntryFrame < 0 && !m_log.empty()) firstEntryFrame = Frame();
    }
    EXPECT_EQ(m_log, (std::vector<std::string>{"Finish:Runner", "Runner:Finish"}));
    ASSERT_EQ(runnerLog.others.size(), 1u);
    EXPECT_EQ(runnerLog.others[0], &line);
    // The capsule (radius 0.5) is past the line's near face (z = 9.5) once the runner is past
    // z = 9: after frame 36's update; frame 37's step sees it.
    EXPECT_EQ(firstEntryFrame, 37);

    mover.step = -mover.step;
    GetEngine().TickFrames(80);
    EXPECT_EQ(Count("Finish:Runner"), 2) << "leaving and coming back is a new entry";
    EXPECT_EQ(Count("Runner:Finish"), 2);
}

// A runner's body with a capsule on its root and a sphere on a child: each collider pair is an
// entry of its own, heard by the part's object and by the body's object.
TEST_F(TriggerTest, EveryColliderOfABodyEntersOnItsOwn) {
    FinishLine();
    GameObject& runner = Make("Runner", {0, 0, 0});
    Body(runner, true);
    runner.AddComponent<engine::CapsuleCollider>().SetCenter({0, 1, 0});
    GameObject& head = Make("Head", {0, 2.2f, 0}, 0, &runner.GetTransform());
    head.AddComponent<engine::SphereCollider>().SetRadius(0.3f);
    Listen(runner);
    Listen(head);
    runner.AddComponent<Mover>().step = {0, 0, 0.25f};
    GetEngine().TickFrames(60);

    EXPECT_EQ(Count("Finish:Runner"), 1);
    EXPECT_EQ(Count("Finish:Head"), 1);
    EXPECT_EQ(Count("Runner:Finish"), 2) << "the body hears both of its parts";
    EXPECT_EQ(Count("Head:Finish"), 1);
    EXPECT_EQ(m_log.size(), 5u);
}

// Who enters the line, and whether it is reported.
TEST_F(TriggerTest, EntriesNeedABodyAndLayersThatCollide) {
    enum class Mover_ { StaticMoved, Kinematic, Dynamic, KinematicTrigger };
    struct Case {
        const char* what;
        Mover_ kind;
        int layer;
        bool blockLayers;
        int switchToLayer;  // -1: keep
        int expectedEntries;
    };
    const Case cases[] = {
        {"static collider moved by hand", Mover_::StaticMoved, 9, false, -1, 0},
        {"kinematic body", Mover_::Kinematic, 9, false, -1, 1},
        {"dynamic body falling in", Mover_::Dynamic, 9, false, -1, 1},
        {"trigger on a kinematic body", Mover_::KinematicTrigger, 9, false, -1, 1},
        {"layers that do not collide", Mover_::Kinematic, 9, true, -1, 0},
        {"dynamic body on a blocked layer", Mover_::Dynamic, 9, true, -1, 0},
        {"moved to a blocked layer on the way", Mover_::Kinematic, 10, true, 9, 0},
        {"moved off a blocked layer on the way", Mover_::Kinematic, 9, true, 10, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeEngine();
        m_log.clear();
        Physics().SetLayerCollision(9, 12, !c.blockLayers);
        EXPECT_EQ(Physics().LayersCollide(12, 9), !c.blockLayers);
        FinishLine(12);
        GameObject& thing = Make("Thing", {0, 1, 0}, c.layer);
        auto& box = thing.AddComponent<engine::BoxCollider>();
        box.SetSize({0.5f, 0.5f, 0.5f});
        if (c.kind == Mover_::Dynamic) {
            thing.GetTransform().SetLocalPosition({0, 4, 10});
            Body(thing, false);
        } else {
            if (c.kind != Mover_::StaticMoved) Body(thing, true);
            if (c.kind == Mover_::KinematicTrigger) box.SetTrigger(true);
        }
        for (int i = 0; i < 60; ++i) {
            if (c.kind != Mover_::Dynamic) thing.GetTransform().SetLocalPosition({0, 1, 0.25f * static_cast<float>(i)});
            if (i == 5 && c.switchToLayer >= 0) thing.SetLayer(c.switchToLayer);
            GetEngine().Tick();
        }
        EXPECT_EQ(Count("Finish:Thing"), c.expectedEntries);
    }
}

// A body that keeps still (a kinematic one left where it was, a simulated one come to rest
// on the floor) goes over to the part of the broadphase that holds the still track, which a
// trigger with no body of its own does not walk. It has to stay inside the trigger: one entry,
// and none again when it moves on inside it.
TEST_F(TriggerTest, ABodyKeepingStillInsideAStaticTriggerStaysEnteredOnce) {
    for (bool kinematic : {true, false}) {
        SCOPED_TRACE(kinematic ? "kinematic" : "simulated");
        m_log.clear();
        GameObject& zone = FinishLine().GetGameObject();
        GameObject& floor = Box("Floor", {0, -0.5f, 10}, {10, 1, 10}).GetGameObject();
        GameObject& still = Make("Still", {0, 0.3f, 10});
        Body(still, kinematic);
        still.AddComponent<engine::SphereCollider>().SetRadius(0.3f);
        // Long enough for a simulated body to fall asleep (Bullet's two seconds of rest).
        for (int i = 0; i < 240; ++i) GetEngine().Tick();
        ASSERT_EQ(Count("Finish:Still"), 1);
        still.GetTransform().SetLocalPosition({0.5f, 0.3f, 10});
        for (int i = 0; i < 30; ++i) GetEngine().Tick();
        EXPECT_EQ(Count("Finish:Still"), 1) << "the still body left the trigger and came back";
        for (GameObject* o : {&zone, &floor, &still}) GetWorld().Destroy(*o);
        GetEngine().Tick();
    }
}

// A volume riding on a kinematic body (as a runner carries one) against the parts of another
// body: an overlap is the shapes meeting, touching included, whichever way either is turned,
// wherever the part sits from its body's origin. The margins of the cases keep clear of the
// rounding a collision margin gives a box's corners.
TEST_F(TriggerTest, AVolumeOnABodyHearsThePartsItsShapeMeets) {
    enum class Part { Capsule, Sphere, Box };
    const glm::quat none(1, 0, 0, 0);
    const glm::quat lying = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1));
    const glm::quat turned = glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 1, 0));
    struct Case {
        const char* what;
        Part part;
        glm::vec3 bodyAt;
        glm::vec3 partOffset;  // of the collider's object from its body's
        glm::quat partRotation;
        glm::quat volumeRotation;
        int expected;
        float radius = 0.5f;  // of a sphere
    };
    const Case cases[] = {
        {"capsule inside", Part::Capsule, {0, 0, 0}, {0, 0, 0}, none, none, 1},
        {"capsule over a face", Part::Capsule, {1.45f, 0, 0}, {0, 0, 0}, none, none, 1},
        {"capsule clear of a face", Part::Capsule, {1.55f, 0, 0}, {0, 0, 0}, none, none, 0},
        {"lying capsule, cap over a face", Part::Capsule, {1.95f, 0, 0}, {0, 0, 0}, lying, none, 1},
        {"lying capsule, cap clear of a face", Part::Capsule, {2.05f, 0, 0}, {0, 0, 0}, lying, none, 0},
        {"sphere over a corner", Part::Sphere, {1.25f, 1.25f, 1.25f}, {0, 0, 0}, none, none, 1},
        {"sphere clear of a corner", Part::Sphere, {1.33f, 1.33f, 1.33f}, {0, 0, 0}, none, none, 0},
        {"part inside, its body far away", Part::Capsule, {10, 0, 0}, {-10, 0, 0}, none, none, 1},
        {"body inside, its part away", Part::Capsule, {0, 0, 0}, {3, 0, 0}, none, none, 0},
        {"box over an edge", Part::Box, {1.15f, 1.15f, 0}, {0, 0, 0}, none, none, 1},
        {"box clear of an edge", Part::Box, {1.35f, 1.35f, 0}, {0, 0, 0}, none, none, 0},
        {"turned volume reaches along its diagonal", Part::Sphere, {1.5f, 0, 0}, {0, 0, 0}, none, turned, 1, 0.2f},
        {"the same sphere, volume square", Part::Sphere, {1.5f, 0, 0}, {0, 0, 0}, none, none, 0, 0.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeEngine();
        m_log.clear();
        engine::BoxCollider& volume = Box("Volume", {0, 0, 0}, {2, 2, 2}, 0, true);
        volume.GetTransform().SetLocalRotation(c.volumeRotation);
        Body(volume.GetGameObject(), true);
        Listen(volume.GetGameObject());
        GameObject& body = Make("Body", c.bodyAt);
        Body(body, true);
        GameObject& part = Make("Part", c.partOffset, 0, &body.GetTransform());
        part.GetTransform().SetLocalRotation(c.partRotation);
        if (c.part == Part::Capsule) {
            part.AddComponent<engine::CapsuleCollider>();
        } else if (c.part == Part::Sphere) {
            part.AddComponent<engine::SphereCollider>().SetRadius(c.radius);
        } else {
            part.AddComponent<engine::BoxCollider>().SetSize({0.5f, 0.5f, 0.5f});
        }
        GetEngine().TickFrames(3);
        EXPECT_EQ(Count("Volume:Part"), c.expected);
    }
}

TEST_F(TriggerTest, NothingIsReportedWhilePausedAndCallbacksMayDestroy) {
    FinishLine();
    GameObject& runner = Make("Runner", {0, 0, 9.5f});
    Body(runner, true);
    runner.AddComponent<engine::SphereCollider>();
    GetEngine().GetTime().SetTimeScale(0.0f);
    GetEngine().TickFrames(3);
    EXPECT_TRUE(m_log.empty());
    // The first listener destroys the runner; the later one still hears the entry, and
    // nothing is left dangling.
    struct Destroyer : engine::Component {
        void OnTriggerEnter(Collider& other) override { GetWorld().Destroy(other.GetGameObject()); }
    };
    GameObject* finish = GetWorld().FindObject("Finish");
    ASSERT_NE(finish, nullptr);
    finish->AddComponent<Destroyer>();
    Listen(*finish);
    GetEngine().GetTime().SetTimeScale(1.0f);
    GetEngine().TickFrames(3);
    EXPECT_EQ(Count("Finish:Runner"), 2) << "both listeners on the line";
    EXPECT_EQ(GetWorld().FindObject("Runner"), nullptr);
}

}  // namespace
}  // namespace physicstest
