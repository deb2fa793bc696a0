/*
 * Stateless helpers behind the spline components. A line built by MakeLineChild draws in local
 * space, so SetWorldPoints takes its converting path for it, while a line from elsewhere keeps its
 * own setting and may get the points unchanged.
 */
#include "framework/spline/SplineSupport.h"

#include <spdlog/spdlog.h>

#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/object/World.h"

namespace VNGameplay {

void LogError(const engine::GameObject& context, const char* message) {
    std::string path = context.Name();
    // Climbs from the parent to the root and puts each name in front, so "Trees" under "B03"
    // becomes "B03/Trees". An object without a parent logs just its own name.
    for (const engine::Transform* t = context.GetTransform().Parent(); t; t = t->Parent())
        path.insert(0, t->GetGameObject().Name() + "/");
    spdlog::error("{}: {}", path, message);
}

glm::vec3 DirectionAxis(const engine::Transform& t, FacingAxis direction) {
    switch (direction) {
        case FacingAxis::DOWN:
            return -t.Up();
        case FacingAxis::FORWARD:
            return t.Forward();
        case FacingAxis::BACKWARD:
            return -t.Forward();
        case FacingAxis::LEFT:
            return -t.Right();
        case FacingAxis::RIGHT:
            return t.Right();
        // UP shares the final return with any value outside the enum, so the function gives an
        // axis whatever it is passed.
        case FacingAxis::UP:
            break;
    }
    return t.Up();
}

void SetWorldPoints(engine::LineRenderer& line, const std::vector<glm::vec3>& worldPoints) {
    if (line.UseWorldSpace()) {
        line.SetPositions(worldPoints);
        return;
    }
    std::vector<glm::vec3> local;
    local.reserve(worldPoints.size());
    const glm::mat4 toLocal = line.GetTransform().WorldToLocalMatrix();
    // The w of 1 makes the matrix's translation count, as positions need; with 0 the points would
    // only be rotated and scaled.
    for (const glm::vec3& p : worldPoints) local.push_back(glm::vec3(toLocal * glm::vec4(p, 1.0f)));
    line.SetPositions(std::move(local));
}

engine::LineRenderer& MakeLineChild(engine::GameObject& parent, const engine::AssetRef<engine::Material>& material,
                                    const engine::AnimationCurve& width) {
    engine::GameObject& child = parent.GetWorld().CreateGameObject("LineRender", &parent.GetTransform());
    auto& line = child.AddComponent<engine::LineRenderer>();
    // Local points keep the line on whatever it was drawn for when a chunk is moved into place.
    line.SetUseWorldSpace(false);
    if (material) line.SetMaterial(material);
    // The line component has a single width: the curve's value where the line begins.
    if (!width.Empty()) line.SetWidth(width.Evaluate(0.0f));
    return line;
}

}  // namespace VNGameplay
