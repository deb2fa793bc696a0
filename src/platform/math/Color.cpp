/*
 * Turns hue, saturation and value into RGB by blending within one of six hue sectors; alpha passes
 * through unclamped.
 */
#include "platform/math/Color.h"

#include <algorithm>
#include <cmath>

namespace engine {

Color Color::FromHSV(float h, float s, float v, float a) {
    h = h - std::floor(h);
    s = std::clamp(s, 0.0f, 1.0f);
    v = std::clamp(v, 0.0f, 1.0f);
    float sector = h * 6.0f;
    // A tiny negative hue can round to exactly 1 when wrapped, giving sector 6; the modulo returns
    // it to 0.
    int i = static_cast<int>(sector) % 6;
    float f = sector - std::floor(sector);
    float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (i) {
        case 0:
            return {v, t, p, a};
        case 1:
            return {q, v, p, a};
        case 2:
            return {p, v, t, a};
        case 3:
            return {p, q, v, a};
        case 4:
            return {t, p, v, a};
        default:
            return {v, p, q, a};
    }
}

}  // namespace engine
