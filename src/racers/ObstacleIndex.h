#pragma once
// ObstacleIndex: the race's obstacles in a list sorted by where they stand on the ground, so
// that a runner's look ahead asks the physics world only when an obstacle stands near enough
// to be hit. The look ahead stays a ray cast: where the index says one may be hit, the ray
// gives the answer it always gave; where it says none can be, no ray could have hit one.
//
// Every obstacle in the world is listed, from its first waking to its destruction, whether
// or not it is active (an inactive one is only a needless ray). The list reads the places
// again whenever an obstacle wakes, changes lanes or goes: obstacles stand still otherwise
// (their chunks are laid before they are placed, and the pool keeps their place in the world
// when it takes them back). Code that moves one in any other way must call Placed().
#include <glm/glm.hpp>

#include "platform/object/Ref.h"

class Obstacle;

namespace ObstacleIndex {

// Called by the obstacles: listed once woken, placed anew when they change lanes, and let go
// when destroyed.
void Add(Obstacle& obstacle);
void Placed();
void Gone();

// False only when no obstacle's collider has a point within `reach` of `origin`: a ray
// from there no longer than `reach` cannot hit an obstacle.
bool MayReach(const glm::vec3& origin, float reach);

// Obstacles listed (benchmarks and tests read it).
size_t Count();

}  // namespace ObstacleIndex
