#pragma once
// Named scenes, loaded from content/scenes/<name>.json.
//
// A load is a request: its objects come alive at the end of the frame (before the next one),
// requests in the order they were made. Unloading destroys a scene's objects at the end of
// the frame. The same scene may be loaded more than once; each load is its own instance and
// each unload by name takes the oldest instance of that name.
#include <functional>
#include <string>
#include <vector>

namespace engine {

class World;
class GameObject;
class ResourceStore;

enum class LoadSceneMode { Single, Additive };

class SceneManager {
public:
    SceneManager(World& world, ResourceStore& resources) : m_world(world), m_resources(resources) {}

    // Whether a scene of that name can be loaded.
    bool IsSceneValid(const std::string& name) const;
    // Requests a load. An unknown name is logged with the name and refused (false). The file
    // is read and checked now, so broken content fails here, in the caller.
    bool LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Additive);
    // The same, with a hook that sees the scene's roots built and bound, before they wake:
    // the place for a tool to adjust designer values (a command-line override).
    using BeforeAwake = std::function<void(const std::vector<GameObject*>&)>;
    bool LoadScene(const std::string& name, LoadSceneMode mode, BeforeAwake beforeAwake);
    // Requests the unload of the oldest loaded instance of the scene; false if none is loaded.
    bool UnloadSceneAsync(const std::string& name);
    bool IsLoaded(const std::string& name) const;
    // Loads the active scene again, replacing every scene but the persistent objects.
    void ReloadActiveScene();

    const std::string& ActiveSceneName() const { return m_activeName; }
    std::vector<std::string> LoadedSceneNames() const;
    bool HasPendingLoads() const { return !m_pending.empty(); }

    // End of frame: the requested scenes come alive, in request order.
    void ProcessPendingLoads();

private:
    struct Loaded {
        int id;
        std::string name;
    };
    struct Request {
        std::string name;
        LoadSceneMode mode;
        BeforeAwake beforeAwake;
    };
    void UnloadAll();
    void LoadRequested();

    World& m_world;
    ResourceStore& m_resources;
    std::vector<Loaded> m_loaded;
    std::vector<Request> m_pending;
    std::string m_activeName;
    int m_nextId = 2;  // 0 is the persistent scene, 1 the scene objects made by code start in
};

}  // namespace engine
