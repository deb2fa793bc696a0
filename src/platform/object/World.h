#pragma once
// World: owns every GameObject and drives the component hooks in creation order.
//
// Invariants:
// - Destroy only marks; the object, its children (first) and its components go at
//   ProcessDestructions, which runs OnDisable/OnDestroy and clears their Refs.
// - While a tree is being built (BeginBuild/EndBuild: a template or a scene), new components
//   get no hooks; EndBuild runs Awake and OnEnable for the whole tree, parents first, so that
//   every reference inside the tree is bound before any component's Awake reads it.
// - Each root object belongs to a scene id. PERSISTENT_SCENE holds the objects kept across
//   scene loads; objects created at run time join the active scene.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/object/GameObject.h"

namespace engine {

class Engine;

class World {
public:
    static constexpr int PERSISTENT_SCENE = 0;

    explicit World(Engine* engine = nullptr);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    Engine& GetEngine() const;
    bool HasEngine() const { return m_engine != nullptr; }

    GameObject& CreateGameObject(std::string name, Transform* parent = nullptr);
    void Destroy(GameObject& object);
    void Destroy(Component& component);
    // Destroys the object once the scaled clock reaches `scaledTime`, whatever happens to it
    // meanwhile: hidden (which would end a routine waiting to do it) or shown again.
    void DestroyAt(GameObject& object, double scaledTime);
    // Moves the object's root into the persistent scene, so scene unloads never take it.
    void DontDestroyOnLoad(GameObject& object);

    void SetActiveScene(int sceneId) { m_activeScene = sceneId; }
    int ActiveScene() const { return m_activeScene; }
    // Roots in creation order (a snapshot; safe to destroy while walking it).
    std::vector<GameObject*> Roots() const;
    std::vector<GameObject*> RootsOfScene(int sceneId) const;
    int SceneOf(const GameObject& object) const;
    void AssignScene(GameObject& root, int sceneId);

    // The first live, active and enabled component of type T in creation order.
    template <class T>
    T* FindFirstComponent() const {
        for (Component* c : m_all.items)
            if (c && !c->IsGoing() && c->IsActiveAndEnabled())
                if (auto* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindComponents() const {
        std::vector<T*> out;
        ForEachComponent<T>([&](T& t) { out.push_back(&t); });
        return out;
    }
    // The components FindComponents lists, handed to `visit` one at a time: no list is built,
    // which keeps per-frame searches off the heap. `visit` must not add or destroy components.
    template <class T, class Visit>
    void ForEachComponent(Visit&& visit) const {
        for (size_t i = 0; i < m_all.items.size(); ++i)
            if (Component* c = m_all.items[i]; c && !c->IsGoing() && c->IsActiveAndEnabled())
                if (auto* t = dynamic_cast<T*>(c)) visit(*t);
    }
    GameObject* FindObject(const std::string& name) const;

    // Tree building, see the invariants above. Nested scopes are allowed.
    void BeginBuild();
    void EndBuild();

    // Frame phases, called by Engine::Tick in this order.
    void RunStarts();
    void RunUpdates();
    void RunLateUpdates();
    void ProcessDestructions();
    // Application events, sent to every live component in creation order.
    void SendApplicationFocus(bool focused);
    void SendApplicationPause(bool paused);
    void SendApplicationQuit();
    // Destroys everything (the end of a run).
    void DestroyAll();

    size_t ObjectCount() const { return m_objects.size() - m_objectHoles; }

private:
    friend class GameObject;
    friend class Component;
    void Register(Component& component);
    void Awaken(GameObject& object);
    void RunEnable(Component& c);
    void RunDisable(Component& c);
    void DestroyNow(GameObject& object);
    void EndRoutines(Component& c);
    void Forget(Component& c);
    void CompactComponents();

    // Components in creation order, each list holding only those that still need its hook
    // (a started component leaves the start list, one whose base Update ran leaves the update
    // list), so a frame visits what has work to do. Leaving leaves a hole, closed up after
    // the walk; the component's slot makes leaving O(1).
    using Slot = size_t Component::HookSlots::*;
    struct HookList {
        std::vector<Component*> items;
        Slot slot;
        bool holes = false;
    };
    static void Join(HookList& list, Component& c);
    static void Leave(HookList& list, Component& c);
    static void Close(HookList& list);

    Engine* m_engine;
    // Creation order; a destroyed object leaves a hole until its ProcessDestructions ends.
    std::vector<std::unique_ptr<GameObject>> m_objects;
    size_t m_objectHoles = 0;
    HookList m_all{{}, &Component::HookSlots::all};
    HookList m_starting{{}, &Component::HookSlots::start};
    HookList m_updating{{}, &Component::HookSlots::update};
    HookList m_lateUpdating{{}, &Component::HookSlots::lateUpdate};
    std::vector<GameObject*> m_pendingBuild;
    std::vector<Component*> m_pendingAwake;
    // Held weakly: an entry may be taken by an earlier one (an ancestor, its object), and its
    // address reused by an object made in an OnDestroy before the entry is reached.
    std::vector<Ref<GameObject>> m_destroyQueue;
    std::vector<Ref<Component>> m_componentDestroyQueue;
    std::vector<std::pair<Ref<GameObject>, double>> m_timedDestructions;
    // DestroyNow's snapshots of children and components and Destroy's walk, kept between levels.
    std::vector<Transform*> m_destroyChildren;
    std::vector<Component*> m_destroyComponents;
    int m_buildDepth = 0;
    int m_activeScene = 1;
};

}  // namespace engine
