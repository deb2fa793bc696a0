/*
 * Adds the two animator components to the global registry under their class names, as one step of
 * RegisterPlatformTypes.
 */
#include "platform/animation/AnimationComponents.h"

#include "platform/animation/Animator.h"
#include "platform/animation/UIAnimator.h"
#include "platform/content/ComponentRegistry.h"

namespace engine {

void RegisterAnimationComponents() {
    auto& registry = ComponentRegistry::Global();
    registry.Register<Animator>("Animator");
    registry.Register<UIAnimator>("UIAnimator");
}

}  // namespace engine
