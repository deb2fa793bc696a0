#include "platform/PlatformTypes.h"

#include "platform/animation/Animator.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/TextMesh.h"
#include "platform/spline/SplineComponents.h"

namespace engine {

void RegisterPlatformTypes() {
    auto& registry = ComponentRegistry::Global();
    registry.Register<Animator>("Animator");
    registry.Register<MeshRenderer>("MeshRenderer");
    registry.Register<TextMesh>("TextMesh");
    RegisterSplineComponents();
}

}  // namespace engine
