/*
 * Passes a component's requests on through its object: enable changes to the World, routines to
 * the engine's scheduler with the component as owner. Apart from the checks on activity and
 * destruction, these calls need an attached object.
 */
#include "platform/object/Component.h"

#include "platform/loop/Engine.h"
#include "platform/object/GameObject.h"
#include "platform/object/World.h"

namespace engine {

Component::~Component() {
    // Scheduler entries hold a raw pointer to their owner, so its routines stop before it goes;
    // without an object or engine this is skipped.
    if (m_gameObject && m_gameObject->GetWorld().HasEngine())
        m_gameObject->GetWorld().GetEngine().GetRoutines().StopAll(*this);
}

bool Component::IsGoing() const {
    return m_destroyRequested || (m_gameObject && m_gameObject->IsDestroyed());
}

Transform& Component::GetTransform() const {
    return m_gameObject->GetTransform();
}

World& Component::GetWorld() const {
    return m_gameObject->GetWorld();
}

Engine& Component::GetEngine() const {
    return m_gameObject->GetWorld().GetEngine();
}

bool Component::IsActiveAndEnabled() const {
    return m_enabled && m_gameObject && m_gameObject->ActiveInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    // Before Awake, or once destruction is requested, only the flag changes and no hook runs.
    if (!m_awoken || m_destroyRequested) return;
    World& world = GetWorld();
    if (enabled && m_gameObject->ActiveInHierarchy())
        world.RunEnable(*this);
    else if (!enabled)
        world.RunDisable(*this);
}

RoutineHandle Component::StartRoutine(Routine routine) {
    return GetEngine().GetRoutines().Start(*this, std::move(routine));
}

void Component::StopRoutine(const RoutineHandle& handle) {
    GetEngine().GetRoutines().Stop(handle);
}

void Component::StopAllRoutines() {
    GetEngine().GetRoutines().StopAll(*this);
}

}  // namespace engine
