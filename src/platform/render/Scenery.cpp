/*
 * Computes the geometry round the road: embankment strips, a unit ground square with the matrix
 * that places it, and the part of the screen where view rays climb. The functions keep no state
 * and can be called in any order. The mesh builders clear their output and refill one index slot,
 * while the placement and sky functions work from the eye, so their results go stale when the
 * camera moves.
 */
#include "platform/render/Scenery.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/spline/TrackSpline.h"
#include "platform/spline/VolumeMeshBuilder.h"

namespace engine {

void BuildRoadSkirt(const VolumeMeshBuilder& builder, MeshData& out) {
    out.Clear();
    // Done before the early returns, so even a road without a spline leaves one index slot.
    out.indices.resize(1);
    const TrackSpline* spline = builder.Spline();
    if (!spline) return;
    const double length = spline->Length();
    if (!(length > 0.0)) return;
    // A length of 101 gives 51 pieces and so 52 sections; past 40000 units the cap stretches the
    // spacing.
    const int n = std::clamp(static_cast<int>(std::ceil(length / SKIRT_SPACING)), 2, 20000);
    const float half = builder.Width() * 0.5f + builder.EdgeWidth();
    const glm::mat4 toLocal = builder.GetTransform().WorldToLocalMatrix();
    const glm::mat3 toLocalDir(toLocal);
    const glm::vec3 up(0, 1, 0);
    for (int i = 0; i <= n; ++i) {
        const double percent = static_cast<double>(i) / n;
        const glm::vec3 p = spline->EvaluatePosition(percent);
        glm::vec3 right = glm::cross(up, spline->EvaluateDirection(percent));
        // A vertical road direction has no cross product with up, and normalising zero would give
        // NaN.
        if (glm::length(right) < 1e-5f) right = glm::vec3(1, 0, 0);
        right = glm::normalize(right);
        for (float side : {-1.0f, 1.0f}) {
            glm::vec3 inner = p + right * (side * half) - up * GROUND_BELOW_ROAD;
            glm::vec3 outer = inner + right * (side * SKIRT_WIDTH) - up * (SKIRT_WIDTH * SKIRT_SLOPE);
            // Perpendicular to the slope: going outwards by 1 drops SKIRT_SLOPE, which cancels in
            // the dot product.
            glm::vec3 normal = glm::normalize(up + right * (side * SKIRT_SLOPE));
            for (const glm::vec3& v : {inner, outer}) {
                out.positions.push_back(glm::vec3(toLocal * glm::vec4(v, 1.0f)));
                out.normals.push_back(glm::normalize(toLocalDir * normal));
            }
        }
    }
    auto& idx = out.indices[0];
    for (uint32_t i = 0; i < static_cast<uint32_t>(n); ++i) {
        for (uint32_t side = 0; side < 2; ++side) {
            // Section 1, right side: a = 6 and b = 7, with c = 10 and d = 11 in the next section.
            uint32_t a = i * 4 + side * 2, b = a + 1, c = a + 4, d = a + 5;
            idx.insert(idx.end(), {a, b, c, b, d, c});
        }
    }
}

void BuildGroundTile(MeshData& out) {
    out.Clear();
    out.indices.resize(1);
    out.positions = {{-0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f}};
    out.normals.assign(4, glm::vec3(0, 1, 0));
    out.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    out.indices[0] = {0, 1, 2, 0, 2, 3};
}

glm::mat4 GroundTilePlacement(glm::vec3 eye, glm::vec3 forward, float roadBottom, float reach) {
    glm::vec3 centre = eye + forward * (GROUND_SIZE * 0.3f);
    float side = GROUND_SIZE;
    // A reach of 200 gives a side of 400; from 300 up, infinity included, the full tile stays.
    if (reach > 0.0f && reach * 2.0f < GROUND_SIZE) {
        centre = eye;
        side = reach * 2.0f;
    }
    glm::mat4 model = glm::translate(glm::mat4(1.0f), glm::vec3(centre.x, roadBottom - GROUND_BELOW_ROAD, centre.z));
    return glm::scale(model, glm::vec3(side, 1.0f, side));
}

void SkyRegion(const glm::mat4& inverseViewProjection, glm::vec3 eye, std::vector<glm::vec2>& fan) {
    fan.clear();
    // The point of the far plane behind a pixel, in homogeneous form, is affine in the pixel's
    // position, so its height over the eye times its w is too: a plane's rise, whose sign is
    // the ray's (w is positive on the far plane of a perspective).
    auto rise = [&](glm::vec2 p) {
        const glm::vec4 far = inverseViewProjection * glm::vec4(p, 1.0f, 1.0f);
        return far.y - eye.y * far.w;
    };
    const glm::vec2 screen[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    // The screen's square cut by the line where the rise is 0 (one step of Sutherland-Hodgman).
    for (int i = 0; i < 4; ++i) {
        const glm::vec2 a = screen[i], b = screen[(i + 1) % 4];
        const float ra = rise(a), rb = rise(b);
        if (ra > 0.0f) fan.push_back(a);
        // Rises of 1 and -3 cut the edge a quarter of the way along. The signs differ here, so the
        // divisor is never zero.
        if ((ra > 0.0f) != (rb > 0.0f)) fan.push_back(a + (b - a) * (ra / (ra - rb)));
    }
    if (fan.size() < 3) fan.clear();
}

}  // namespace engine
