/*
 * Fills a slot from its reflected template on wake, keeping no handle to the object made.
 */
#include "progression/WidgetSlot.h"

#include "platform/loop/Engine.h"
#include "platform/object/GameObject.h"
#include "platform/object/World.h"

namespace VNGameplay {

void WidgetSlot::Awake() {
    // An unset template leaves the slot empty.
    if (!m_template) return;
    engine::World& world = GetWorld();
    // The nulls stand where GameManager passes an origin and rotation, so no placement is given
    // here.
    engine::Instantiate(world, *m_template.target, &GetTransform(), nullptr, nullptr,
                        &world.GetEngine().GetResources());
}

}  // namespace VNGameplay
