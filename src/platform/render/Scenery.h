#pragma once
// The scenery the renderer lays around the track of its own accord, named by no content: an
// embankment down from each kerb of every road, and one ground tile that follows the camera
// out to the horizon. Both start GROUND_BELOW_ROAD under the road, so the kerbs stand on them
// and nothing z-fights.
#include <glm/glm.hpp>
#include <limits>
#include <vector>

#include "platform/spline/MeshData.h"

namespace engine {

class VolumeMeshBuilder;

constexpr float GROUND_BELOW_ROAD = 0.03f;
constexpr float SKIRT_WIDTH = 40.0f;   // how far out from the kerb
constexpr float SKIRT_SLOPE = 0.45f;   // drop per unit outwards
constexpr float SKIRT_SPACING = 2.0f;  // world units between sections along the road, at most
constexpr float GROUND_SIZE = 600.0f;

// Embankments along both sides of the builder's road: from just under the kerb's outer edge
// outwards and down, so a road on a rise stands on ground instead of floating; on the flat they
// dip under the ground at once. In the builder's local space, like the road mesh, one slot.
// The slot is empty when the builder has no spline with length.
//
// Each section along the road holds four vertices: left inner, left outer, right inner,
// right outer, in that order.
void BuildRoadSkirt(const VolumeMeshBuilder& builder, MeshData& out);

// A flat square of side 1 in the xz plane facing +y, centred on the origin.
void BuildGroundTile(MeshData& out);

// Where the ground tile stands for an eye at `eye` looking along `forward`: GROUND_SIZE
// across, centred ahead of the eye so it reaches the horizon wherever the race is, and
// GROUND_BELOW_ROAD under `roadBottom`, the lowest point of the roads drawn.
//
// `reach` is the distance past which ground can no longer be told from the sky (where the
// fog is whole: the sky below the horizon is the fog's colour too). When the tile would
// reach further, it shrinks to the square round the eye that just holds that circle, and the
// pixels beyond are left to the cheaper sky.
glm::mat4 GroundTilePlacement(glm::vec3 eye, glm::vec3 forward, float roadBottom,
                              float reach = std::numeric_limits<float>::infinity());

// Where on the screen the sky can show: the part, in normalised device coordinates (-1..1
// each way), where the view ray through a pixel rises, for a perspective camera at `eye`. Below
// the horizon the sky is the fog's colour, which the screen is cleared to already. Written to
// `fan` as a convex polygon, counter-clockwise, of 3 to 5 corners, ready to be drawn as a fan;
// empty when the camera looks down so steeply that no ray rises.
void SkyRegion(const glm::mat4& inverseViewProjection, glm::vec3 eye, std::vector<glm::vec2>& fan);

}  // namespace engine
