#pragma once
// MonoSingleton<T>: the base of every manager: one live instance per type, reached through
// Instance(), with a one-time Init.
//
// Init runs once, on whichever comes first: the creation of the manager's component in a
// scene, or the first Instance() call (which creates a temporary object named after the type
// when no scene holds one). From its Init on, the manager's object persists across scene
// loads. A second copy that comes alive is destroyed at once and never initialises.
// Managers put their set-up in Init, not Awake (Awake is the base's).
#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

#include "platform/loop/Engine.h"
#include "platform/object/GameObject.h"
#include "platform/object/World.h"

namespace VNCore {

std::string ShortTypeName(const std::type_info& type);

// What every manager is, whatever its T: lets a content check find the managers of a scene.
struct ManagerMark {};

template <class T>
class MonoSingleton : public engine::Component, public ManagerMark {
public:
    static T* Instance() {
        ResetIfNewRun();
        if (!s_instance) {
            if (s_isQuitting || !engine::Engine::HasCurrent() || engine::Engine::Current().IsQuitting()) return nullptr;
            engine::World& world = engine::Engine::Current().GetWorld();
            if (T* existing = world.FindFirstComponent<T>()) {
                s_instance = existing;
            } else {
                isTemporaryInstance = true;
                engine::GameObject& object = world.CreateGameObject(ShortTypeName(typeid(T)));
                s_instance = &object.AddComponent<T>();
            }
        }
        T* instance = s_instance.Get();
        if (!s_isInitialized) InitOnce(*instance);
        return instance;
    }

    // The live instance, or null when there is none; never creates one (for code that may run
    // in a scene without this manager, or during teardown).
    static T* InstanceIfAny() { return HasInstance() ? Instance() : nullptr; }

    // Whether an instance is alive, without creating one.
    static bool HasInstance() {
        ResetIfNewRun();
        return static_cast<bool>(s_instance);
    }

    // Does nothing; reaching it through Instance() makes the manager exist.
    void Touch() {}

    virtual bool PerisistBetweenScenes() { return true; }

    static inline bool isTemporaryInstance = false;

protected:
    virtual void Init() {}

    void Awake() final {
        ResetIfNewRun();
        T* self = static_cast<T*>(this);
        if (s_instance && s_instance.Get() != self) {
            GetWorld().Destroy(*this);
            return;
        }
        s_instance = self;
        if (!s_isInitialized) InitOnce(*self);
    }

    // Init stays done for the run: a manager destroyed and reached again comes back without
    // a second Init (which would subscribe twice, push its screens again, reset its state).
    void OnDestroy() override {
        if (s_instance.Get() == static_cast<T*>(this)) s_instance.Reset();
    }

    // A manager that overrides this calls it too: from the quit on, Instance makes nothing.
    void OnApplicationQuit() override { s_isQuitting = true; }

private:
    static void InitOnce(T& instance) {
        instance.GetWorld().DontDestroyOnLoad(instance.GetGameObject());
        s_isInitialized = true;
        static_cast<MonoSingleton<T>&>(instance).Init();
    }

    // Each engine is a run of its own: state recorded by an earlier run is dropped.
    static void ResetIfNewRun() {
        uint64_t epoch = engine::Engine::HasCurrent() ? engine::Engine::Current().Epoch() : 0;
        if (epoch == s_epoch) return;
        s_epoch = epoch;
        s_instance.Reset();
        s_isInitialized = false;
        s_isQuitting = false;
        isTemporaryInstance = false;
    }

    static inline engine::Ref<T> s_instance;
    static inline bool s_isInitialized = false;
    static inline bool s_isQuitting = false;
    static inline uint64_t s_epoch = 0;
};

}  // namespace VNCore
