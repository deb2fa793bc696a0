/*
 * Recycles copies of a template through a queue. The constructor fills it, TakeWaiting removes the
 * front element or builds a new one, Place parents and activates that, and ReturnElement puts it
 * at the back. The queue holds Refs, so it does not keep a waiting element alive.
 */
#include "racers/Pool.h"

#include <stdexcept>

#include "platform/object/Transform.h"
#include "platform/object/World.h"

namespace VNGameplay {

Pool::Pool(engine::World& world, engine::ResourceStore& resources, bool dynamicSize,
           std::shared_ptr<const engine::Template> templateObject, int initialSize, engine::Transform* defaultParent)
    : m_template(std::move(templateObject)),
      m_dynamicSize(dynamicSize),
      m_defaultParent(defaultParent ? &defaultParent->GetGameObject() : nullptr),
      m_world(world),
      m_resources(resources) {
    // Checked before the loop, since MakeCopy dereferences the template.
    if (!m_template) throw std::invalid_argument("a pool needs a template to copy");
    for (int i = 0; i < initialSize; ++i) {
        engine::GameObject& copy = MakeCopy();
        copy.SetActive(false);
        m_elements.emplace_back(&copy);
    }
}

engine::GameObject& Pool::MakeCopy() {
    engine::Transform* parent = m_defaultParent ? &m_defaultParent->GetTransform() : nullptr;
    // Built under the default parent, so it takes the template's own local placement there.
    engine::GameObject& copy = engine::Instantiate(m_world, *m_template, parent, nullptr, nullptr, &m_resources);
    copy.SetName(m_template->Root().name);
    return copy;
}

engine::GameObject* Pool::TakeWaiting(bool (*fits)(engine::GameObject&)) {
    while (!m_elements.empty()) {
        engine::GameObject* element = m_elements.front().Get();
        if (!element || element->IsDestroyed()) {
            m_elements.pop_front();  // destroyed while waiting (with its parent, say)
            continue;
        }
        // A front element that does not fit ends the search, even in a dynamic pool; those behind
        // it are not tried.
        if (!fits(*element)) return nullptr;
        m_elements.pop_front();
        return element;
    }
    return m_dynamicSize ? &MakeCopy() : nullptr;
}

engine::GameObject* Pool::Place(engine::GameObject* element, engine::Transform* newParent, bool worldPositionStays) {
    if (!element) return nullptr;
    // A null parent means the default one, not the scene root, unless there is no default parent.
    if (!newParent) newParent = m_defaultParent ? &m_defaultParent->GetTransform() : nullptr;
    element->GetTransform().SetParent(newParent, worldPositionStays);
    element->SetActive(true);
    return element;
}

void Pool::ReturnElement(engine::GameObject& element) {
    // Keeps the world position, so an element later taken with worldPositionStays true reappears
    // where it was left if nothing moved it meanwhile.
    element.GetTransform().SetParent(m_defaultParent ? &m_defaultParent->GetTransform() : nullptr, true);
    m_elements.emplace_back(&element);
    element.SetActive(false);
}

void Pool::Clear() {
    // Elements already destroyed read as null and are skipped.
    for (const auto& ref : m_elements)
        if (engine::GameObject* element = ref.Get()) m_world.Destroy(*element);
    m_elements.clear();
}

}  // namespace VNGameplay
