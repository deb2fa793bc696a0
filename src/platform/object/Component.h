#pragma once
// Component: behaviour attached to a GameObject, driven by the engine's hooks.
//
// Hooks and when they run (each list in creation order):
//   Awake        once, right after the component and every object of its template or scene
//                exist with their fields bound, or at the first activation if its object was
//                inactive. Siblings and the tree's references are usable; other scenes' Start
//                may not have run.
//   OnEnable     after Awake, and whenever the component becomes enabled and active.
//   OnDisable    whenever it stops being enabled and active, and before OnDestroy.
//   Start        once, before its first Update (the next frame's update phase at the earliest).
//   Update       every frame while enabled and active.
//   LateUpdate   every frame after all updates and routines.
//   OnTriggerEnter  when a trigger volume on its object is first entered by a collider.
//   OnDestroy    once, when its destruction takes effect at the end of the frame.
//   OnApplicationFocus(focused)  when the window (or the browser tab) gains or loses focus.
//   OnApplicationPause(paused)   when the application is minimised or hidden, and when it
//                comes back; a phone may kill a paused application, so this is a save point.
//   OnApplicationQuit  once, when the run ends normally, before any object is destroyed.
// The application hooks reach every live component, active or not, between frames (never
// inside a frame phase), in creation order; headless runs send only OnApplicationQuit.
// Update and LateUpdate are called only on components that override them: the base versions
// unregister the component the first time they run.
#include <string>
#include <vector>

#include "platform/loop/Routine.h"
#include "platform/object/Ref.h"

namespace engine {

class GameObject;
class Transform;
class World;
class Collider;
class Engine;

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void Update() { m_wantsUpdate = false; }
    virtual void LateUpdate() { m_wantsLateUpdate = false; }
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnDestroy() {}
    virtual void OnApplicationFocus(bool /*focused*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}

    GameObject& GetGameObject() const { return *m_gameObject; }
    Transform& GetTransform() const;
    World& GetWorld() const;
    // The engine's services (time, physics, store, scenes, ...): the one way a component reaches them.
    Engine& GetEngine() const;

    bool IsEnabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    // Enabled and its object active in the hierarchy.
    bool IsActiveAndEnabled() const;
    bool IsDestroyed() const { return m_destroyRequested; }
    // Its Start has run: from then on it takes part in the update phase.
    bool HasStarted() const { return m_started; }
    // Destroyed itself or with its object: from the request on it gets no more hooks and
    // lookups no longer find it, though it exists until the end of the frame.
    bool IsGoing() const;

    template <class T>
    T* GetComponent() const;

    // Starts a routine on this component; its first step runs before this call returns.
    // The routine ends when it finishes, when StopAllRoutines is called, when this
    // component is destroyed, or when its object stops being active in the hierarchy
    // (disabling only the component keeps it).
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(const RoutineHandle& handle);
    void StopAllRoutines();

private:
    friend class World;
    friend class GameObject;
    GameObject* m_gameObject = nullptr;
    bool m_enabled = true;
    bool m_awoken = false;
    bool m_started = false;
    bool m_enabledCalled = false;  // OnEnable ran and OnDisable has not since
    bool m_destroyRequested = false;
    bool m_wantsUpdate = true;
    bool m_wantsLateUpdate = true;
    // Where the World keeps it in each of its hook lists, so that leaving one costs O(1).
    struct HookSlots {
        size_t all = 0, start = 0, update = 0, lateUpdate = 0;
    } m_slots;
};

}  // namespace engine
