/*
 * Generates the named meshes as positions, normals, texture coordinates and triangle indices.
 * BuildPrimitive empties the mesh, then has Quad, Revolve and Disc append to it. Each of them
 * offsets its indices by the vertices already present, so a cylinder can be one Revolve and two
 * Discs. Triangles are wound counter-clockwise seen from the side their normal faces.
 */
#include "platform/render/Primitives.h"

#include <cmath>
#include <glm/gtc/constants.hpp>

namespace engine {

namespace {

void Quad(MeshData& m, glm::vec3 origin, glm::vec3 u, glm::vec3 v, glm::vec3 normal) {
    auto base = static_cast<uint32_t>(m.positions.size());
    const glm::vec3 corners[4] = {origin, origin + u, origin + u + v, origin + v};
    const glm::vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        m.positions.push_back(corners[i]);
        m.normals.push_back(normal);
        m.uvs.push_back(uv[i]);
    }
    // Wound counter-clockwise seen from the normal's side.
    bool ccw = glm::dot(glm::cross(u, v), normal) > 0.0f;
    auto& idx = m.indices[0];
    if (ccw)
        idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    else
        idx.insert(idx.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
}

void Cube(MeshData& m) {
    const glm::vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int a = 0; a < 3; ++a) {
        // Cyclic axes make u cross v equal n, so Quad keeps its order for the positive face and
        // reverses it for the negative one.
        glm::vec3 n = axes[a], u = axes[(a + 1) % 3], v = axes[(a + 2) % 3];
        for (float s : {1.0f, -1.0f}) {
            glm::vec3 c = n * (0.5f * s);
            Quad(m, c - 0.5f * u - 0.5f * v, u, v, n * s);
        }
    }
}

// A surface of revolution round y: `profile(t)` gives (radius, y) and the outward normal in
// the rz plane for t in 0..1, from bottom to top.
template <class Profile>
void Revolve(MeshData& m, int segments, int rings, Profile profile) {
    auto base = static_cast<uint32_t>(m.positions.size());
    for (int r = 0; r <= rings; ++r) {
        float t = static_cast<float>(r) / static_cast<float>(rings);
        auto [radius, y, nr, ny] = profile(t);
        // The first and last columns share a position but need separate vertices, as u is 0 on one
        // and 1 on the other.
        for (int s = 0; s <= segments; ++s) {
            float a = glm::two_pi<float>() * static_cast<float>(s) / static_cast<float>(segments);
            float c = std::cos(a), sn = std::sin(a);
            m.positions.push_back({radius * c, y, radius * sn});
            // The nudge keeps normalize from dividing by zero if a profile gives a zero normal.
            m.normals.push_back(glm::normalize(glm::vec3(nr * c, ny, nr * sn) + glm::vec3(0, 1e-6f, 0)));
            m.uvs.push_back({static_cast<float>(s) / static_cast<float>(segments), t});
        }
    }
    auto& idx = m.indices[0];
    const uint32_t row = static_cast<uint32_t>(segments) + 1;
    for (uint32_t r = 0; r < static_cast<uint32_t>(rings); ++r) {
        for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
            // With base 0 and 20 segments a row is 21 vertices, so r = 1, s = 2 gives a = 23, b =
            // 24, c = 44, d = 45.
            uint32_t a = base + r * row + s, b = a + 1, c = a + row, d = c + 1;
            idx.insert(idx.end(), {a, c, b, b, c, d});
        }
    }
}

// Revolve unpacks these by position, so the order must match its binding and each profile.
struct Ring {
    float radius, y, nr, ny;
};

// A fan round a centre vertex. The rim has its own vertices with a flat normal, which keeps the
// edge to a cylinder's wall sharp.
void Disc(MeshData& m, float y, float radius, bool up, int segments) {
    auto centre = static_cast<uint32_t>(m.positions.size());
    glm::vec3 n{0, up ? 1.0f : -1.0f, 0};
    m.positions.push_back({0, y, 0});
    m.normals.push_back(n);
    m.uvs.push_back({0.5f, 0.5f});
    for (int s = 0; s <= segments; ++s) {
        float a = glm::two_pi<float>() * static_cast<float>(s) / static_cast<float>(segments);
        m.positions.push_back({radius * std::cos(a), y, radius * std::sin(a)});
        m.normals.push_back(n);
        m.uvs.push_back({0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
    }
    auto& idx = m.indices[0];
    for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
        uint32_t a = centre + 1 + s, b = a + 1;
        // Angles run from +x towards +z, which is clockwise seen from above, so the upper face
        // takes the rim backwards.
        if (up)
            idx.insert(idx.end(), {centre, b, a});
        else
            idx.insert(idx.end(), {centre, a, b});
    }
}

}  // namespace

bool BuildPrimitive(std::string_view name, MeshData& m, PrimitiveDetail detail) {
    m.Clear();
    // The helpers write to indices[0], so the slot must exist before they run.
    m.indices.resize(1);
    const bool coarse = detail == PrimitiveDetail::Coarse;
    // Only the round shapes use these counts; 20 segments make facets of 18 degrees.
    const int segments = coarse ? 14 : 20;
    const int sphereRings = coarse ? 8 : 12;
    const int capsuleRings = coarse ? 12 : 16;
    if (name == "cube") {
        Cube(m);
    } else if (name == "sphere") {
        Revolve(m, segments, sphereRings, [](float t) {
            // Latitude from -90 to 90 degrees: t = 0 is the bottom pole, t = 0.5 the equator.
            float phi = glm::pi<float>() * (t - 0.5f);
            return Ring{0.5f * std::cos(phi), 0.5f * std::sin(phi), std::cos(phi), std::sin(phi)};
        });
    } else if (name == "capsule") {
        // Two hemispheres of radius 0.5 joined by a cylinder from y -0.5 to 0.5.
        Revolve(m, segments, capsuleRings, [](float t) {
            // An even ring count puts a ring on the lower equator. Of 16, ring 8 lies at y -0.5
            // and ring 9 is 11.25 degrees up the top hemisphere, so the single band between them
            // spans the straight part.
            if (t <= 0.5f) {
                float phi = glm::half_pi<float>() * (t / 0.5f - 1.0f);  // -90..0
                return Ring{0.5f * std::cos(phi), -0.5f + 0.5f * std::sin(phi), std::cos(phi), std::sin(phi)};
            }
            float phi = glm::half_pi<float>() * ((t - 0.5f) / 0.5f);  // 0..90
            return Ring{0.5f * std::cos(phi), 0.5f + 0.5f * std::sin(phi), std::cos(phi), std::sin(phi)};
        });
    } else if (name == "cylinder") {
        // One band is enough for a straight wall.
        Revolve(m, segments, 1, [](float t) { return Ring{0.5f, -1.0f + 2.0f * t, 1.0f, 0.0f}; });
        Disc(m, 1.0f, 0.5f, true, segments);
        Disc(m, -1.0f, 0.5f, false, segments);
    } else if (name == "quad") {
        Quad(m, {-0.5f, -0.5f, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1});
    } else {
        m.Clear();
        return false;
    }
    return true;
}

}  // namespace engine
