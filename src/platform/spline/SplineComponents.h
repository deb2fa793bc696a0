#pragma once
// Registers the spline components with ComponentRegistry::Global() under their class names:
// TrackSpline, SplineConnection, SplineFollower, VolumeMeshBuilder. Safe to call more than once.
namespace engine {

void RegisterSplineComponents();

}  // namespace engine
