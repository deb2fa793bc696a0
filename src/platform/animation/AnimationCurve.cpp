/*
 * Evaluates keyframed curves and reads them from content. The constructor and AddKey keep the keys
 * in time order, which the binary search in Evaluate depends on. Evaluate first brings the time
 * into the key range through Wrap, then blends the two keys around it. The content reader gathers
 * keys and modes into locals and builds the curve through the constructor, so keys may be listed
 * in any order.
 */
#include "platform/animation/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace engine {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys, WrapMode pre, WrapMode post)
    : m_keys(std::move(keys)), m_preWrap(pre), m_postWrap(post) {
    // Stable, so two keys at one time keep their given order and form a step: the curve runs up to
    // the first one's value and takes the second's from that time on.
    std::stable_sort(m_keys.begin(), m_keys.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    return AnimationCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    // From (0, 0) to (2, 1) the slope is 0.5 on both facing tangents, which makes the cubic a
    // straight line. Equal times would divide by zero.
    float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
    return AnimationCurve({{t0, v0, 0, slope}, {t1, v1, slope, 0}});
}

void AnimationCurve::AddKey(const Keyframe& key) {
    // Lands after keys of the same time, the order the constructor's stable sort gives too.
    auto at =
        std::upper_bound(m_keys.begin(), m_keys.end(), key.time, [](float t, const Keyframe& k) { return t < k.time; });
    m_keys.insert(at, key);
}

float AnimationCurve::Wrap(float time) const {
    float start = m_keys.front().time, end = m_keys.back().time, span = end - start;
    // All keys share one time, and fmod by zero would give NaN. Evaluate then finds no later key
    // and returns the last value.
    if (span <= 0.0f) return start;
    // A time inside the range, both ends included, takes Clamp and stays as it is, so a looping
    // curve still shows its last key at exactly the end time.
    WrapMode mode = time < start ? m_preWrap : (time > end ? m_postWrap : WrapMode::Clamp);
    switch (mode) {
        case WrapMode::Clamp:
            return std::clamp(time, start, end);
        case WrapMode::Loop: {
            // fmod keeps the sign of the time: with keys from 0 to 2, -0.5 stays -0.5 and needs
            // the span added to become 1.5.
            float t = std::fmod(time - start, span);
            return start + (t < 0 ? t + span : t);
        }
        case WrapMode::PingPong: {
            // One period is there and back: with keys from 0 to 2, time 3 lies past the turn and
            // mirrors to 4 - 3 = 1.
            float t = std::fmod(time - start, 2 * span);
            if (t < 0) t += 2 * span;
            return start + (t > span ? 2 * span - t : t);
        }
    }
    return time;
}

float AnimationCurve::Evaluate(float time) const {
    if (m_keys.empty()) return 0.0f;
    if (m_keys.size() == 1) return m_keys.front().value;
    float t = Wrap(time);
    auto next =
        std::upper_bound(m_keys.begin(), m_keys.end(), t, [](float v, const Keyframe& k) { return v < k.time; });
    if (next == m_keys.begin()) return m_keys.front().value;
    if (next == m_keys.end()) return m_keys.back().value;
    const Keyframe& a = *(next - 1);
    const Keyframe& b = *next;
    float dt = b.time - a.time;
    if (dt <= 0.0f) return b.value;
    float s = (t - a.time) / dt;
    float s2 = s * s, s3 = s2 * s;
    // Cubic Hermite basis; tangents are slopes per unit time, hence the dt.
    return (2 * s3 - 3 * s2 + 1) * a.value + (s3 - 2 * s2 + s) * dt * a.outTangent + (-2 * s3 + 3 * s2) * b.value +
           (s3 - s2) * dt * b.inTangent;
}

template <>
struct EnumTraits<WrapMode> {
    static std::span<const std::pair<std::string_view, WrapMode>> Entries() {
        static constexpr std::pair<std::string_view, WrapMode> entries[] = {
            {"Clamp", WrapMode::Clamp}, {"Loop", WrapMode::Loop}, {"PingPong", WrapMode::PingPong}};
        return entries;
    }
};

void FieldCodec<AnimationCurve>::Read(const ContentValue& j, AnimationCurve& out, BindContext& ctx) {
    if (!j.is_object()) ctx.Fail("expected a curve: {\"keys\": [[time, value, inTangent, outTangent], ...]}");
    std::vector<Keyframe> keys;
    WrapMode pre = WrapMode::Clamp, post = WrapMode::Clamp;
    for (auto it = j.begin(); it != j.end(); ++it) {
        ctx.Child(it.key(), [&] {
            if (it.key() == "preWrap")
                FieldCodec<WrapMode>::Read(it.value(), pre, ctx);
            else if (it.key() == "postWrap")
                FieldCodec<WrapMode>::Read(it.value(), post, ctx);
            else if (it.key() == "keys") {
                if (!it.value().is_array()) ctx.Fail("expected an array of keys");
                for (size_t i = 0; i < it.value().size(); ++i) {
                    ctx.Child(std::to_string(i), [&] {
                        const ContentValue& k = it.value()[i];
                        if (!k.is_array() || (k.size() != 2 && k.size() != 4))
                            ctx.Fail("expected a key [time, value] or [time, value, inTangent, outTangent]");
                        // A two-number key leaves both tangents at zero, hence flat.
                        float numbers[4] = {0, 0, 0, 0};
                        for (size_t n = 0; n < k.size(); ++n)
                            ctx.Child(std::to_string(n), [&] { FieldCodec<float>::Read(k[n], numbers[n], ctx); });
                        keys.push_back({numbers[0], numbers[1], numbers[2], numbers[3]});
                    });
                }
            } else
                ctx.Fail("unknown key '" + it.key() + "'; expected keys, preWrap or postWrap");
        });
    }
    out = AnimationCurve(std::move(keys), pre, post);
}

}  // namespace engine
