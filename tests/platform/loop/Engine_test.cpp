/*
 * Drives whole engines frame by frame and checks phase order, input state, clocks, the key-value
 * store and which engine is current. The phase test relies on FrameProbe, which appends each hook
 * to the shared Log() so that one frame can be compared as a single sequence. Most tests build
 * their engine through the fixture; those about the store and the current engine construct their
 * own, to control when each one ends.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/content/ComponentRegistry.h"
#include "platform/object/EngineTestSupport.h"
#include "platform/store/KeyValueStore.h"

namespace {

using engine::Component;
using engine::GameObject;
using enginetest::Log;
using ::testing::ElementsAre;

// Logs each hook with the frame it ran in; the one in the scene file logs its Awake.
class FrameProbe : public Component {
public:
    std::string m_label = "probe";
    static void Reflect(engine::Reflector<FrameProbe>& r) { r.Field("m_label", &FrameProbe::m_label); }

    void Awake() override { Note("Awake"); }
    void Start() override { Note("Start"); }
    // Runs inside Update, after the hook has been logged, so a test can act on the world in the
    // middle of that phase.
    std::function<void(FrameProbe&)> onUpdate;
    void Update() override {
        Note("Update");
        if (onUpdate) onUpdate(*this);
    }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDestroy() override { Note("OnDestroy"); }

    // Suspends before its first Note, so running it up to that point logs nothing; after that each
    // resumption adds one entry. The loop has no exit, so it never finishes by itself.
    engine::Routine Steps() {
        for (;;) {
            co_await engine::NextFrame{};
            Note("routine");
        }
    }

private:
    void Note(const char* what) { Log().push_back(m_label + "." + what); }
};

// Added from code only and never named in a scene file, so it needs neither a registered name nor
// a Reflect.
struct DestroyLogger : Component {
    void OnDestroy() override { Log().push_back("destroyed"); }
};

// SetUp builds no engine, which lets a test write its content files before calling MakeEngine, or
// construct engines itself. In the latter case the reset in TearDown acts on an empty pointer and
// does nothing.
class EngineTest : public enginetest::EngineFixture {
protected:
    void SetUp() override {
        Log().clear();
        engine::ComponentRegistry::Global().Register<FrameProbe>("EngineTestFrameProbe");
    }
    void TearDown() override {
        m_engine.reset();
        Log().clear();
    }
};

TEST_F(EngineTest, TickRunsThePhasesInFrameOrder) {
    WriteContent("scenes/Level.json", R"({ "objects": [ { "name": "Loaded", "components": [
        { "type": "EngineTestFrameProbe", "m_label": "scene" } ] } ] })");
    engine::Engine& e = MakeEngine();
    // The input stage is where a window polls and a script queues: before the frame reads input.
    e.SetInputStage([&] {
        Log().push_back("input");
        // The counter already reads 2 during the second Tick's input stage, so it advances before
        // this stage runs. The tap queued here is seen by Update in the same frame.
        if (e.GetTime().FrameCount() == 2) e.GetInput().QueueTap({10, 20});
    });
    e.SetRender([] { Log().push_back("render"); });
    // The callbacks capture this flag and other locals by reference, while the engine lives on
    // until TearDown, so no frame may run once the test body has returned.
    bool pressSeenByUpdate = false;

    GameObject& doomed = GetWorld().CreateGameObject("Doomed");
    doomed.AddComponent<DestroyLogger>();
    FrameProbe& driver = GetWorld().CreateGameObject("Driver").AddComponent<FrameProbe>();
    driver.m_label = "driver";
    // Frame 1 starts a routine and makes a component; frame 2 asks for a destruction and a
    // scene, so that every phase has something to show in frame 2.
    driver.onUpdate = [&](FrameProbe& self) {
        pressSeenByUpdate = e.GetInput().GetPointerDown();
        if (e.GetTime().FrameCount() == 1) {
            self.StartRoutine(self.Steps());
            GetWorld().CreateGameObject("Late").AddComponent<FrameProbe>().m_label = "late";
        } else if (e.GetTime().FrameCount() == 2) {
            // Both requests are made in Update but take effect later: "destroyed" and
            // "scene.Awake" appear in the log only after the LateUpdate calls, and before render.
            GetWorld().Destroy(doomed);
            EXPECT_TRUE(e.GetScenes().LoadScene("Level"));
        }
    };
    e.Tick();
    EXPECT_FALSE(pressSeenByUpdate);
    // Drops what setup and frame 1 logged, so the next comparison covers frame 2 alone.
    Log().clear();

    e.Tick();
    EXPECT_TRUE(pressSeenByUpdate);
    EXPECT_EQ(e.GetInput().PointerPosition(), glm::vec2(10, 20));
    // The component made during frame 1's Update gets its Start only now, ahead of all updates.
    // The routine resumes between Update and LateUpdate, and destruction precedes the scene load.
    EXPECT_THAT(Log(), ElementsAre("input", "late.Start", "driver.Update", "late.Update", "driver.routine",
                                   "driver.LateUpdate", "late.LateUpdate", "destroyed", "scene.Awake", "render"));
    Log().clear();
    e.Tick();
    EXPECT_FALSE(pressSeenByUpdate);  // a press counts in one frame only
    // The loaded probe woke at the end of frame 2 and starts in frame 3. The driver and "late"
    // still run, so loading this scene did not remove objects created from code.
    EXPECT_THAT(Log(),
                ElementsAre("input", "scene.Start", "driver.Update", "late.Update", "scene.Update", "driver.routine",
                            "driver.LateUpdate", "late.LateUpdate", "scene.LateUpdate", "render"));
}

TEST_F(EngineTest, InputTurnsQueuedEventsIntoThisFramesState) {
    engine::Engine& e = MakeEngine();
    engine::Input& in = e.GetInput();
    struct Step {
        std::function<void()> queue;
        bool down, up, held;
    };
    // Down and up hold for the frame of the event only, while held is the state left after the
    // frame's events. An empty frame after the press thus gives false, false, true, and a tap
    // gives down and up together with held already false.
    std::vector<Step> steps = {
        {[&] { in.QueuePress({1, 1}); }, true, false, true}, {[] {}, false, false, true},
        {[&] { in.QueueMove({5, 5}); }, false, false, true}, {[&] { in.QueueRelease({6, 6}); }, false, true, false},
        {[&] { in.QueueTap({7, 7}); }, true, true, false},   {[] {}, false, false, false},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i + 1));
        steps[i].queue();
        e.Tick();
        EXPECT_EQ(in.GetPointerDown(), steps[i].down);
        EXPECT_EQ(in.GetPointerUp(), steps[i].up);
        EXPECT_EQ(in.IsPointerHeld(), steps[i].held);
        // What the game reads says the same, and with no UI in the world no tap is a button's.
        const engine::Controls& controls = e.GetControls();
        EXPECT_EQ(controls.GetPointerDown(), steps[i].down);
        EXPECT_EQ(controls.GetPointerUp(), steps[i].up);
        EXPECT_EQ(controls.IsPointerHeld(), steps[i].held);
        EXPECT_EQ(controls.PointerPosition(), in.PointerPosition());
        EXPECT_FALSE(controls.IsButtonTap());
    }
    // The last frame queued nothing, so the position stays where the tap left it.
    EXPECT_EQ(in.PointerPosition(), glm::vec2(7, 7));
}

struct ClockCase {
    float scale;
    float expectedScale;  // what the engine keeps (negative means paused)
};

// Combines the engine fixture with the parameter interface, so each case gets a fresh engine as
// well as GetParam().
class EngineClockTest : public EngineTest, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(EngineClockTest, ScaledTimeIsUnscaledTimesTheScale) {
    engine::Engine& e = MakeEngine();
    engine::Time& time = e.GetTime();
    ASSERT_TRUE(time.UsesFixedStep());
    ASSERT_FLOAT_EQ(time.FixedStep(), 1.0f / 60.0f);
    // Some time passes before the scale changes, and the totals are then measured from that point.
    // Scaled time must therefore be summed frame by frame; multiplying the whole elapsed time by
    // the new scale would also alter these three frames.
    e.TickFrames(3);
    double scaledBefore = time.ScaledTime(), unscaledBefore = time.UnscaledTime();
    time.SetTimeScale(GetParam().scale);
    EXPECT_FLOAT_EQ(time.TimeScale(), GetParam().expectedScale);
    const int frames = 90;
    // Ninety fixed steps make 1.5 s of unscaled time, and 0.75 s of scaled time at 0.5. Had the
    // passed delta been used, the total would be 45 s.
    for (int i = 0; i < frames; ++i) e.Tick(0.5f);  // headless: the real delta is ignored
    const float step = 1.0f / 60.0f;
    // Frames are counted at a scale of 0 too: a pause stops scaled time, not the frame counter.
    EXPECT_EQ(time.FrameCount(), 3 + frames);
    EXPECT_FLOAT_EQ(time.UnscaledDeltaTime(), step);
    EXPECT_FLOAT_EQ(time.DeltaTime(), step * GetParam().expectedScale);
    // Sums of ninety steps gather rounding error, hence a tolerance here instead of the tighter
    // float comparison used for a single delta.
    EXPECT_NEAR(time.UnscaledTime() - unscaledBefore, frames * step, 1e-6);
    EXPECT_NEAR(time.ScaledTime() - scaledBefore, frames * step * GetParam().expectedScale, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Scales, EngineClockTest,
                         ::testing::Values(ClockCase{1.0f, 1.0f}, ClockCase{0.5f, 0.5f}, ClockCase{2.0f, 2.0f},
                                           ClockCase{0.0f, 0.0f}, ClockCase{-1.0f, 0.0f}));

// Uses a Time by itself, calling BeginFrame directly with the delta that would otherwise come
// through a Tick.
TEST(TimeTest, RealClockUsesTheRealDeltaClampedAgainstStalls) {
    engine::Time time;
    time.UseRealClock();
    time.SetTimeScale(0.5f);
    struct Case {
        float real, expected;
    };
    for (Case c : {Case{0.02f, 0.02f}, Case{5.0f, engine::Time::MAX_REAL_DELTA}, Case{-1.0f, 0.0f}}) {
        SCOPED_TRACE(c.real);
        time.BeginFrame(c.real);
        EXPECT_FLOAT_EQ(time.UnscaledDeltaTime(), c.expected);
        // The scale is applied to the clamped value: 0.02 gives 0.01, and a stall of 5 s gives
        // half of MAX_REAL_DELTA.
        EXPECT_FLOAT_EQ(time.DeltaTime(), c.expected * 0.5f);
    }
    // The negative delta still counts as a frame although it adds no time, so the total below has
    // two terms for three frames.
    EXPECT_EQ(time.FrameCount(), 3);
    EXPECT_NEAR(time.UnscaledTime(), 0.02 + engine::Time::MAX_REAL_DELTA, 1e-6);
}

TEST_F(EngineTest, AStoreInMemoryLeavesTheDataFolderUntouchedAndStartsEmpty) {
    // MakeEngine is not used here, so the test creates the content folder itself.
    std::filesystem::create_directories(ContentDir());
    const auto data = m_dir.Path() / "data";
    engine::EngineOptions options{ContentDir(), data, true};
    options.storeInMemory = true;
    {
        engine::Engine game(options);
        game.GetStore().SetInt("level", 3);
        EXPECT_EQ(game.GetStore().GetInt("level"), 3);
    }
    // Checked after the block has destroyed the engine, so a write made during shutdown would be
    // caught as well.
    EXPECT_FALSE(std::filesystem::exists(data));
    {
        engine::Engine again(options);
        EXPECT_FALSE(again.GetStore().HasKey("level"));
    }
    // The same run over a data folder keeps its value there.
    options.storeInMemory = false;
    {
        engine::Engine saved(options);
        saved.GetStore().SetInt("level", 3);
    }
    // Shows that the same call does create a file when the store is on disk, which gives the
    // earlier check for a missing folder its meaning.
    EXPECT_TRUE(std::filesystem::exists(data / "store.sqlite"));
}

TEST_F(EngineTest, TheLastLiveEngineIsCurrentWhateverOrderTheyEnd) {
    // Current() is shared by the whole process, so an engine left over from elsewhere would spoil
    // every check below.
    ASSERT_FALSE(engine::Engine::HasCurrent());
    std::filesystem::create_directories(ContentDir());
    engine::EngineOptions options{ContentDir(), m_dir.Path() / "data", true};
    auto first = std::make_unique<engine::Engine>(options);
    auto second = std::make_unique<engine::Engine>(options);
    EXPECT_NE(first->Epoch(), second->Epoch());
    EXPECT_EQ(&engine::Engine::Current(), second.get());
    EXPECT_EQ(&engine::Rng(), &second->GetRandom());
    // Ending the older engine must leave the newer one current, and when that one ends too,
    // Current() must throw and not fall back to the engine destroyed here.
    first.reset();  // out of order
    ASSERT_TRUE(engine::Engine::HasCurrent());
    EXPECT_EQ(&engine::Engine::Current(), second.get());
    second.reset();
    EXPECT_FALSE(engine::Engine::HasCurrent());
    EXPECT_THROW(engine::Engine::Current(), std::logic_error);

    auto third = std::make_unique<engine::Engine>(options);
    auto fourth = std::make_unique<engine::Engine>(options);
    // The usual order, newest first: the engine created before it is still alive and becomes
    // current again.
    fourth.reset();
    EXPECT_EQ(&engine::Engine::Current(), third.get());
}

}  // namespace
