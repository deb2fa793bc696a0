#pragma once
// AnimationCurve: a value over time through keyframes, with cubic Hermite segments shaped by
// each key's in and out tangents. Beyond the first and last key the curve holds the end value
// (Clamp), repeats (Loop) or mirrors back and forth (PingPong).
//
// Content: {"keys": [[time, value, inTangent, outTangent], ...], "preWrap": "Clamp",
// "postWrap": "Clamp"}; a key may be written [time, value] for flat tangents.
#include <vector>

#include "platform/content/Reflection.h"

namespace engine {

struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;
};

enum class WrapMode { Clamp, Loop, PingPong };

class AnimationCurve {
public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys, WrapMode pre = WrapMode::Clamp,
                            WrapMode post = WrapMode::Clamp);
    // 0 → 0 and 1 → 1 with flat ends: the usual ease in and out.
    static AnimationCurve EaseInOut(float timeStart = 0, float valueStart = 0, float timeEnd = 1, float valueEnd = 1);
    static AnimationCurve Linear(float timeStart = 0, float valueStart = 0, float timeEnd = 1, float valueEnd = 1);

    float Evaluate(float time) const;
    const std::vector<Keyframe>& Keys() const { return m_keys; }
    void AddKey(const Keyframe& key);
    bool Empty() const { return m_keys.empty(); }

private:
    float Wrap(float time) const;
    std::vector<Keyframe> m_keys;  // sorted by time
    WrapMode m_preWrap = WrapMode::Clamp;
    WrapMode m_postWrap = WrapMode::Clamp;
    friend struct FieldCodec<AnimationCurve>;
};

template <>
struct FieldCodec<AnimationCurve> {
    static void Read(const ContentValue& j, AnimationCurve& out, BindContext& ctx);
};

}  // namespace engine
