/*
 * A colour value that defaults to opaque white, compares channel by channel and converts to a glm
 * vector.
 */
#pragma once
#include <glm/glm.hpp>

namespace engine {

// Linear RGBA in 0..1.
struct Color {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;

    static Color FromHSV(float h, float s, float v, float a = 1.0f);
    glm::vec4 ToVec4() const { return {r, g, b, a}; }
    bool operator==(const Color&) const = default;
};

}  // namespace engine
