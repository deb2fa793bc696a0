#include "platform/scene/SceneManager.h"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "platform/content/ResourceStore.h"
#include "platform/object/World.h"

namespace engine {

bool SceneManager::IsSceneValid(const std::string& name) const {
    return m_resources.SceneExists(name);
}

bool SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) {
    return LoadScene(name, mode, {});
}

bool SceneManager::LoadScene(const std::string& name, LoadSceneMode mode, BeforeAwake beforeAwake) {
    if (!IsSceneValid(name)) {
        spdlog::error("scene '{}' cannot be loaded: there is no such scene in {}", name,
                      (m_resources.ContentDir() / "scenes").string());
        return false;
    }
    m_resources.LoadScene(name);  // parse and check now; throws ContentError to the caller
    m_pending.push_back({name, mode, std::move(beforeAwake)});
    return true;
}

bool SceneManager::UnloadSceneAsync(const std::string& name) {
    auto it = std::find_if(m_loaded.begin(), m_loaded.end(), [&](const Loaded& s) { return s.name == name; });
    if (it == m_loaded.end()) return false;
    for (GameObject* root : m_world.RootsOfScene(it->id)) m_world.Destroy(*root);
    m_loaded.erase(it);
    return true;
}

bool SceneManager::IsLoaded(const std::string& name) const {
    return std::any_of(m_loaded.begin(), m_loaded.end(), [&](const Loaded& s) { return s.name == name; });
}

std::vector<std::string> SceneManager::LoadedSceneNames() const {
    std::vector<std::string> names;
    for (const Loaded& s : m_loaded) names.push_back(s.name);
    return names;
}

void SceneManager::ReloadActiveScene() {
    if (m_activeName.empty()) {
        spdlog::warn("no active scene to reload");
        return;
    }
    LoadScene(m_activeName, LoadSceneMode::Single);
}

void SceneManager::UnloadAll() {
    for (GameObject* root : m_world.Roots())
        if (m_world.SceneOf(*root) != World::PERSISTENT_SCENE) m_world.Destroy(*root);
    m_loaded.clear();
}

void SceneManager::ProcessPendingLoads() {
    // Loads requested by objects that come alive here (a manager building its first level)
    // are still before the next frame, so they are taken in the same pass; a scene that keeps
    // loading itself is cut off rather than hanging the frame.
    constexpr int MAX_ROUNDS = 16;
    for (int round = 0; round < MAX_ROUNDS && !m_pending.empty(); ++round) LoadRequested();
    if (!m_pending.empty()) spdlog::error("scene loads keep requesting more loads; the rest wait for the next frame");
}

void SceneManager::LoadRequested() {
    std::vector<Request> requests;
    requests.swap(m_pending);
    for (const Request& r : requests) {
        auto scene = m_resources.LoadScene(r.name);
        if (r.mode == LoadSceneMode::Single) {
            UnloadAll();
            m_world.ProcessDestructions();  // the old scene is gone before the new one wakes
        }
        int id = m_nextId++;
        m_loaded.push_back({id, r.name});
        if (r.mode == LoadSceneMode::Single || m_activeName.empty()) {
            m_activeName = r.name;
            m_world.SetActiveScene(id);
        }
        InstantiateScene(m_world, *scene, id, &m_resources, r.beforeAwake);
    }
}

}  // namespace engine
