/*
 * Drives movements and patterns of movements through fixed headless frames and compares the
 * object's position with values worked out from the elapsed time. Most tests configure a movement
 * in code, start it, and count frames up to a known moment; a pattern instead starts by itself
 * once its object is activated. The remaining tests go through JSON content, for spline movement,
 * load errors and the drawer. Frame counts are tied to the headless step, so changing that step
 * would shift the expected moments.
 */
#include <gtest/gtest.h>

#include "framework/spline/PatternMovement.h"
#include "platform/content/ContentError.h"
#include "platform/object/GameObject.h"
#include "platform/object/World.h"
#include "platform/render/LineRenderer.h"
#include "support/ScratchContent.h"

using VNGameplay::Pattern;
using VNGameplay::PatternMovement;
using TYPE = VNGameplay::PatternMovement::TYPE;

namespace {

// The frame counts below rely on about 60 steps to a second: 30 frames are half of a one-second
// pass.
constexpr float STEP = engine::Time::HEADLESS_STEP;

class PatternTest : public testsupport::ScratchContentFixture {
protected:
    // Adds a further movement with each call, so one object can carry several; their order of
    // creation is the index a pattern reports. The curve is linear unless a test passes another,
    // which makes the position proportional to time.
    PatternMovement& Movement(engine::GameObject& object, TYPE type, glm::vec3 from, glm::vec3 to, float duration,
                              engine::AnimationCurve curve = engine::AnimationCurve::Linear()) {
        auto& m = object.AddComponent<PatternMovement>();
        m.Configure(type, from, to, duration, std::move(curve));
        return m;
    }
    engine::GameObject& Object(const std::string& name = "Prop") { return World().CreateGameObject(name); }
    float Y(engine::GameObject& o) { return o.GetTransform().LocalPosition().y; }
};

TEST_F(PatternTest, PositionRunReachesItsEndAndHandsOnTheOvershoot) {
    engine::GameObject& prop = Object();
    auto& m = Movement(prop, TYPE::POSITION, {0, 0, 0}, {0, 2, 0}, 1.0f);
    int calls = 0;
    float residual = -1.0f;
    m.Play([&](float r) { ++calls, residual = r; }, 0.0f, 1.0f);
    Frames(30);
    EXPECT_NEAR(Y(prop), 1.0f, 1e-3f);
    // One frame more than the 60 that make up a second, so rounding in the summed steps cannot
    // leave the pass unfinished.
    Frames(31);  // the frame whose step reaches 1 s ends the pass
    EXPECT_EQ(calls, 1);
    EXPECT_NEAR(Y(prop), 2.0f, 1e-5f);
    EXPECT_GE(residual, 0.0f);
    // The callback receives the time left over past the end, which must be less than the step that
    // crossed it.
    EXPECT_LT(residual, STEP);
    EXPECT_FALSE(m.IsActive());
    Frames(10);
    EXPECT_EQ(calls, 1);
}

// Two loops mean two repeats after the first pass, three passes in all: 0 to 2, 2 to 0, 0 to 2.
// The callback comes once, after the last. The tolerance of 0.05 leaves room for one step, which
// moves 2 / 60 = 0.033.
TEST_F(PatternTest, LoopsWithPingPongGoUpDownUp) {
    engine::GameObject& prop = Object();
    auto& m = Movement(prop, TYPE::POSITION, {0, 0, 0}, {0, 2, 0}, 1.0f);
    m.SetLoops(2);
    m.SetPingPong(true);
    int calls = 0;
    m.Play([&](float) { ++calls; }, 0.0f, 1.0f);
    for (int pass = 0; pass < 3; ++pass) {
        Frames(30);
        EXPECT_NEAR(Y(prop), 1.0f, 0.05f) << pass;  // half-way through each pass
        Frames(15);
        EXPECT_NEAR(Y(prop), pass == 1 ? 0.5f : 1.5f, 0.05f) << pass;  // going down in the second
        Frames(15);
    }
    Frames(2);
    EXPECT_EQ(calls, 1);
    EXPECT_NEAR(Y(prop), 2.0f, 0.05f);
}

TEST_F(PatternTest, NegativeLoopsRepeatUntilStopped) {
    engine::GameObject& prop = Object();
    auto& m = Movement(prop, TYPE::POSITION, {0, 0, 0}, {0, 1, 0}, 0.5f);
    m.SetLoops(-1);
    int calls = 0;
    m.Play([&](float) { ++calls; }, 0.0f, 1.0f);
    // Ten seconds, or about 20 passes of half a second, without the callback being called.
    Frames(600);
    EXPECT_TRUE(m.IsActive());
    EXPECT_EQ(calls, 0);
    // Stopping with true also puts the object back at the movement's start, y = 0.
    m.Stop(true);
    EXPECT_FALSE(m.IsActive());
    EXPECT_FLOAT_EQ(Y(prop), 0.0f);
}

TEST_F(PatternTest, DelayOnlyWaitsAndZeroDurationEndsAtOnce) {
    engine::GameObject& prop = Object();
    prop.GetTransform().SetLocalPosition({0, 5, 0});
    auto& wait = Movement(prop, TYPE::DELAY, {0, 0, 0}, {0, 9, 0}, 0.3f);
    auto& none = Movement(prop, TYPE::POSITION, {0, 0, 0}, {0, 9, 0}, 0.0f);
    int waited = 0, ended = 0;
    wait.Play([&](float) { ++waited; }, 0.0f, 1.0f);
    none.Play([&](float) { ++ended; }, 0.0f, 1.0f);
    Frames(1);
    EXPECT_EQ(ended, 1);
    EXPECT_FLOAT_EQ(Y(prop), 5.0f);  // a zero duration applies nothing
    // 17 frames have now run, about 0.283 s, just short of the 0.3 s delay; the next two carry it
    // past.
    Frames(16);
    EXPECT_EQ(waited, 0);
    Frames(2);
    EXPECT_EQ(waited, 1);
    EXPECT_FLOAT_EQ(Y(prop), 5.0f);
}

// The initial time is in seconds: 0.5 of a 2 s pass starts at y = 0.25. The pass still lasts its
// full 2 s, so it reaches 1 after 1.5 s, wraps to 0, and finishes where it began, at 0.25.
TEST_F(PatternTest, PhaseStartsEachPassPartWayAndWrapsBackToIt) {
    engine::GameObject& prop = Object();
    auto& m = Movement(prop, TYPE::POSITION, {0, 0, 0}, {0, 1, 0}, 2.0f);
    m.SetInitialTime(0.5f);
    int calls = 0;
    m.Play([&](float) { ++calls; }, 0.0f, 1.0f);
    Frames(1);
    EXPECT_NEAR(Y(prop), 0.25f, 0.01f);
    Frames(89);  // 1.5 s: the end of the cycle
    EXPECT_NEAR(Y(prop), 1.0f, 0.01f);
    Frames(3);
    EXPECT_LT(Y(prop), 0.1f);  // on from the cycle's start
    Frames(28);
    EXPECT_EQ(calls, 1);
    EXPECT_NEAR(Y(prop), 0.25f, 0.01f);
}

// The ease is applied to the elapsed time and the ends are swapped, rather than the curve being
// read in reverse. A cubic with slope 0 at the start and 2 at the end is t * t, so after a quarter
// y is 1 - 0.0625 = 0.9375. Reading the curve in reverse would give 0.75 * 0.75 = 0.5625, which
// the 0.85 bound rules out.
TEST_F(PatternTest, BackwardsRunsFromEndToStartKeepingTheEase) {
    engine::GameObject& prop = Object();
    // Ease in: slow at first.
    engine::AnimationCurve easeIn({{0, 0, 0, 0}, {1, 1, 2, 2}});
    auto& m = Movement(prop, TYPE::POSITION, {0, 0, 0}, {0, 1, 0}, 1.0f, easeIn);
    m.PlayBackwards(nullptr, 0.0f, 1.0f);
    Frames(15);
    const float quarter = Y(prop);
    EXPECT_GT(quarter, 0.85f);  // still near the end after a quarter of the time
    Frames(45);
    EXPECT_NEAR(Y(prop), 0.0f, 1e-4f);
}

TEST_F(PatternTest, PatternStartOffsetsPickTheMovementAndItsPhase) {
    struct Case {
        float offset;
        int movement;
        float y;
    } cases[] = {{2.5f, 2, 0.5f}, {-0.25f, 0, 0.75f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        engine::GameObject& prop = Object();
        prop.SetActive(false);  // everything wakes together, so the pattern finds its movements
        auto& pattern = prop.AddComponent<Pattern>();
        Movement(prop, TYPE::POSITION, {0, 0, 0}, {0, 1, 0}, 1.0f);
        Movement(prop, TYPE::POSITION, {0, 0, 0}, {0, 1, 0}, 1.0f);
        Movement(prop, TYPE::POSITION, {0, 0, 0}, {0, 1, 0}, 1.0f);
        pattern.SetTimeOffset(c.offset);
        prop.SetActive(true);
        Frames(1);  // starts by itself, then runs one step
        EXPECT_EQ(pattern.Current(), c.movement);
        EXPECT_NEAR(Y(prop), c.y, 0.03f);
        World().Destroy(prop);
        Frames(1);
    }
}

// Movements 0 and 2 last half a second each, so the walk is 0 until 0.5 s, 2 until 1 s, 2
// backwards until 1.5 s, 0 backwards until 2 s, then 0 forwards again.
TEST_F(PatternTest, PatternCyclesAndPingPongsThroughItsMovements) {
    engine::GameObject& prop = Object();
    prop.SetActive(false);
    auto& pattern = prop.AddComponent<Pattern>();
    auto& a = Movement(prop, TYPE::POSITION, {0, 0, 0}, {0, 1, 0}, 0.5f);
    a.SetLoops(5);                              // a pattern's movements play single passes
    Movement(prop, TYPE::DELAY, {}, {}, 0.0f);  // skipped
    Movement(prop, TYPE::POSITION, {0, 1, 0}, {0, 3, 0}, 0.5f);
    pattern.SetPingPong(true);
    prop.SetActive(true);
    std::vector<int> order;
    Frames(1);
    for (int i = 0; i < 138; ++i) {  // to 2.3 s, inside the second forward pass of movement 0
        // Records an index only when it differs from the last one, so the forward and backward
        // plays of movement 2 merge into one entry, as do the two of movement 0 at the end.
        if (order.empty() || order.back() != pattern.Current()) order.push_back(pattern.Current());
        Frames(1);
    }
    // 0, 2, 2 backwards, 0 backwards, then 0 forwards again: the empty step never plays.
    EXPECT_EQ(order, (std::vector<int>{0, 2, 0}));
    // The five loops set above have been cleared to 0 by the pattern.
    EXPECT_EQ(a.Loops(), 0);
    EXPECT_FALSE(pattern.WalkingBackwards());
}

TEST_F(PatternTest, StopWithResetOnASplinePutsTheTargetAtTheStart) {
    auto& root = Build("Prefabs/Rail", R"({"name": "Rail", "children": [
      {"name": "Path", "components": [{"type": "Spline", "m_points": [[0,0,0],[0,0,1],[0,0,2],[0,0,3]]}]},
      {"name": "Cart", "components": [{"type": "PatternMovement", "m_type": "SPLINE", "m_spline": "#Path:Spline",
        "m_duration": 1, "m_curve": {"keys": [[0, 0, 1, 1], [1, 1, 1, 1]]}, "m_orientateToSplineDirection": true,
        "m_playAtStart": true, "m_rotationDirectionVector": "UP"}]}]})");
    auto& cart = Find<PatternMovement>(root, "Cart");
    engine::Transform& t = cart.GetTransform();
    Frames(30);  // Start, then half a second
    EXPECT_NEAR(t.LocalPosition().z, 1.5f, 0.05f);
    // Turned away on purpose, so that the check after the stop shows the rotation being set again
    // and not merely left alone.
    t.SetLocalRotation(engine::EulerDegrees({0, 90, 0}));
    cart.Stop(true);
    EXPECT_NEAR(glm::length(t.LocalPosition()), 0.0f, 1e-5f);
    // The spline runs along +z and the cart ends up unrotated. The absolute value is needed
    // because a quaternion and its negative are the same rotation.
    EXPECT_NEAR(std::abs(t.LocalRotation().w), 1.0f, 1e-6f);
}

// Each case breaks one rule, and the error must point at the offender: the missing field for a
// movement, but the pattern component itself when none of its movements can play, whether they
// have zero duration or do not exist.
TEST_F(PatternTest, ContentNeedsASplineACurveAndAPlayableStep) {
    struct Case {
        const char* components;
        const char* where;
    } cases[] = {
        {R"({"type": "PatternMovement", "m_type": "SPLINE", "m_curve": {"keys": [[0,0],[1,1]]}})",
         "/components/0/m_spline"},
        {R"({"type": "PatternMovement", "m_type": "SCALE"})", "/components/0/m_curve"},
        {R"({"type": "Pattern"}, {"type": "PatternMovement", "m_duration": 0})", "/components/0"},
        {R"({"type": "Pattern"})", "/components/0"},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.components);
        const std::string path = "Prefabs/Bad" + std::to_string(i++);
        WriteContent(path, std::string(R"({"name": "Bad", "components": [)") + c.components + "]}");
        try {
            m_engine->GetResources().LoadTemplate(path);
            // Reached only if loading did not throw. It records a failure without ending the test,
            // so the remaining cases still run.
            ADD_FAILURE() << "loaded";
        } catch (const engine::ContentError& e) {
            EXPECT_EQ(e.JsonPath(), c.where);
        }
    }
}

// Of the two movements only the POSITION one gets a line, hence a single child. Its two points are
// the movement's start and end, and world x = 5 comes from the parent's placement.
TEST_F(PatternTest, DrawerLinesEveryPositionMovement) {
    auto& root = Build("Prefabs/Lift", R"({"name": "Lift", "transform": {"position": [5, 0, 0]}, "children": [
      {"name": "Car", "components": [
        {"type": "PatternMovement", "m_type": "POSITION", "m_initial": [0,0,0], "m_end": [0,4,0], "m_curve": {"keys": [[0,0],[1,1]]}},
        {"type": "PatternMovement", "m_type": "SCALE", "m_curve": {"keys": [[0,0],[1,1]]}},
        {"type": "PatternDrawer", "m_lineCurve": {"keys": [[0, 0.2]]}}]}]})");
    Frames(1);
    auto& car = root.GetTransform().Find("Car")->GetGameObject();
    ASSERT_EQ(car.GetTransform().ChildCount(), 1);
    auto* line = car.GetTransform().GetChild(0)->GetGameObject().GetComponent<engine::LineRenderer>();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(car.GetTransform().GetChild(0)->GetGameObject().Name(), "LineRender");
    ASSERT_EQ(line->PositionCount(), 2u);
    EXPECT_NEAR(line->WorldPositions()[1].y, 4.0f, 1e-5f);
    EXPECT_NEAR(line->WorldPositions()[1].x, 5.0f, 1e-5f);
    EXPECT_FLOAT_EQ(line->Width(), 0.2f);
}

}  // namespace
