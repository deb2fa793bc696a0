#pragma once
// Pool: inactive copies of one template kept for reuse instead of creating and destroying.
//
// Waiting elements are inactive, parented to the default parent, and handed out oldest
// first. Taking one moves it under the requested parent and activates it; returning it
// deactivates it and queues it again. A fixed pool that is empty hands out nothing; a dynamic
// one makes a new copy. The pool owns only the waiting elements: a handed-out element is its
// user's until it comes back, and an element destroyed meanwhile (with its parent, say) is
// simply gone from the queue. Copies bear the template's name.
#include <deque>
#include <memory>

#include "platform/content/Template.h"
#include "platform/object/GameObject.h"
#include "platform/object/Ref.h"

namespace engine {
class ResourceStore;
class World;
}  // namespace engine

namespace VNGameplay {

class Pool {
public:
    // `templateObject` must be set (std::invalid_argument otherwise); copies are built in
    // `world` with `resources` resolving what the template refers to.
    Pool(engine::World& world, engine::ResourceStore& resources, bool dynamicSize,
         std::shared_ptr<const engine::Template> templateObject, int initialSize, engine::Transform* defaultParent);

    // Under the default parent, keeping the world position.
    template <class T>
    T* GetElement() {
        return GetElement<T>(nullptr, true);
    }
    // The element's T, or null when none is handed out (or the element carries no T, in which
    // case it stays waiting).
    template <class T>
    T* GetElement(engine::Transform* newParent, bool worldPositionStays) {
        engine::GameObject* object = Take<T>(newParent, worldPositionStays);
        return object ? object->GetComponent<T>() : nullptr;
    }
    engine::GameObject* GetObject(engine::Transform* newParent = nullptr, bool worldPositionStays = true) {
        return Take<void>(newParent, worldPositionStays);
    }

    // Gives an element back. Nothing checks where it came from or whether it waits already.
    void ReturnElement(engine::Component& component) { ReturnElement(component.GetGameObject()); }
    void ReturnElement(engine::GameObject& element);
    // Destroys the waiting elements; handed-out ones are untouched and the pool stays usable.
    void Clear();

    size_t WaitingCount() const { return m_elements.size(); }
    bool IsDynamic() const { return m_dynamicSize; }

private:
    template <class T>
    engine::GameObject* Take(engine::Transform* newParent, bool worldPositionStays) {
        engine::GameObject* element = TakeWaiting([](engine::GameObject& o) {
            if constexpr (std::is_void_v<T>)
                return true;
            else
                return o.GetComponent<T>() != nullptr;
        });
        return Place(element, newParent, worldPositionStays);
    }
    engine::GameObject* TakeWaiting(bool (*fits)(engine::GameObject&));
    engine::GameObject* Place(engine::GameObject* element, engine::Transform* newParent, bool worldPositionStays);
    engine::GameObject& MakeCopy();

    std::deque<engine::Ref<engine::GameObject>> m_elements;
    std::shared_ptr<const engine::Template> m_template;
    bool m_dynamicSize;
    engine::Ref<engine::GameObject> m_defaultParent;
    engine::World& m_world;
    engine::ResourceStore& m_resources;
};

}  // namespace VNGameplay
