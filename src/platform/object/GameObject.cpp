#include "platform/object/GameObject.h"

#include <algorithm>

#include "platform/object/World.h"

namespace engine {

GameObject::GameObject(World& world, std::string name) : m_world(&world), m_name(std::move(name)), m_transform(*this) {}

GameObject::~GameObject() {
    // Components go first, newest first, while the object they point at still exists.
    while (!m_components.empty()) m_components.pop_back();
}

bool GameObject::ActiveInHierarchy() const {
    for (const Transform* t = &m_transform; t; t = t->Parent())
        if (!t->GetGameObject().m_activeSelf) return false;
    return true;
}

int GameObject::Scene() const {
    return m_world->SceneOf(*this);
}

void GameObject::SetActive(bool active) {
    if (m_activeSelf == active) return;
    m_transform.Touch();
    bool wasActive = ActiveInHierarchy();
    m_activeSelf = active;
    if (wasActive != ActiveInHierarchy()) PropagateActive(wasActive);
}

void GameObject::PropagateActive(bool wasActive) {
    if (m_destroyRequested) return;
    if (!wasActive) {
        m_world->Awaken(*this);
    } else {
        // Going inactive ends the components' routines for good: a routine held over and
        // resumed on reactivation would act on a moment that has passed (a prompt scheduled
        // for a screen that was hidden meanwhile).
        for (auto& c : m_components) {
            if (!c->m_destroyRequested) m_world->RunDisable(*c);
            m_world->EndRoutines(*c);
        }
    }
    // A snapshot of the children, since a hook may reparent them; most objects have few, and
    // switching a rag-doll off in a racing frame should not reach the heap.
    const std::vector<Transform*>& live = m_transform.Children();
    constexpr size_t INLINE = 16;
    Transform* few[INLINE];
    std::vector<Transform*> many;
    Transform* const* children = few;
    if (live.size() <= INLINE) {
        std::copy(live.begin(), live.end(), few);
    } else {
        many = live;
        children = many.data();
    }
    for (size_t i = 0, n = live.size(); i < n; ++i)
        if (children[i]->GetGameObject().m_activeSelf) children[i]->GetGameObject().PropagateActive(wasActive);
}

Component& GameObject::Attach(std::unique_ptr<Component> component) {
    Component& c = *component;
    c.m_gameObject = this;
    m_components.push_back(std::move(component));
    m_world->Register(c);
    return c;
}

}  // namespace engine
