/*
 * Makes the engine's component types known to the global registry under fixed names, the render
 * types directly and the animation, physics, spline and UI types through one function per area.
 */
#include "platform/PlatformTypes.h"

#include "platform/animation/AnimationComponents.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/TextMesh.h"
#include "platform/spline/SplineComponents.h"
#include "platform/ui/UIComponents.h"

namespace engine {

void RegisterPlatformTypes() {
    auto& registry = ComponentRegistry::Global();
    registry.Register<MeshRenderer>("MeshRenderer");
    registry.Register<LineRenderer>("LineRenderer");
    registry.Register<TextMesh>("TextMesh");
    registry.Register<Camera>("Camera");
    registry.Register<ParticleSystem>("ParticleSystem");
    // RegisterAnimationComponents fetches the same global registry itself, so nothing is passed to
    // it.
    RegisterAnimationComponents();
    RegisterPhysicsComponents();
    RegisterSplineComponents();
    RegisterUIComponents();
}

}  // namespace engine
