/*
 * Maps raw 32-bit draws to integers, floats and colours. Results depend on how many numbers were
 * drawn before, so changing the number or order of draws in any method shifts everything a seed
 * yields afterwards.
 */
#include "platform/random/Random.h"

namespace engine {

int Random::Range(int min, int max) {
    // Equal ends use up no draw, unlike in the float overload.
    if (min == max) return min;
    int64_t span = static_cast<int64_t>(max) - min;
    uint64_t magnitude = static_cast<uint64_t>(span < 0 ? -span : span);
    // Scales by the high half of the product: for Range(0, 10), a draw of 2147483648 gives 5.
    // Range(5, 2) has magnitude 3, so it yields 5, 4 or 3.
    int64_t offset = static_cast<int64_t>((static_cast<uint64_t>(Next()) * magnitude) >> 32);
    return static_cast<int>(span > 0 ? min + offset : min - offset);
}

float Random::Value() {
    return static_cast<float>(static_cast<double>(Next()) / 4294967295.0);
}

float Random::Range(float min, float max) {
    float v = static_cast<float>(min + (static_cast<double>(max) - min) * (static_cast<double>(Next()) / 4294967295.0));
    // Rounding to float may step a hair outside; the ends are promised to hold.
    if (min <= max) return v < min ? min : (v > max ? max : v);
    return v > min ? min : (v < max ? max : v);
}

Color Random::ColorHSV(float hueMin, float hueMax, float saturationMin, float saturationMax, float valueMin,
                       float valueMax, float alphaMin, float alphaMax) {
    // Separate statements fix the draw order, which function arguments would leave unspecified.
    float h = Range(hueMin, hueMax);
    float s = Range(saturationMin, saturationMax);
    float v = Range(valueMin, valueMax);
    float a = Range(alphaMin, alphaMax);
    return Color::FromHSV(h, s, v, a);
}

}  // namespace engine
