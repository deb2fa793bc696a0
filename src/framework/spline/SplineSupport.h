#pragma once
// What the pattern, drawer and placer components share: choosing a facing axis and filling
// a line renderer with points given in world space.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/animation/AnimationCurve.h"
#include "platform/content/ResourceStore.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Material.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace VNGameplay {

// Writes `message` to the error log with the reporting object's path ("B03/Trees: ...").
void LogError(const engine::GameObject& context, const char* message);

// The axis of `t` that a facing turn keeps up, by the shared numbering of the components'
// direction enums: UP, DOWN, FORWARD, BACKWARD, LEFT, RIGHT.
glm::vec3 DirectionAxis(const engine::Transform& t, int direction);

// Hands `line` the points in its own space: as given when it draws in world space, else
// brought into its object's local space, so the line then moves with its object.
void SetWorldPoints(engine::LineRenderer& line, const std::vector<glm::vec3>& worldPoints);

// A child named "LineRender" of `parent` carrying a line drawn in the parent's local space,
// with the material when set and the width curve's start value as its width.
engine::LineRenderer& MakeLineChild(engine::GameObject& parent, const engine::AssetRef<engine::Material>& material,
                                    const engine::AnimationCurve& width);

}  // namespace VNGameplay
