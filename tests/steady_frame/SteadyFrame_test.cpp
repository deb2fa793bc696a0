// A frame of the engine in a race's shape, once warmed up, takes nothing from the heap: on a
// phone an allocation in the frame is a stall waiting to happen, and a count that creeps up
// with the race is a leak. This program replaces the global operator new to count.
//
// The scene is what a racing frame asks of the engine: runners moved by hand every frame,
// each a kinematic rag-doll with a trigger probe, looking ahead with a masked ray; static
// obstacles in two lanes; now and then a runner thrown (its parts released to the simulation
// and pushed), a routine started and finished, and a thrown runner's parts put away.
#include <gtest/gtest.h>

#include <vector>

#include "platform/loop/Engine.h"
#include "platform/physics/PhysicsTestSupport.h"
#include "support/AllocationCounter.h"

namespace {

using engine::GameObject;

constexpr int RUNNERS = 24;
constexpr int OBSTACLE_LAYER = 11;
constexpr int RUNNER_LAYER = 9;
constexpr int PART_LAYER = 8;
constexpr int WARM_UP_FRAMES = 240;
constexpr int MEASURED_FRAMES = 600;

struct Tally {
    int hits = 0;
    int entered = 0;
    int routinesDone = 0;
    int thrown = 0;
};

// Runs ahead, looks ahead, and now and then waits for something in a routine.
struct Runner : engine::Component {
    Tally* tally = nullptr;
    int frame = 0;
    void Update() override {
        engine::Transform& t = GetTransform();
        t.SetLocalPosition(t.LocalPosition() + glm::vec3(0, 0, 0.2f));
        engine::RaycastHit hit;
        if (GetWorld().GetEngine().GetPhysics().Raycast(t.Position(), {0, 0, 1}, 1.5f, hit, 1 << OBSTACLE_LAYER))
            ++tally->hits;
        if (++frame % 45 == 0) StartRoutine(Pause());
    }
    engine::Routine Pause() {
        co_await engine::WaitSeconds{0.2f};
        ++tally->routinesDone;
    }
};

// Starts one more long wait each frame: ever more routines alive at once, as lane changes
// pile up in a crowded race.
struct Crowd : engine::Component {
    bool starting = false;
    void Update() override {
        if (starting) StartRoutine(Hold());
    }
    engine::Routine Hold() { co_await engine::WaitSeconds{1000.0f}; }
};

struct Probe : engine::Component {
    Tally* tally = nullptr;
    void OnTriggerEnter(engine::Collider&) override { ++tally->entered; }
};

class SteadyFrame : public physicstest::PhysicsFixture {
protected:
    void SetUp() override {
        PhysicsFixture::SetUp();
        Physics().SetLayerCollision(PART_LAYER, RUNNER_LAYER, false);
        for (int i = 0; i < 400; ++i)
            Box("Obstacle", {i % 2 ? 1.0f : -1.0f, 0.5f, 4.0f + 2.5f * i}, {0.8f, 1, 0.8f}, OBSTACLE_LAYER);
        Box("Floor", {0, -0.5f, 500}, {20, 1, 1200});
        for (int i = 0; i < RUNNERS; ++i) {
            GameObject& root = Make("Runner", {i % 2 ? 1.0f : -1.0f, 0.5f, -2.0f * i}, RUNNER_LAYER);
            root.AddComponent<Runner>().tally = &m_tally;
            auto& capsule = root.AddComponent<engine::CapsuleCollider>();
            capsule.SetRadius(0.3f);
            capsule.SetHeight(1.6f);
            Body(root, true);
            GameObject& parts = Make("Parts", {0, 0, 0}, PART_LAYER, &root.GetTransform());
            std::vector<engine::RigidBody*> bodies;
            for (int p = 0; p < 4; ++p) {
                GameObject& part = Make("Part", {0.2f * (p - 1.5f), 0.3f * p, 0}, PART_LAYER, &parts.GetTransform());
                part.AddComponent<engine::SphereCollider>().SetRadius(0.15f);
                bodies.push_back(&Body(part, true));
            }
            GameObject& probe = Make("Probe", {0, 0, 0.4f}, RUNNER_LAYER, &root.GetTransform());
            auto& box = probe.AddComponent<engine::BoxCollider>();
            box.SetSize({0.6f, 1.6f, 0.6f});
            box.SetTrigger(true);
            Body(probe, true);
            probe.AddComponent<Probe>().tally = &m_tally;
            m_runners.push_back({&root, &parts, bodies});
        }
    }

    // Every so often a runner is thrown, and one thrown earlier has its parts put away.
    void Frame(int i) {
        if (i % 60 == 30 && m_next < m_runners.size()) {
            RunnerParts& r = m_runners[m_next++];
            for (engine::RigidBody* body : r.bodies) {
                body->SetKinematic(false);
                body->AddForce({0, 300, 150});
            }
            ++m_tally.thrown;
        }
        if (i % 60 == 0 && m_putAway + 2 < m_next) m_runners[m_putAway++].parts->SetActive(false);
        GetEngine().Tick();
    }

    struct RunnerParts {
        GameObject* root;
        GameObject* parts;
        std::vector<engine::RigidBody*> bodies;
    };
    std::vector<RunnerParts> m_runners;
    size_t m_next = 0;
    size_t m_putAway = 0;
    Tally m_tally;
};

TEST_F(SteadyFrame, FramesAllocateNothingOnceWarm) {
    int frame = 0;
    for (; frame < WARM_UP_FRAMES; ++frame) Frame(frame);
    const Tally before = m_tally;
    int allocatingFrames = 0;
    int firstFrame = -1;
    uint64_t total = 0;
    for (int i = 0; i < MEASURED_FRAMES; ++i, ++frame) {
        const uint64_t start = testsupport::Allocations();
        {
            testsupport::CountAllocations counting;
            Frame(frame);
        }
        const uint64_t made = testsupport::Allocations() - start;
        if (made == 0) continue;
        total += made;
        ++allocatingFrames;
        if (firstFrame < 0) firstFrame = i;
    }
    EXPECT_EQ(total, 0u) << allocatingFrames << " of " << MEASURED_FRAMES << " frames allocated, the first at frame "
                         << firstFrame;
    // The measured stretch had all of it happen, not a quiet scene.
    EXPECT_GT(m_tally.hits, before.hits);
    EXPECT_GT(m_tally.entered, before.entered);
    EXPECT_GT(m_tally.routinesDone, before.routinesDone);
    EXPECT_GT(m_tally.thrown, before.thrown);
}

// A frame that has more routines alive than ever before still rarely reaches the heap: the
// routine frames come in batches that double, so a crowd of hundreds costs a handful of
// allocations, and the first few dozen at once none beyond the first.
TEST_F(SteadyFrame, RoutinesAliveAtOnceGrowThePoolInBatches) {
    for (int frame = 0; frame < WARM_UP_FRAMES; ++frame) Frame(frame);
    auto& crowd = Make("Crowd", {0, 0, 0}).AddComponent<Crowd>();
    crowd.starting = true;
    GetEngine().Tick();
    const size_t alive = GetEngine().GetRoutines().Count();
    constexpr int FEW = 16, MANY = 1000;
    uint64_t few = 0, total = 0;
    for (int i = 0; i < MANY; ++i) {
        const uint64_t start = testsupport::Allocations();
        {
            testsupport::CountAllocations counting;
            GetEngine().Tick();
        }
        const uint64_t made = testsupport::Allocations() - start;
        if (i < FEW) few += made;
        total += made;
    }
    ASSERT_GE(GetEngine().GetRoutines().Count(), alive + MANY);
    EXPECT_EQ(few, 0u);
    // Ten doublings of the routine table and of the pool hold a thousand more.
    EXPECT_LE(total, 20u);
}

}  // namespace
