#pragma once
// ObstacleIndex: the race's obstacles in a list sorted by where they stand on the ground, so
// that a runner's look ahead asks the physics world only when an obstacle stands near enough
// to be hit. The look ahead stays a ray cast: where the index says one may be hit, the ray
// gives the answer it always gave; where it says none can be, no ray could have hit one.
//
// Every obstacle in the world is listed, from its first waking to its destruction, whether
// or not it is active (an inactive one is only a needless ray). The obstacles' bodies are
// watched transforms: the list reads the places again whenever one of them or anything they
// stand on moves, however it was moved, which in a race is never once they are placed.
#include <glm/glm.hpp>

#include "platform/object/Ref.h"

class Obstacle;

namespace ObstacleIndex {

// Called by the obstacles: listed once woken, let go when destroyed.
void Add(Obstacle& obstacle);
void Gone();

// False only when no obstacle's collider has a point within `reach` of `origin`: a ray
// from there no longer than `reach` cannot hit an obstacle.
bool MayReach(const glm::vec3& origin, float reach);

// The first obstacle standing in the way of a runner's body at `origin` running along
// `forward` (flat on the ground): the one whose capsule the straight line ahead passes
// through, nearest first, no further than `reach` (none when the body stands inside it);
// `distance` is how far along the line its near side stands. Read from the list alone: no ray, nothing the physics
// world is asked.
struct InTheWay {
    Obstacle* obstacle = nullptr;
    float distance = 0.0f;
};
InTheWay FirstInTheWay(const glm::vec3& origin, const glm::vec3& forward, float reach);

// Obstacles listed (benchmarks and tests read it).
size_t Count();

}  // namespace ObstacleIndex
