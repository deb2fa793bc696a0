/*
 * Binds four spline component classes to the type strings that content names them by, in the
 * global registry; each string has to match the "type" value written in the content.
 */
#include "platform/spline/SplineComponents.h"

#include "platform/content/ComponentRegistry.h"
#include "platform/spline/SplineConnection.h"
#include "platform/spline/SplineFollower.h"
#include "platform/spline/TrackSpline.h"
#include "platform/spline/VolumeMeshBuilder.h"

namespace engine {

void RegisterSplineComponents() {
    ComponentRegistry& registry = ComponentRegistry::Global();
    registry.Register<TrackSpline>("TrackSpline");
    registry.Register<SplineConnection>("SplineConnection");
    registry.Register<SplineFollower>("SplineFollower");
    registry.Register<VolumeMeshBuilder>("VolumeMeshBuilder");
}

}  // namespace engine
