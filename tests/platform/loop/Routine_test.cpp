/*
 * Checks how coroutines started on a component are scheduled: the frame in which each step runs,
 * when a wait ends, and what cancels a routine. A host component supplies the coroutines, which
 * record frame numbers or log lines as they advance, and the tests compare those records with
 * exact expectations. DuringNextFrame passes a function to a second component whose Update runs it
 * inside a frame; calling StartRoutine straight from a test body happens between frames and gives
 * different resume frames. The log is one static list for the whole process, so the fixture
 * empties it before and after a test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/object/EngineTestSupport.h"

namespace {

using engine::Component;
using engine::GameObject;
using engine::NextFrame;
using engine::Routine;
using enginetest::Log;
using ::testing::ElementsAre;

// Counts on the frame clock, so that a test states which frame each step ran in.
class Host : public Component {
public:
    std::vector<int> stepFrames;
    std::optional<int> doneFrame;
    bool alive = true;  // read by the guard below while the routine is torn down

    // This body runs before the base class is destroyed. If the routines were ended only from the
    // base destructor, the guard would already read false and log its other text.
    ~Host() override { alive = false; }

    // Between ticks this still gives the last frame's number: after TickFrames(4) it is 4 until
    // the next Tick.
    int Now() const { return GetWorld().GetEngine().GetTime().FrameCount(); }

    // Has no end of its own, so stepFrames shows exactly when something else ended it. Like the
    // other member coroutines here it holds the bare `this` pointer and must not be resumed once
    // the host is gone.
    Routine EveryFrame() {
        for (;;) {
            stepFrames.push_back(Now());
            co_await NextFrame{};
        }
    }
    // doneFrame stays empty until the wait is over, which lets a test tell a pending wait from a
    // finished one.
    Routine ScaledWait(float seconds) {
        co_await engine::WaitSeconds{seconds};
        doneFrame = Now();
    }
    Routine RealWait(float seconds) {
        co_await engine::WaitRealSeconds{seconds};
        doneFrame = Now();
    }
    Routine StopsItself() {
        stepFrames.push_back(Now());
        co_await NextFrame{};
        stepFrames.push_back(Now());
        // Cancels the routine that is executing this very line, so the coroutine frame has to stay
        // valid until the next co_await, where it is left for good.
        StopAllRoutines();
        co_await NextFrame{};
        stepFrames.push_back(Now());  // never
    }
    Routine Outer() {
        Log().push_back("outer.before");
        // Inner runs up to its first co_await within this call, so its line lands between the two
        // outer ones. Outer does not wait for Inner to finish.
        StartRoutine(Inner());
        Log().push_back("outer.after");
        co_await NextFrame{};
        Log().push_back("outer." + std::to_string(Now()));
    }
    Routine Inner() {
        Log().push_back("inner.first");
        co_await NextFrame{};
        Log().push_back("inner." + std::to_string(Now()));
    }
    Routine Throws() {
        // Suspending first makes the exception surface when the engine resumes the routine, not
        // inside StartRoutine.
        co_await NextFrame{};
        throw std::runtime_error("routine failure");
    }
    // The lambda copies the pointer, so each check reads the caller's variable afresh; that
    // variable has to outlive the wait.
    Routine Until(const bool* flag) {
        co_await engine::WaitUntil{[flag] { return *flag; }};
        doneFrame = Now();
    }

    // Reads its host when the coroutine frame is destroyed; the host must still be whole.
    struct Guard {
        Host* host;
        ~Guard() { Log().push_back(host->alive ? "guard:host alive" : "guard:host already torn down"); }
    };
    Routine Guarded() {
        // The loop has no exit, so this local is destroyed only together with the coroutine frame.
        // Its log line marks the moment the routine is ended.
        Guard guard{this};
        for (;;) {
            stepFrames.push_back(Now());
            co_await NextFrame{};
        }
    }
};

// Runs a function in the update phase of the next frame: routines started inside a frame
// are what game code does; started between frames they belong to the next frame.
struct Starter : Component {
    std::function<void()> pending;
    void Update() override {
        // Taking the function out makes it run once, and an empty one fails the condition. A
        // moved-from std::function has an unspecified state, hence the explicit nullptr; setting
        // it before run() keeps a new `pending` assigned by the function itself.
        if (auto run = std::move(pending)) {
            pending = nullptr;
            run();
        }
    }
};

class RoutineTest : public enginetest::EngineFixture {
protected:
    void SetUp() override {
        Log().clear();
        MakeEngine();
        m_object = &GetWorld().CreateGameObject("Host");
        m_host = &m_object->AddComponent<Host>();
        m_starter = &GetWorld().CreateGameObject("Starter").AddComponent<Starter>();
    }
    // Ticks one frame, running `start` during its update phase; returns that frame.
    int DuringNextFrame(std::function<void()> start) {
        m_starter->pending = std::move(start);
        GetEngine().Tick();
        EXPECT_FALSE(m_starter->pending) << "the starter did not run";
        return Frame();
    }
    // The engine goes first because ending it destroys coroutine frames that still run, and their
    // guards write to the log. If the test has already reset the engine, this reset does nothing.
    void TearDown() override {
        m_engine.reset();
        Log().clear();
    }
    GameObject* m_object = nullptr;
    Host* m_host = nullptr;
    Starter* m_starter = nullptr;
};

TEST_F(RoutineTest, FirstStepRunsInsideStartAndThenOncePerFrame) {
    GetEngine().TickFrames(3);
    engine::RoutineHandle h;
    int frame = DuringNextFrame([&] {
        h = m_host->StartRoutine(m_host->EveryFrame());
        EXPECT_THAT(m_host->stepFrames, ElementsAre(4));
    });
    ASSERT_EQ(frame, 4);
    EXPECT_TRUE(GetEngine().GetRoutines().IsRunning(h));
    EXPECT_THAT(m_host->stepFrames, ElementsAre(4));  // not again in the routine phase of frame 4
    GetEngine().TickFrames(3);
    EXPECT_THAT(m_host->stepFrames, ElementsAre(4, 5, 6, 7));
}

TEST_F(RoutineTest, RoutineStartedBetweenFramesBelongsToTheNextFrame) {
    GetEngine().TickFrames(4);
    m_host->StartRoutine(m_host->EveryFrame());
    EXPECT_THAT(m_host->stepFrames, ElementsAre(4));  // at once, as frame 5's work
    // Frame 5 adds no step, since the one taken at the start stands for it although it was
    // recorded as 4. Only 6 and 7 follow from these three ticks.
    GetEngine().TickFrames(3);
    EXPECT_THAT(m_host->stepFrames, ElementsAre(4, 6, 7));
}

// One wait and the frames it should take. The numbers work out at 60 ticks to a second: a scaled
// wait needs seconds * 60 / timeScale frames, so 1 second at half speed takes 120, while a real
// wait leaves timeScale out.
struct WaitCase {
    const char* name;
    bool real;
    float seconds;
    float timeScale;
    int expectedFrames;  // after the start; -1: never within the test's 1000 frames
};

class RoutineWaitTest : public RoutineTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(RoutineWaitTest, WaitsResumeOnTheRightFrame) {
    const WaitCase& c = GetParam();
    GetEngine().TickFrames(7);  // a clock that is not at zero
    GetEngine().GetTime().SetTimeScale(c.timeScale);
    int startFrame = DuringNextFrame(
        [&] { m_host->StartRoutine(c.real ? m_host->RealWait(c.seconds) : m_host->ScaledWait(c.seconds)); });
    for (int i = 0; i < 1000 && !m_host->doneFrame; ++i) GetEngine().Tick();
    if (c.expectedFrames < 0) {
        // The message dereferences an optional that is normally empty. The streamed operands are
        // evaluated only when the expectation fails, and then doneFrame holds a value.
        EXPECT_FALSE(m_host->doneFrame) << "resumed after " << (*m_host->doneFrame - startFrame) << " frames";
        EXPECT_EQ(GetEngine().GetRoutines().Count(), 1u);
    } else {
        ASSERT_TRUE(m_host->doneFrame);
        EXPECT_EQ(*m_host->doneFrame - startFrame, c.expectedFrames);
        EXPECT_EQ(GetEngine().GetRoutines().Count(), 0u);
    }
}

// A zero wait costs one frame, just like a wait of one frame's length, because no wait resumes in
// the frame that began it. The name becomes part of the test's name, so it must be unique and use
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, RoutineWaitTest,
    ::testing::Values(WaitCase{"TwoSeconds", false, 2.0f, 1.0f, 120}, WaitCase{"HalfSpeed", false, 1.0f, 0.5f, 120},
                      WaitCase{"DoubleSpeed", false, 1.0f, 2.0f, 30},
                      WaitCase{"OneFrame", false, 1.0f / 60.0f, 1.0f, 1}, WaitCase{"Zero", false, 0.0f, 1.0f, 1},
                      WaitCase{"Paused", false, 0.1f, 0.0f, -1}, WaitCase{"RealTwoSeconds", true, 2.0f, 1.0f, 120},
                      WaitCase{"RealWhilePaused", true, 2.0f, 0.0f, 120},
                      WaitCase{"RealAtDoubleSpeed", true, 0.5f, 2.0f, 30}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoutineTest, ScaledWaitCarriesOnWhenThePauseEnds) {
    int start = DuringNextFrame([&] { m_host->StartRoutine(m_host->ScaledWait(1.0f)); });
    GetEngine().TickFrames(30);  // half the wait
    GetEngine().GetTime().SetTimeScale(0.0f);
    GetEngine().TickFrames(500);
    EXPECT_FALSE(m_host->doneFrame);
    GetEngine().GetTime().SetTimeScale(1.0f);
    // The wait is 60 frames long and 30 were used before the pause, so 29 more must not be enough.
    GetEngine().TickFrames(29);
    EXPECT_FALSE(m_host->doneFrame);
    GetEngine().Tick();
    ASSERT_TRUE(m_host->doneFrame);
    EXPECT_EQ(*m_host->doneFrame, start + 560);
}

TEST_F(RoutineTest, WaitUntilResumesInTheFrameAfterThePredicateHolds) {
    bool flag = false;
    DuringNextFrame([&] { m_host->StartRoutine(m_host->Until(&flag)); });
    GetEngine().TickFrames(5);
    EXPECT_FALSE(m_host->doneFrame);
    flag = true;
    // The wait began in frame 1 and found the flag false for five ticks; this tick is frame 7 and
    // must already see the change.
    GetEngine().Tick();
    EXPECT_EQ(m_host->doneFrame, Frame());
}

TEST_F(RoutineTest, StoppingCancelsOneOrAll) {
    engine::RoutineHandle a, b;
    DuringNextFrame([&] {
        a = m_host->StartRoutine(m_host->EveryFrame());
        b = m_host->StartRoutine(m_host->ScaledWait(100.0f));
    });
    EXPECT_EQ(GetEngine().GetRoutines().Count(), 2u);
    GetEngine().TickFrames(2);
    m_host->StopRoutine(a);
    EXPECT_FALSE(GetEngine().GetRoutines().IsRunning(a));
    EXPECT_TRUE(GetEngine().GetRoutines().IsRunning(b));
    GetEngine().TickFrames(3);
    EXPECT_THAT(m_host->stepFrames, ElementsAre(1, 2, 3));

    m_host->StartRoutine(m_host->EveryFrame());
    m_host->StopAllRoutines();
    EXPECT_EQ(GetEngine().GetRoutines().Count(), 0u);
    EXPECT_FALSE(GetEngine().GetRoutines().IsRunning(b));
    // Taken after the stop, because the new routine recorded a step as it started: 1, 2, 3 and now
    // 6.
    size_t steps = m_host->stepFrames.size();
    GetEngine().TickFrames(3);
    EXPECT_EQ(m_host->stepFrames.size(), steps);
}

TEST_F(RoutineTest, ARoutineThatStopsItselfNeverResumes) {
    DuringNextFrame([&] { m_host->StartRoutine(m_host->StopsItself()); });
    GetEngine().TickFrames(5);
    EXPECT_THAT(m_host->stepFrames, ElementsAre(1, 2));
    EXPECT_EQ(GetEngine().GetRoutines().Count(), 0u);
}

TEST_F(RoutineTest, ARoutineStartedInsideARoutineRunsItsFirstStepAtOnce) {
    DuringNextFrame([&] {
        m_host->StartRoutine(m_host->Outer());
        EXPECT_THAT(Log(), ElementsAre("outer.before", "inner.first", "outer.after"));
    });
    GetEngine().TickFrames(3);
    // Both resume in frame 2, the outer one first, although the inner one reached its co_await
    // earlier.
    EXPECT_THAT(Log(), ElementsAre("outer.before", "inner.first", "outer.after", "outer.2", "inner.2"));
    EXPECT_EQ(GetEngine().GetRoutines().Count(), 0u);
}

TEST_F(RoutineTest, AFailingRoutineIsEndedAndOthersCarryOn) {
    DuringNextFrame([&] {
        // Started ahead of the other, so a failure that cut short the pass over the routines could
        // cost the next one its step in frame 2.
        m_host->StartRoutine(m_host->Throws());
        m_host->StartRoutine(m_host->EveryFrame());
    });
    GetEngine().TickFrames(3);
    EXPECT_EQ(GetEngine().GetRoutines().Count(), 1u);
    EXPECT_THAT(m_host->stepFrames, ElementsAre(1, 2, 3, 4));
}

TEST_F(RoutineTest, DeactivatingTheObjectOrAnAncestorEndsItsRoutines) {
    for (bool viaParent : {false, true}) {
        SCOPED_TRACE(viaParent ? "parent deactivated" : "own object deactivated");
        GameObject& parent = GetWorld().CreateGameObject("Parent");
        GameObject& child = GetWorld().CreateGameObject("Child", &parent.GetTransform());
        Host& host = child.AddComponent<Host>();
        int start = DuringNextFrame([&] {
            host.StartRoutine(host.EveryFrame());
            // Would be over after 6 frames, so the ten ticks after reactivation would reveal a
            // wait that was merely paused.
            host.StartRoutine(host.ScaledWait(0.1f));
        });
        GetEngine().Tick();
        (viaParent ? parent : child).SetActive(false);
        // Read before any tick: the routines end within SetActive itself.
        EXPECT_EQ(GetEngine().GetRoutines().Count(), 0u);
        GetEngine().TickFrames(3);
        (viaParent ? parent : child).SetActive(true);
        GetEngine().TickFrames(10);
        EXPECT_THAT(host.stepFrames, ElementsAre(start, start + 1));
        EXPECT_FALSE(host.doneFrame);
        GetWorld().Destroy(parent);
        GetEngine().Tick();
    }
}

TEST_F(RoutineTest, ARoutineStartedOnAnInactiveObjectNeverRuns) {
    for (bool viaParent : {false, true}) {
        SCOPED_TRACE(viaParent ? "parent inactive" : "own object inactive");
        GameObject& parent = GetWorld().CreateGameObject("Parent");
        GameObject& child = GetWorld().CreateGameObject("Child", &parent.GetTransform());
        Host& host = child.AddComponent<Host>();
        (viaParent ? parent : child).SetActive(false);
        engine::RoutineHandle handle;
        // Calling EveryFrame only creates the coroutine; its body waits for StartRoutine, so a
        // refused start leaves stepFrames empty.
        DuringNextFrame([&] { handle = host.StartRoutine(host.EveryFrame()); });
        EXPECT_FALSE(GetEngine().GetRoutines().IsRunning(handle));
        EXPECT_EQ(GetEngine().GetRoutines().Count(), 0u);
        (viaParent ? parent : child).SetActive(true);
        GetEngine().TickFrames(3);
        EXPECT_TRUE(host.stepFrames.empty()) << "not its first step, and not once shown again";
        GetWorld().Destroy(parent);
        GetEngine().Tick();
    }
}

TEST_F(RoutineTest, DisablingOnlyTheComponentKeepsItsRoutines) {
    int start = DuringNextFrame([&] { m_host->StartRoutine(m_host->EveryFrame()); });
    // The object stays active, and that is what routines depend on, not the component's enabled
    // flag.
    m_host->SetEnabled(false);
    GetEngine().TickFrames(2);
    EXPECT_THAT(m_host->stepFrames, ElementsAre(start, start + 1, start + 2));
}

struct DestroyCase {
    const char* name;
    bool wholeObject;
};

class RoutineDestroyTest : public RoutineTest, public ::testing::WithParamInterface<DestroyCase> {};

TEST_P(RoutineDestroyTest, DestroyingTheComponentEndsItsRoutines) {
    GameObject& other = GetWorld().CreateGameObject("Other");
    Host& survivor = other.AddComponent<Host>();
    DuringNextFrame([&] {
        survivor.StartRoutine(survivor.EveryFrame());
        m_host->StartRoutine(m_host->Guarded());
        m_host->StartRoutine(m_host->ScaledWait(0.5f));
    });
    engine::Ref<Host> ref(m_host);
    GetEngine().TickFrames(2);
    if (GetParam().wholeObject)
        GetWorld().Destroy(*m_object);
    else
        GetWorld().Destroy(*m_host);
    GetEngine().Tick();  // the routine phase still runs them; the end of the frame ends them
    EXPECT_FALSE(ref);
    EXPECT_THAT(Log(), ElementsAre("guard:host alive"));
    EXPECT_EQ(GetEngine().GetRoutines().Count(), 1u);
    GetEngine().TickFrames(60);  // past the wait of the destroyed host
    EXPECT_EQ(GetEngine().GetRoutines().Count(), 1u);
    // One step at the start in frame 1, then one in each of the 2 + 1 + 60 ticks.
    EXPECT_EQ(survivor.stepFrames.size(), 64u);
}

INSTANTIATE_TEST_SUITE_P(Cases, RoutineDestroyTest,
                         ::testing::Values(DestroyCase{"Object", true}, DestroyCase{"Component", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoutineTest, EndingTheEngineEndsRunningRoutines) {
    m_host->StartRoutine(m_host->Guarded());
    GetEngine().TickFrames(2);
    // Done in the test body so that the log can be read before TearDown clears it.
    m_engine.reset();
    EXPECT_THAT(Log(), ElementsAre("guard:host alive"));
}

}  // namespace
