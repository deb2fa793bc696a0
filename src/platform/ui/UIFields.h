#pragma once
// Field types whose range the loader checks, so that a designer's out-of-range value is
// reported with its file and JSON path instead of producing a broken layout at run time.
#include <glm/glm.hpp>

#include "platform/content/Reflection.h"

namespace engine {

// A number in 0..1.
struct UnitFloat {
    float value = 0.0f;
};

// Two numbers, both greater than 0.
struct PositiveSize {
    glm::vec2 value{1.0f, 1.0f};
};

template <>
struct FieldCodec<UnitFloat> {
    static void Read(const ContentValue& j, UnitFloat& out, BindContext& ctx) {
        float v = 0.0f;
        FieldCodec<float>::Read(j, v, ctx);
        if (v < 0.0f || v > 1.0f) ctx.Fail("expected a number from 0 to 1");
        out.value = v;
    }
};

template <>
struct FieldCodec<PositiveSize> {
    static void Read(const ContentValue& j, PositiveSize& out, BindContext& ctx) {
        glm::vec2 v{0.0f};
        ReadNumbers<2>(j, &v.x, ctx, "an array of 2 numbers greater than 0");
        if (!(v.x > 0.0f && v.y > 0.0f)) ctx.Fail("expected an array of 2 numbers greater than 0");
        out.value = v;
    }
};

}  // namespace engine
