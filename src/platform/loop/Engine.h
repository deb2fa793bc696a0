#pragma once
// Engine: owns the services of one run and advances it one frame per Tick.
//
// Frame order (Tick): input → physics step with trigger callbacks → Start → the UI takes the
// pointer (clicks; the frame's Controls) → Update → routines → LateUpdate → destructions →
// pending scene loads come alive → render.
// Tick never blocks or loops, so a browser's animation callback can drive it.
//
// One engine is current at a time (the last one constructed and not yet destroyed); code
// with no object at hand (managers' Instance, the global generator) reaches it through
// Engine::Current().
#include <filesystem>
#include <functional>
#include <memory>

#include "platform/audio/AudioOutput.h"
#include "platform/content/ResourceStore.h"
#include "platform/input/Controls.h"
#include "platform/input/Input.h"
#include "platform/loop/RoutineScheduler.h"
#include "platform/loop/Time.h"
#include "platform/object/World.h"
#include "platform/random/Random.h"
#include "platform/scene/SceneManager.h"

namespace engine {

class AudioSystem;
class KeyValueStore;
class PhysicsWorld;

struct EngineOptions {
    std::filesystem::path contentDir = "content";
    std::filesystem::path dataDir;  // empty: the store is opened in the default data directory
    bool headless = true;
    // Silent for sim, track and tests unless they ask; play opens the device.
    AudioOutput audio = AudioOutput::Silent;
    // The run's stored values are nobody's progress (a level built to be printed): the store
    // lives in memory and no data folder is read or written.
    bool storeInMemory = false;
};

class Engine {
public:
    explicit Engine(EngineOptions options);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();
    static bool HasCurrent();

    World& GetWorld() { return *m_world; }
    Time& GetTime() { return m_time; }
    RoutineScheduler& GetRoutines() { return *m_routines; }
    ResourceStore& GetResources() { return m_resources; }
    SceneManager& GetScenes() { return *m_scenes; }
    // The raw pointer, for whatever feeds it (a window, the autopilot, a script of taps).
    Input& GetInput() { return m_input; }
    // What this frame's pointer means, once the UI has taken its share: what game code reads.
    const Controls& GetControls() const { return m_controls; }
    Random& GetRandom() { return m_random; }
    // The key-value store, opened on first use in the data directory.
    KeyValueStore& GetStore();
    PhysicsWorld& GetPhysics() { return *m_physics; }
    AudioSystem& GetAudio() { return *m_audio; }
    const EngineOptions& GetOptions() const { return m_options; }

    // Frame stages that other services plug in; each may be empty. The input stage runs
    // before the frame's input is read (a window polls its events, a script queues taps).
    void SetInputStage(std::function<void()> stage) { m_inputStage = std::move(stage); }
    void SetRender(std::function<void()> render) { m_render = std::move(render); }

    // One frame. `realDelta` is the wall-clock time since the last frame; headless runs
    // ignore it and advance by the fixed step.
    void Tick(float realDelta = 0.0f);
    void TickFrames(int frames) {
        for (int i = 0; i < frames; ++i) Tick();
    }

    // Ends the run the way a player's quit does: OnApplicationQuit reaches every component
    // while all objects still exist, then the engine counts as quitting. Called at most once
    // (later calls do nothing); the destructor calls it if nobody did.
    void Quit();
    // Set while the run is ending, so that managers are not created during teardown.
    bool IsQuitting() const { return m_quitting; }
    // A number unique to this engine among all engines of the process.
    uint64_t Epoch() const { return m_epoch; }

private:
    EngineOptions m_options;
    uint64_t m_epoch;
    Time m_time;
    Input m_input;
    Controls m_controls;
    Random m_random;
    ResourceStore m_resources;
    std::unique_ptr<KeyValueStore> m_store;
    std::unique_ptr<RoutineScheduler> m_routines;
    std::unique_ptr<World> m_world;
    std::unique_ptr<SceneManager> m_scenes;
    std::unique_ptr<PhysicsWorld> m_physics;
    std::unique_ptr<AudioSystem> m_audio;
    std::function<void()> m_inputStage;
    std::function<void()> m_render;
    bool m_quitting = false;
};

// The current engine's global generator.
inline Random& Rng() {
    return Engine::Current().GetRandom();
}

}  // namespace engine
