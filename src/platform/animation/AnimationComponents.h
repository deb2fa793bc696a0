#pragma once
namespace engine {
// Registers Animator and UIAnimator with the component registry. Idempotent.
void RegisterAnimationComponents();
}  // namespace engine
