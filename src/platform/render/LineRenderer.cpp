/*
 * Stores a line's points and converts them to world space on request.
 */
#include "platform/render/LineRenderer.h"

#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"

namespace engine {

std::vector<glm::vec3> LineRenderer::WorldPositions() const {
    // These points are already in world space, so the object's transform is left out and the
    // caller gets a copy.
    if (m_useWorldSpace) return m_positions;
    std::vector<glm::vec3> world;
    world.reserve(m_positions.size());
    const Transform& t = GetTransform();
    // Nothing is cached, so a caller must ask again after the object moves.
    for (const glm::vec3& p : m_positions) world.push_back(t.TransformPoint(p));
    return world;
}

void LineRenderer::Reflect(Reflector<LineRenderer>& r) {
    r.Field("positions", &LineRenderer::m_positions)
        .Field("width", &LineRenderer::m_width)
        .Field("material", &LineRenderer::m_material)
        .Field("loop", &LineRenderer::m_loop)
        .Field("useWorldSpace", &LineRenderer::m_useWorldSpace)
        .Field("visible", &LineRenderer::m_visible);
}

}  // namespace engine
