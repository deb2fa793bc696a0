#pragma once
// What the pattern, drawer and placer components share: choosing a facing axis and filling
// a line renderer with points given in world space.
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/animation/AnimationCurve.h"
#include "platform/content/ResourceStore.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Material.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace VNGameplay {

// Which axis a facing turn keeps up; PatternMovement and SplinePlacer both name it.
enum class FacingAxis { UP = 0, DOWN = 1, FORWARD = 2, BACKWARD = 3, LEFT = 4, RIGHT = 5 };

// Writes `message` to the error log with the reporting object's path ("B03/Trees: ...").
void LogError(const engine::GameObject& context, const char* message);

// That axis of `t`: its up, forward or right axis or their opposites.
glm::vec3 DirectionAxis(const engine::Transform& t, FacingAxis direction);

// Hands `line` the points in its own space: as given when it draws in world space, else
// brought into its object's local space, so the line then moves with its object.
void SetWorldPoints(engine::LineRenderer& line, const std::vector<glm::vec3>& worldPoints);

// A child named "LineRender" of `parent` carrying a line drawn in the parent's local space,
// with the material when set and the width curve's start value as its width.
engine::LineRenderer& MakeLineChild(engine::GameObject& parent, const engine::AssetRef<engine::Material>& material,
                                    const engine::AnimationCurve& width);

}  // namespace VNGameplay

template <>
struct engine::EnumTraits<VNGameplay::FacingAxis> {
    static std::span<const std::pair<std::string_view, VNGameplay::FacingAxis>> Entries() {
        using D = VNGameplay::FacingAxis;
        static constexpr std::pair<std::string_view, D> entries[] = {{"UP", D::UP},           {"DOWN", D::DOWN},
                                                                     {"FORWARD", D::FORWARD}, {"BACKWARD", D::BACKWARD},
                                                                     {"LEFT", D::LEFT},       {"RIGHT", D::RIGHT}};
        return entries;
    }
};
