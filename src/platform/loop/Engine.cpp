#include "platform/loop/Engine.h"

#include <atomic>
#include <stdexcept>

#include "platform/store/KeyValueStore.h"

namespace engine {

namespace {
Engine* g_current = nullptr;
std::atomic<uint64_t> g_nextEpoch{1};
}  // namespace

Engine::Engine(EngineOptions options)
    : m_options(std::move(options)), m_epoch(g_nextEpoch++), m_resources(m_options.contentDir) {
    m_routines = std::make_unique<RoutineScheduler>(m_time);
    m_world = std::make_unique<World>(this);
    m_scenes = std::make_unique<SceneManager>(*m_world, m_resources);
    if (!m_options.headless) m_time.UseRealClock();
    m_previous = g_current;
    g_current = this;
}

Engine::~Engine() {
    m_quitting = true;
    m_world->DestroyAll();
    m_world.reset();
    m_routines.reset();
    if (g_current == this) g_current = m_previous;
}

Engine& Engine::Current() {
    if (!g_current) throw std::logic_error("no engine is running");
    return *g_current;
}

bool Engine::HasCurrent() { return g_current != nullptr; }

KeyValueStore& Engine::Store() {
    if (!m_store) m_store = std::make_unique<KeyValueStore>(ResolveDataDirectory(m_options.dataDir) / "store.sqlite");
    return *m_store;
}

void Engine::Tick(float realDelta) {
    m_time.BeginFrame(realDelta);
    m_input.BeginFrame();
    if (m_physicsStep) m_physicsStep(m_time.DeltaTime());
    m_world->RunStarts();
    m_world->RunUpdates();
    m_routines->Step();
    m_world->RunLateUpdates();
    m_world->ProcessDestructions();
    m_scenes->ProcessPendingLoads();
    if (m_render) m_render();
    m_time.EndFrame();
}

}  // namespace engine
