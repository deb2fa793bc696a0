/*
 * Builds one run's services around a shared clock and world, steps them in a fixed order each
 * frame, and tears them down. The constructor adds the engine to a process-wide list whose last
 * entry is the current one. The store is the exception: it opens on first request.
 */
#include "platform/loop/Engine.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <vector>

#include "platform/audio/AudioSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/store/KeyValueStore.h"
#include "platform/ui/EventSystem.h"

namespace engine {

namespace {
// Live engines, newest last. A list rather than a link to the previous engine, so that
// engines ending in any order never leave a dangling current one.
std::vector<Engine*>& LiveEngines() {
    static std::vector<Engine*> engines;
    return engines;
}
// Counting starts at 1, so 0 is not handed out as an epoch.
std::atomic<uint64_t> g_nextEpoch{1};
}  // namespace

Engine::Engine(EngineOptions options)
    : m_options(std::move(options)), m_epoch(g_nextEpoch++), m_resources(m_options.contentDir) {
    m_routines = std::make_unique<RoutineScheduler>(m_time);
    m_world = std::make_unique<World>(this);
    m_scenes = std::make_unique<SceneManager>(*m_world, m_resources);
    m_physics = std::make_unique<PhysicsWorld>(*m_world);
    m_audio = std::make_unique<AudioSystem>(m_options.audio, m_time);
    if (!m_options.headless) m_time.UseRealClock();
    // Listed last: until here Current() still gives the previous engine, or throws if there is
    // none.
    LiveEngines().push_back(this);
}

void Engine::Quit() {
    if (m_quitting) return;
    m_world->SendApplicationQuit();
    // Raised after the broadcast, so quit handlers still see IsQuitting() false.
    m_quitting = true;
}

Engine::~Engine() {
    Quit();
    // Components leave the physics world as they go, so it outlives them.
    m_world->DestroyAll();
    m_world.reset();
    m_physics.reset();
    m_audio.reset();
    m_routines.reset();
    // Unlisted last, so code run by the teardown still finds an engine through Current().
    std::erase(LiveEngines(), this);
}

Engine& Engine::Current() {
    if (LiveEngines().empty()) throw std::logic_error("no engine is running");
    // With A then B built, B is current; destroying B makes A current again, while destroying A
    // first leaves B.
    return *LiveEngines().back();
}

bool Engine::HasCurrent() {
    return !LiveEngines().empty();
}

KeyValueStore& Engine::GetStore() {
    // If opening throws, m_store stays null and the next call tries again.
    if (m_store) return *m_store;
    if (m_options.storeInMemory)
        m_store = KeyValueStore::InMemory();
    else
        m_store = std::make_unique<KeyValueStore>(ResolveDataDirectory(m_options.dataDir) / "store.sqlite");
    return *m_store;
}

void Engine::Tick(float realDelta) {
    m_time.BeginFrame(realDelta);
    if (m_inputStage) m_inputStage();
    m_input.BeginFrame();
    m_physics->Step(m_time.DeltaTime());
    m_world->RunStarts();
    m_controls = TakePointer(*m_world, m_input);
    m_world->RunUpdates();
    m_routines->Step();
    m_world->RunLateUpdates();
    m_world->ProcessDestructions();
    m_scenes->ProcessPendingLoads();
    m_audio->Update(*m_world, m_time.UnscaledDeltaTime());
    if (m_render) m_render();
    m_time.EndFrame();
}

}  // namespace engine
