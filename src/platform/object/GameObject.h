#pragma once
// GameObject: a named node of the world with a transform and components.
//
// Objects are created and owned by the World. Destroy takes effect at the end of the frame,
// children first; until then the object still answers queries but reports IsDestroyed().
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/object/Component.h"
#include "platform/object/Ref.h"
#include "platform/object/Transform.h"

namespace engine {

class World;

class GameObject : public Object {
public:
    GameObject(World& world, std::string name);
    ~GameObject() override;

    const std::string& Name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    const std::string& Tag() const { return m_tag; }
    void SetTag(std::string tag) { m_tag = std::move(tag); }
    bool CompareTag(const std::string& tag) const { return m_tag == tag; }
    int Layer() const { return m_layer; }
    void SetLayer(int layer) {
        m_layer = layer;
        m_transform.Touch();  // what physics mirrors includes the layer
    }

    bool ActiveSelf() const { return m_activeSelf; }
    bool ActiveInHierarchy() const;
    // Runs OnEnable/OnDisable (and a pending Awake) for every component whose active state in
    // the hierarchy changes, parents before children.
    void SetActive(bool active);

    Transform& GetTransform() { return m_transform; }
    const Transform& GetTransform() const { return m_transform; }
    World& GetWorld() const { return *m_world; }
    bool IsDestroyed() const { return m_destroyRequested; }
    // The scene this object's root belongs to (see World::SceneOf).
    int Scene() const;

    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        Attach(std::move(component));
        return ref;
    }
    // Attaches a component made elsewhere (the content loader) and runs its hooks unless the
    // world is building a tree, in which case they run when the tree is complete.
    Component& Attach(std::unique_ptr<Component> component);

    template <class T>
    T* GetComponent() const {
        for (const auto& c : m_components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->m_destroyRequested) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : m_components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->m_destroyRequested) out.push_back(t);
        return out;
    }
    // This object first, then its descendants depth-first in sibling order.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !ActiveInHierarchy()) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (Transform* child : m_transform.Children())
            if (T* t = child->GetGameObject().GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    // This object first, then its parent, grandparent and so on.
    template <class T>
    T* GetComponentInParent() const {
        for (const Transform* t = &m_transform; t; t = t->Parent())
            if (T* c = t->GetGameObject().GetComponent<T>()) return c;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return m_components; }

    // The physics service's first entry for this object, opaque here: kept on the object so
    // that a sync finds an object's entries where it already reads its transform.
    void* PhysicsEntries() const { return m_physicsEntries; }
    void SetPhysicsEntries(void* first) { m_physicsEntries = first; }

private:
    friend class World;
    void PropagateActive(bool wasActive);

    World* m_world;
    std::string m_name;
    std::string m_tag = "Untagged";
    int m_layer = 0;
    bool m_activeSelf = true;
    bool m_destroyRequested = false;
    int m_scene = -1;   // meaningful on roots only
    size_t m_slot = 0;  // in the World's object list
    Transform m_transform;
    std::vector<std::unique_ptr<Component>> m_components;
    void* m_physicsEntries = nullptr;
};

template <class T>
T* Component::GetComponent() const {
    return m_gameObject->GetComponent<T>();
}

}  // namespace engine
