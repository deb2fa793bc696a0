#pragma once
// Frustum: the six planes of what a view-projection matrix sees, to pass over what lies wholly
// outside before it costs a draw's vertices.
#include <array>
#include <glm/glm.hpp>

namespace engine {

struct Frustum {
    // Planes as (normal, distance), normals pointing inwards; unnormalised planes would make
    // the sphere test's radius mean something different for each one, so they are normalised.
    std::array<glm::vec4, 6> planes{};

    // For a clip space where -w <= x, y, z <= w (GL's). A matrix whose z goes from 0 to w is
    // seen a little deeper towards the eye than it is, which only ever keeps more.
    static Frustum FromViewProjection(const glm::mat4& viewProjection);
    // False only when the sphere lies wholly outside one plane; a sphere near a corner may
    // be kept although it is outside, never the other way round.
    bool MaySee(const glm::vec3& centre, float radius) const;
};

// The sphere round `boundsMin`..`boundsMax` placed by `model`: its centre and a radius that
// holds the box under any scale the matrix applies.
void BoundingSphere(const glm::mat4& model, const glm::vec3& boundsMin, const glm::vec3& boundsMax, glm::vec3& centre,
                    float& radius);

}  // namespace engine
