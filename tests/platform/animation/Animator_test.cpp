/*
 * Plays controllers on small rigs in a headless engine and checks what each frame shows: poses,
 * events, transitions and recorded state names. Spawn builds a rig between frames, Ticks advances
 * the engine by whole fixed steps, and StateSeconds turns a frame count into the expected state
 * time. The first frame of a state shows its start, so n frames make n - 1 steps: after 31 frames
 * a state is 0.5 s in. Most expected numbers below rest on that offset. Tests that loop over cases
 * destroy each rig and run one more frame before the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "platform/animation/AnimationTestSupport.h"
#include "platform/ui/Graphics.h"

namespace {

using animtest::AnimationFixture;
using animtest::Controller;
using animtest::MoveState;
using animtest::PlainState;

using AnimatorTest = AnimationFixture;

TEST_F(AnimatorTest, TrackFollowsItsCurveFrameByFrame) {
    struct Case {
        bool loop;
        int ticks;
    };
    // 2 units over 1 s: x = 2 t, held at the end (clamp) or starting over (loop).
    const Case cases[] = {{false, 1}, {false, 16}, {false, 31}, {false, 61}, {false, 90},
                          {true, 1},  {true, 31},  {true, 70},  {true, 150}};
    // Frame 16 is 0.25 s in, so x is 0.5; frame 90 is past the end, so the clamped state holds 2.
    // Looped, frame 70 is at 1.15 s, which wraps to 0.15 and gives 0.3. No looping case stops
    // exactly on a later wrap, where rounding could turn the expected value from 0 into 2.
    for (const Case& c : cases) {
        engine::GameObject& root = Spawn(Controller("Move", MoveState("Move", 1.0, c.loop, 2.0)));
        Ticks(c.ticks);
        double t = StateSeconds(c.ticks);
        double expected = c.loop ? 2 * (t - std::floor(t)) : 2 * std::min(t, 1.0);
        SCOPED_TRACE(testing::Message() << (c.loop ? "loop" : "clamp") << " after " << c.ticks << " frames");
        // Only the animated axis moves; y and z keep the template's values.
        EXPECT_TRUE(enginetest::Near(Arm(root).LocalPosition(), {float(expected), 5, 7}, 2e-4f));
        auto& animator = *root.GetComponent<engine::Animator>();
        // The state time is wrapped or held just as the pose is; it does not count on past the end
        // of the state.
        EXPECT_NEAR(animator.StateTime(), c.loop ? t - std::floor(t) : std::min(t, 1.0), 1e-4);
        EXPECT_EQ(animator.CurrentState(), "Move");
        GetWorld().Destroy(root);
        Ticks(1);
    }
}

TEST_F(AnimatorTest, RotationScaleAndActiveTracks) {
    // The two keys at 0.5 make a step from shown to hidden. The empty path names the animator's
    // own object, and a track with a single key holds its value throughout.
    const std::string state = R"({ "name": "Pose", "length": 1, "tracks": [
        { "path": "Body/Arm", "property": "localRotation", "x": { "keys": [[0, 0, 60, 60], [1, 60, 60, 60]] } },
        { "path": "Body/Arm", "property": "localScale", "y": { "keys": [[0, 1, 2, 2], [1, 3, 2, 2]] } },
        { "path": "Body/Hat", "property": "active", "curve": { "keys": [[0, 1], [0.5, 1], [0.5, 0]] } },
        { "path": "Body/Missing", "property": "localPosition", "x": { "keys": [[0, 9]] } },
        { "path": "", "property": "localPosition", "z": { "keys": [[0, 4]] } } ] })";
    engine::GameObject& root = Spawn(Controller("Pose", state));
    engine::GameObject& hat = root.GetTransform().Find("Body/Hat")->GetGameObject();
    for (int ticks : {1, 15, 30, 31, 40}) {
        // The listed ticks are totals since the engine started, so only the difference from the
        // frames already run is added: 1, 14, 15, 1 and 9.
        Ticks(ticks - GetEngine().GetTime().FrameCount());
        double t = StateSeconds(ticks);
        SCOPED_TRACE(testing::Message() << "after " << ticks << " frames");
        // x turns; the template's 90° about y stays, as no curve animates y.
        EXPECT_TRUE(enginetest::SameRotation(Arm(root).LocalRotation(), engine::EulerDegrees({float(60 * t), 90, 0})));
        EXPECT_TRUE(enginetest::Near(Arm(root).LocalScale(), {1, float(1 + 2 * t), 1}, 2e-4f));
        // Frame 30 is at 29/60 s and still shows the hat. Frame 31 is at 0.5 s, where the later of
        // the two keys decides, so the hat is hidden.
        EXPECT_EQ(hat.ActiveSelf(), t < 0.5);
        // A path naming nothing is skipped; the other tracks still play.
        EXPECT_TRUE(enginetest::Near(root.GetTransform().LocalPosition(), {0, 0, 4}));
    }
}

TEST_F(AnimatorTest, AnAlphaTrackFadesTheImageAndTextItNamesAndKeepsTheirColour) {
    const std::string state = R"({ "name": "Fade", "length": 1, "tracks": [
        { "path": "Body/Hat", "property": "alpha", "curve": { "keys": [[0, 1, -1, -1], [1, 0, -1, -1]] } } ] })";
    engine::GameObject& root = Spawn(Controller("Fade", state));
    engine::GameObject& hat = root.GetTransform().Find("Body/Hat")->GetGameObject();
    // Both graphics are added after the rig is built but before its first frame, and the track
    // must still reach them. One alpha track drives the image and the text together.
    auto& image = hat.AddComponent<engine::Image>();
    image.color = {0.2f, 0.4f, 0.6f, 1.0f};
    auto& text = hat.AddComponent<engine::Text>();
    for (int ticks : {2, 31, 61, 80}) {
        Ticks(ticks - GetEngine().GetTime().FrameCount());
        SCOPED_TRACE(testing::Message() << "after " << ticks << " frames");
        // Once the curve has reached 0 at frame 61 the alpha stays there, so frame 80 expects 0
        // and not a negative number.
        const float expected = float(std::max(0.0, 1.0 - StateSeconds(ticks)));
        EXPECT_NEAR(image.color.a, expected, 1e-3f);
        EXPECT_NEAR(text.color.a, expected, 1e-3f);
        EXPECT_FLOAT_EQ(image.color.g, 0.4f);
    }
}

TEST_F(AnimatorTest, EulerDecompositionRoundTrips) {
    const glm::vec3 cases[] = {{0, 90, 0}, {30, -45, 10}, {-80, 170, -120}, {89, 20, 0}, {-90, 40, 0}, {0, 0, 0}};
    for (const glm::vec3& e : cases) {
        glm::quat q = engine::EulerDegrees(e);
        // Different angle triples can describe the same rotation, so the rotations are compared,
        // not the angles. The recovered triple may differ from the one put in.
        EXPECT_TRUE(enginetest::SameRotation(engine::EulerDegrees(engine::ToEulerDegrees(q)), q))
            << e.x << ", " << e.y << ", " << e.z;
    }
}

TEST_F(AnimatorTest, EventsFireOncePerCrossingOnTheirObject) {
    struct Case {
        bool loop;
        double eventTime;
        int ticks;
    };
    // The pairs at 30 and 31 frames lie on either side of an event at 0.5 s. In a loop of 181
    // frames, which ends at 3.0 s, an event at 0.25 fires on ticks 16, 76 and 136, and one at 0
    // fires on 1, 61, 121 and 181.
    const Case cases[] = {{false, 0.5, 30},  {false, 0.5, 31}, {false, 0.5, 200}, {false, 0.0, 5},
                          {false, 1.0, 120}, {true, 0.25, 16}, {true, 0.25, 181}, {true, 0.0, 181}};
    for (const Case& c : cases) {
        std::string events = R"({ "time": )" + std::to_string(c.eventTime) + R"(, "operation": "AnimProbe.Ping" })";
        engine::GameObject& root = Spawn(Controller("Move", MoveState("Move", 1.0, c.loop, 2.0, events)));
        // The frame count runs on from case to case, while the probe records absolute frames, so
        // expected frames are counted from here.
        int startFrame = GetEngine().GetTime().FrameCount();
        Ticks(c.ticks);
        // Tick k (from 1) shows the state at (k - 1) / 60 s; an event fires on the first tick
        // at or past its time, and in a looping state again every second after.
        std::vector<int> expected;
        for (int k = 1; k <= c.ticks; ++k) {
            double now = StateSeconds(k), before = StateSeconds(k - 1);
            // Ten rounds cover the longest looping case, which lasts 3 s.
            for (int loop = 0; loop < (c.loop ? 10 : 1); ++loop) {
                double at = c.eventTime + loop;
                // The first frame has no earlier time to cross from, so only an event at the very
                // start counts there. The 1e-9 margin keeps an event that falls exactly on a frame
                // from slipping to the next one through rounding.
                if ((k == 1 && std::abs(now - at) < 1e-9) || (k > 1 && before < at - 1e-9 && now >= at - 1e-9))
                    expected.push_back(startFrame + k);
            }
        }
        // Comparing whole lists catches a missing, repeated or late event alike.
        EXPECT_EQ(Probe(root).pingFrames, expected)
            << (c.loop ? "loop" : "clamp") << ", event at " << c.eventTime << ", " << c.ticks << " frames";
        GetWorld().Destroy(root);
        Ticks(1);
    }
}

// A still animator shows one pose, a one-shot's last and a loop's first, from its first frame,
// while its time and events run as a moving one's do.
TEST_F(AnimatorTest, AStillAnimatorShowsOnePoseWhileItsTimeAndEventsRunOn) {
    for (bool loop : {false, true}) {
        SCOPED_TRACE(loop ? "loop" : "one-shot");
        const std::string events = R"({ "time": 0.5, "operation": "AnimProbe.Ping" })";
        engine::GameObject& moving = Spawn(Controller("Move", MoveState("Move", 1.0, loop, 2.0, events)));
        engine::GameObject& still = Spawn(Controller("Move", MoveState("Move", 1.0, loop, 2.0, events)));
        // Set before the first frame, so the still rig never shows a moving pose. Both rigs then
        // run through the same frames, which allows their times to be compared for exact equality.
        still.GetComponent<engine::Animator>()->SetStill(true);
        const float pose = loop ? 0.0f : 2.0f;
        std::set<float> movingPlaces;
        for (int tick = 1; tick <= 90; ++tick) {
            Ticks(1);
            movingPlaces.insert(Arm(moving).LocalPosition().x);
            ASSERT_TRUE(enginetest::Near(Arm(still).LocalPosition(), {pose, 5, 7}, 1e-5f)) << "tick " << tick;
            EXPECT_EQ(still.GetComponent<engine::Animator>()->StateTime(),
                      moving.GetComponent<engine::Animator>()->StateTime());
        }
        // Guards against a hollow pass: the comparison means something only if the other rig
        // really moved and, below, if events really fired.
        EXPECT_GT(movingPlaces.size(), 30u);
        EXPECT_FALSE(Probe(still).pingFrames.empty());
        EXPECT_EQ(Probe(still).pingFrames, Probe(moving).pingFrames);
        GetWorld().Destroy(moving);
        GetWorld().Destroy(still);
        Ticks(1);
    }
}

TEST_F(AnimatorTest, EventMayPlayAnotherStateOfItsAnimator) {
    // Both events are due at 0.5 s, and PlayNext is listed first. Ping would be heard if the
    // replaced state went on handling its events.
    std::string states = MoveState("Move", 1.0, false, 2.0,
                                   R"({ "time": 0.5, "operation": "AnimProbe.PlayNext" },
                                      { "time": 0.5, "operation": "AnimProbe.Ping" })") +
                         "," + MoveState("Back", 1.0, false, -2.0);
    engine::GameObject& root = Spawn(Controller("Move", states));
    Probe(root).next = "Back";
    // Frame 31 is the first to reach 0.5 s, so the switch happens in this last frame.
    Ticks(31);
    auto& animator = *root.GetComponent<engine::Animator>();
    EXPECT_EQ(animator.CurrentState(), "Back");
    EXPECT_EQ(Probe(root).playNextCalls, 1);
    // The rest of the replaced state's frame is dropped, its later event included.
    EXPECT_TRUE(Probe(root).pingFrames.empty());
    Ticks(11);  // Back: its first frame shows the start, then ten steps
    EXPECT_NEAR(Arm(root).LocalPosition().x, -2 * StateSeconds(11), 2e-4);
}

// Idle and Run follow the level of Running, Crash interrupts from any state, and Hit and Fall lead
// back to Idle by time alone. Fall needs Trip and Slippery together.
const std::string TRANSITIONS = Controller("Idle",
                                           PlainState("Idle", 1.0, true) + "," + PlainState("Run", 1.0, true) + "," +
                                               PlainState("Hit", 0.5, false) + "," + PlainState("Fall", 1.0, false),
                                           R"({ "from": "Idle", "to": "Run", "bool": "Running" },
       { "from": "Run", "to": "Idle", "bool": "Running", "value": false },
       { "from": "*", "to": "Hit", "trigger": "Crash" },
       { "from": "Hit", "to": "Idle", "exitTime": 1 },
       { "from": "Run", "to": "Fall", "trigger": "Trip", "bool": "Slippery" },
       { "from": "Fall", "to": "Idle", "exitTime": 0.5 })");

TEST_F(AnimatorTest, TriggerIsConsumedByTheTransitionThatUsesIt) {
    engine::GameObject& root = Spawn(TRANSITIONS);
    auto& animator = *root.GetComponent<engine::Animator>();
    Ticks(3);
    animator.SetTrigger("Crash");
    Ticks(1);
    // A trigger set between frames is acted on in the very next frame, and the transition that
    // uses it clears it.
    EXPECT_EQ(animator.CurrentState(), "Hit");
    EXPECT_FALSE(animator.IsTriggerSet("Crash"));
    // Set again while in Hit: the any-state transition skips its own target, so the trigger
    // waits, and is used once Hit has gone back to Idle.
    animator.SetTrigger("Crash");
    // Hit was entered at its start in the frame above, so 29 more frames bring it to 0.483 s, one
    // step short of its end.
    Ticks(29);
    EXPECT_EQ(animator.CurrentState(), "Hit");
    EXPECT_TRUE(animator.IsTriggerSet("Crash"));
    Ticks(1);  // 30 steps make Hit's 0.5 s: back to Idle
    EXPECT_EQ(animator.CurrentState(), "Idle");
    // The waiting trigger is not used in the frame that returns to Idle; it takes the next one. A
    // layer makes one transition a frame here.
    Ticks(1);
    EXPECT_EQ(animator.CurrentState(), "Hit");
    EXPECT_FALSE(animator.IsTriggerSet("Crash"));
    Ticks(31);
    EXPECT_EQ(animator.CurrentState(), "Idle");
    Ticks(60);
    EXPECT_EQ(animator.CurrentState(), "Idle");  // consumed: nothing fires it again

    // Set and withdrawn between two frames, so no transition gets to see it.
    animator.SetTrigger("Crash");
    animator.ResetTrigger("Crash");
    Ticks(2);
    EXPECT_EQ(animator.CurrentState(), "Idle");
}

TEST_F(AnimatorTest, BoolIsALevel) {
    engine::GameObject& root = Spawn(TRANSITIONS);
    auto& animator = *root.GetComponent<engine::Animator>();
    Ticks(2);
    animator.SetBool("Running", true);
    EXPECT_TRUE(animator.GetBool("Running"));
    Ticks(1);
    EXPECT_EQ(animator.CurrentState(), "Run");
    // Two full loops of Run: the bool still holds, and only its turning false would lead back to
    // Idle.
    Ticks(120);
    EXPECT_EQ(animator.CurrentState(), "Run");
    EXPECT_TRUE(animator.GetBool("Running"));  // not consumed
    // Both conditions of one transition must hold.
    animator.SetTrigger("Trip");
    // Trip is set but Slippery is not. The transition does not happen and the trigger is not used
    // up, which is why setting Slippery alone completes it below.
    Ticks(3);
    EXPECT_EQ(animator.CurrentState(), "Run");
    animator.SetBool("Slippery", true);
    Ticks(1);
    EXPECT_EQ(animator.CurrentState(), "Fall");
    // Cleared while Fall plays. If Running were still true, Idle would go straight on to Run once
    // Fall ended.
    animator.SetBool("Running", false);
    Ticks(31);  // Fall leaves at half its 1 s length
    EXPECT_EQ(animator.CurrentState(), "Idle");
    Ticks(5);
    EXPECT_EQ(animator.CurrentState(), "Idle");
}

TEST_F(AnimatorTest, AnyStateTransitionLeavesEveryState) {
    struct Case {
        const char* source;
        bool running;  // what keeps the source state where it is
    };
    // Hit is left out because the any-state transition does not enter the state it is already in.
    for (const Case& c : {Case{"Idle", false}, Case{"Run", true}, Case{"Fall", false}}) {
        const char* source = c.source;
        engine::GameObject& root = Spawn(TRANSITIONS);
        auto& animator = *root.GetComponent<engine::Animator>();
        // The bool must suit the source: with Running false, Run would fall back to Idle before
        // the trigger is set, and with it true, Idle would move on to Run.
        animator.SetBool("Running", c.running);
        animator.Play(source);
        // Two frames are too few for Fall to reach its exit at 0.5 s.
        Ticks(2);
        ASSERT_EQ(animator.CurrentState(), source);
        animator.SetTrigger("Crash");
        Ticks(1);
        EXPECT_EQ(animator.CurrentState(), "Hit") << "from " << source;
        GetWorld().Destroy(root);
        Ticks(1);
    }
}

TEST_F(AnimatorTest, ExitTimeMovesOnAtItsFrame) {
    struct Case {
        double exitTime;
        bool loop;
        int leavesAtTick;  // counted from the first frame, which shows the source state's start
    };
    // A 1 s state shows its start in its first frame, then (k - 1) / 60 s; it leaves in the
    // frame that reaches the exit time (for a loop: each time round).
    const Case cases[] = {{1.0, false, 61}, {0.5, false, 31}, {0.25, true, 16}, {1.5, true, 91}};
    for (const Case& c : cases) {
        std::string transitions = R"({ "from": "A", "to": "B", "exitTime": )" + std::to_string(c.exitTime) + " }";
        engine::GameObject& root =
            Spawn(Controller("A", PlainState("A", 1.0, c.loop) + "," + PlainState("B", 1.0, true), transitions));
        auto& animator = *root.GetComponent<engine::Animator>();
        // Stopping one frame early and then running one more pins the exit to a single frame, so
        // leaving early fails as well as leaving late.
        Ticks(c.leavesAtTick - 1);
        EXPECT_EQ(animator.CurrentState(), "A") << c.exitTime;
        Ticks(1);
        EXPECT_EQ(animator.CurrentState(), "B") << c.exitTime;
        EXPECT_NEAR(animator.StateTime(), 0.0, 1e-6);  // entered in this frame, at its start
        GetWorld().Destroy(root);
        Ticks(1);
    }
}

TEST_F(AnimatorTest, LoopingExitTimeWithAConditionWaitsForTheNextLoop) {
    // The exit points are 0.5 s, 1.5 s and so on. The condition has to hold in the frame that
    // crosses one; becoming true later in the same round is not enough.
    engine::GameObject& root = Spawn(Controller("A", PlainState("A", 1.0, true) + "," + PlainState("B", 1.0, true),
                                                R"({ "from": "A", "to": "B", "bool": "Go", "exitTime": 0.5 })"));
    auto& animator = *root.GetComponent<engine::Animator>();
    Ticks(43);  // 0.7 s: past this loop's exit point
    animator.SetBool("Go", true);
    Ticks(47);  // up to 1.48 s
    EXPECT_EQ(animator.CurrentState(), "A");
    Ticks(1);  // 1.5 s: the next loop's exit point
    EXPECT_EQ(animator.CurrentState(), "B");
}

TEST_F(AnimatorTest, PlayFromNormalizedTime) {
    struct Case {
        bool loop;
        float normalized;
        double start;  // seconds into the 2 s state
    };
    // Times are in state lengths of 2 s. A loop keeps the fraction, so 1.25 starts at 0.25 * 2 =
    // 0.5 s, while a one-shot is held at its end, so 3 starts at 2 s.
    const Case cases[] = {{false, 0.5f, 1.0}, {true, 0.5f, 1.0}, {true, 1.25f, 0.5}, {false, 3.0f, 2.0}};
    for (const Case& c : cases) {
        engine::GameObject& root = Spawn(Controller("", MoveState("Move", 2.0, c.loop, 4.0)));
        auto& animator = *root.GetComponent<engine::Animator>();
        EXPECT_EQ(animator.CurrentState(), "");  // no default state in this layer
        animator.Play("Move", 0, c.normalized);
        // The number is kept as it was passed, even when the start it leads to is wrapped or held.
        EXPECT_EQ(animator.StartNormalizedTime(), c.normalized);
        Ticks(1);
        EXPECT_NEAR(animator.StateTime(), c.start, 1e-5);
        EXPECT_NEAR(Arm(root).LocalPosition().x, 2 * c.start, 2e-4);
        Ticks(15);
        // One frame and then 15 make 16 frames, or 15 steps: 0.25 s past the start. The state
        // moves 4 units in 2 s, hence the factor 2 below.
        double t = c.start + StateSeconds(16);
        double expected = c.loop ? std::fmod(t, 2.0) : std::min(t, 2.0);
        EXPECT_NEAR(Arm(root).LocalPosition().x, 2 * expected, 2e-4) << c.normalized;
        GetWorld().Destroy(root);
        Ticks(1);
    }
}

TEST_F(AnimatorTest, DisabledAnimatorIsFrozen) {
    std::string events = R"({ "time": 0.5, "operation": "AnimProbe.Ping" })";
    engine::GameObject& root = Spawn(Controller("Move", MoveState("Move", 1.0, false, 2.0, events)));
    auto& animator = *root.GetComponent<engine::Animator>();
    Ticks(21);
    animator.SetEnabled(false);
    // Long enough to pass the event at 0.5 s if time were still running.
    Ticks(60);
    EXPECT_NEAR(Arm(root).LocalPosition().x, 2 * StateSeconds(21), 2e-4);
    EXPECT_NEAR(animator.StateTime(), StateSeconds(21), 1e-5);
    EXPECT_TRUE(Probe(root).pingFrames.empty());
    animator.SetEnabled(true);
    // Ten more steps on top of the first twenty reach 0.5 s exactly. The state goes on from where
    // it stopped, neither restarting nor catching up on the frames it missed, and the event fires
    // now.
    Ticks(10);
    EXPECT_NEAR(Arm(root).LocalPosition().x, 2 * StateSeconds(31), 2e-4);
    EXPECT_EQ(Probe(root).pingFrames.size(), 1u);
}

TEST_F(AnimatorTest, TimeScaleZeroFreezesIt) {
    engine::GameObject& root = Spawn(Controller("Move", MoveState("Move", 1.0, false, 2.0)));
    Ticks(11);
    // With no time passing, the frames still run but the pose holds, and the state later carries
    // on from the same point.
    GetEngine().GetTime().SetTimeScale(0.0f);
    Ticks(30);
    EXPECT_NEAR(Arm(root).LocalPosition().x, 2 * StateSeconds(11), 2e-4);
    GetEngine().GetTime().SetTimeScale(0.5f);
    Ticks(20);  // 20 frames at half speed: 10 frames' worth
    EXPECT_NEAR(Arm(root).LocalPosition().x, 2 * StateSeconds(21), 2e-4);
}

TEST_F(AnimatorTest, StateSpeedScalesTime) {
    std::string state = MoveState("Move", 1.0, false, 2.0);
    // The last brace closes the state itself, so the field lands on the state and not on a track
    // or event.
    state.insert(state.rfind('}'), R"(, "speed": 2)");
    engine::GameObject& root = Spawn(Controller("Move", state));
    Ticks(16);
    // 16 frames are 0.25 s of engine time and 0.5 s of state time, so x is 1.
    EXPECT_NEAR(Arm(root).LocalPosition().x, 2 * 2 * StateSeconds(16), 2e-4);
}

TEST_F(AnimatorTest, NamesWithoutControllerOrUnknownToItAreRecorded) {
    // No controller: states are only names.
    engine::GameObject& bare = GetWorld().CreateGameObject("Bare");
    auto& plain = bare.AddComponent<engine::Animator>();
    // Reading a layer nothing has been played on gives an empty name.
    EXPECT_EQ(plain.CurrentState(1), "");
    plain.Play("Runlegs", 0);
    // Layer 1 comes into being by being played on, and it keeps its name and start time apart from
    // layer 0.
    plain.Play("RunArms", 1, 0.3f);
    Ticks(5);
    EXPECT_EQ(plain.CurrentState(0), "Runlegs");
    EXPECT_EQ(plain.CurrentState(1), "RunArms");
    EXPECT_EQ(plain.StartNormalizedTime(1), 0.3f);
    // Layers out of range are refused, not allocated.
    plain.Play("Nope", -1);
    plain.Play("Nope", 1 << 30);
    EXPECT_EQ(plain.CurrentState(-1), "");

    // A controller without that state: the name is kept, nothing moves.
    engine::GameObject& root =
        Spawn(Controller("Move", MoveState("Move", 1.0, false, 2.0)), "Animator", R"(, "defaultState": "Missing")");
    // The component's own defaultState takes precedence over the controller's, even though the
    // controller has no such state.
    auto& animator = *root.GetComponent<engine::Animator>();
    EXPECT_EQ(animator.CurrentState(), "Missing");
    Ticks(10);
    EXPECT_EQ(animator.CurrentState(), "Missing");
    EXPECT_TRUE(enginetest::Near(Arm(root).LocalPosition(), {0, 5, 7}));
    // A recorded unknown name does not block the animator: playing a known state starts it from
    // its beginning.
    animator.Play("Move");
    Ticks(11);
    EXPECT_NEAR(Arm(root).LocalPosition().x, 2 * StateSeconds(11), 2e-4);
}

TEST_F(AnimatorTest, LayersPlayTogether) {
    // Each layer animates a different object, so the results show that both advance in the same
    // frames without depending on how layers would share a target.
    const std::string controller = R"({ "layers": [
        { "name": "Legs", "defaultState": "Walk", "states": [)" +
                                   MoveState("Walk", 1.0, true, 1.0) + R"(] },
        { "name": "Arms", "defaultState": "Wave", "states": [
          { "name": "Wave", "length": 1, "loop": true, "tracks": [ { "path": "Body/Hat", "property": "localPosition",
            "y": { "keys": [[0, 0, 3, 3], [1, 3, 3, 3]] } } ] } ] } ] })";
    engine::GameObject& root = Spawn(controller);
    auto& animator = *root.GetComponent<engine::Animator>();
    EXPECT_EQ(animator.CurrentState(1), "Wave");
    Ticks(21);
    EXPECT_EQ(animator.CurrentState(0), "Walk");
    // After 20 steps both states are a third of a second in: the arm at 1 unit a second is at
    // 0.333, the hat at 3 units a second is at 1.
    EXPECT_NEAR(Arm(root).LocalPosition().x, StateSeconds(21), 2e-4);
    EXPECT_NEAR(root.GetTransform().Find("Body/Hat")->LocalPosition().y, 3 * StateSeconds(21), 2e-4);
}

}  // namespace
