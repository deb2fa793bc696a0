/*
 * Turns a view-projection matrix into six planes and tests spheres against them, so a draw can be
 * skipped when its bounds are out of view. BoundingSphere makes the world-space centre and radius
 * that MaySee takes.
 */
#include "platform/render/Frustum.h"

#include <algorithm>
#include <cmath>

namespace engine {

Frustum Frustum::FromViewProjection(const glm::mat4& m) {
    // glm indexes by column first, so each row is gathered across the columns.
    const glm::vec4 row0(m[0][0], m[1][0], m[2][0], m[3][0]);
    const glm::vec4 row1(m[0][1], m[1][1], m[2][1], m[3][1]);
    const glm::vec4 row2(m[0][2], m[1][2], m[2][2], m[3][2]);
    const glm::vec4 row3(m[0][3], m[1][3], m[2][3], m[3][3]);
    Frustum f;
    // A clip-space bound such as -w <= x becomes (row3 + row0) dotted with the point >= 0.
    f.planes = {row3 + row0, row3 - row0, row3 + row1, row3 - row1, row3 + row2, row3 - row2};
    for (glm::vec4& p : f.planes) {
        const float length = glm::length(glm::vec3(p));
        // A degenerate plane (a matrix that flattens a direction) must not cull anything.
        p = length > 1e-12f ? p / length : glm::vec4(0, 0, 0, 1);
    }
    return f;
}

bool Frustum::MaySee(const glm::vec3& centre, float radius) const {
    if (!std::isfinite(radius) || !std::isfinite(centre.x) || !std::isfinite(centre.y) || !std::isfinite(centre.z))
        return true;
    return std::all_of(planes.begin(), planes.end(),
                       [&](const glm::vec4& p) { return glm::dot(glm::vec3(p), centre) + p.w >= -radius; });
}

void BoundingSphere(const glm::mat4& model, const glm::vec3& boundsMin, const glm::vec3& boundsMax, glm::vec3& centre,
                    float& radius) {
    const glm::vec3 middle = (boundsMin + boundsMax) * 0.5f;
    const float local = glm::length(boundsMax - middle);
    centre = glm::vec3(model * glm::vec4(middle, 1.0f));
    // Column lengths are the axis scales: a unit cube has local 0.866, and scaled by (2, 1, 1) its
    // radius is 1.73.
    const float stretch = std::max(
        {glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])), glm::length(glm::vec3(model[2]))});
    radius = local * stretch;
}

}  // namespace engine
