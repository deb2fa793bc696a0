/*
 * Checks the keyframe curve on its own, without an engine: evaluation between keys, the two preset
 * shapes, the wrap modes outside the key range, and reading from JSON. Expected values come from
 * closed formulas or hand arithmetic, so the tests share no math with the curve. Read turns JSON
 * text into a curve and is used both for the accepted form and for the rejected ones, where the
 * error must carry the file name and the JSON path.
 */
#include "platform/animation/AnimationCurve.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::AnimationCurve;
using engine::Keyframe;
using engine::WrapMode;

// Cubic Hermite segments reproduce any cubic exactly when the keys carry its values and
// slopes, so a cubic is an independent oracle for the evaluation between keys.
TEST(AnimationCurveTest, KeysWithTangentsReproduceACubic) {
    // dp is the derivative of p and serves as both tangents of each key, so neighbouring segments
    // join without a kink.
    auto p = [](double t) { return t * t * t - 2 * t * t + 0.5 * t + 1; };
    auto dp = [](double t) { return 3 * t * t - 4 * t + 0.5; };
    std::vector<Keyframe> keys;
    for (double t : {2.0, 0.0, 0.7})  // out of order on purpose: the curve sorts them
        keys.push_back({float(t), float(p(t)), float(dp(t)), float(dp(t))});
    AnimationCurve curve(keys);
    // Adding 0.05 repeatedly can miss 0.7 and 2.0 by rounding, so the keys get a check of their
    // own, with a tighter bound.
    for (double t = 0.0; t <= 2.0; t += 0.05) EXPECT_NEAR(curve.Evaluate(float(t)), p(t), 1e-4) << "t = " << t;
    for (double t : {0.0, 0.7, 2.0}) EXPECT_NEAR(curve.Evaluate(float(t)), p(t), 1e-5) << "at the key " << t;
}

TEST(AnimationCurveTest, TangentsShapeTheSegment) {
    // Same end values; a steep out tangent makes the curve rise faster at first.
    AnimationCurve flat({{0, 0, 0, 0}, {1, 1, 0, 0}});
    // At 0.2 the flat curve gives 3 * 0.04 - 2 * 0.008 = 0.104; the out tangent of 4 adds 4 *
    // 0.128 = 0.512.
    AnimationCurve steep({{0, 0, 0, 4}, {1, 1, 0, 0}});
    EXPECT_GT(steep.Evaluate(0.2f), flat.Evaluate(0.2f) + 0.1f);
    EXPECT_NEAR(steep.Evaluate(1.0f), 1.0f, 1e-6);
    EXPECT_NEAR(flat.Evaluate(0.0f), 0.0f, 1e-6);
}

TEST(AnimationCurveTest, Presets) {
    // The arguments are two points, (1, 2) and (3, 6), so the slope is 4 / 2 and the value is 2t.
    AnimationCurve line = AnimationCurve::Linear(1, 2, 3, 6);
    for (float t = 1.0f; t <= 3.0f; t += 0.125f) EXPECT_NEAR(line.Evaluate(t), 2 * t, 1e-5) << t;

    AnimationCurve ease = AnimationCurve::EaseInOut();
    for (float s = 0.0f; s <= 1.0f; s += 0.125f) EXPECT_NEAR(ease.Evaluate(s), 3 * s * s - 2 * s * s * s, 1e-5) << s;
    // Flat at both ends: the slope there vanishes.
    EXPECT_NEAR((ease.Evaluate(0.001f) - ease.Evaluate(0.0f)) / 0.001f, 0.0f, 0.01f);
    // Near an end the curve moves by about 3 * 0.001², which makes the measured slope about 0.003,
    // inside the 0.01 bound.
    EXPECT_NEAR((ease.Evaluate(1.0f) - ease.Evaluate(0.999f)) / 0.001f, 0.0f, 0.01f);
}

TEST(AnimationCurveTest, ExtrapolationModes) {
    struct Case {
        // pre applies before the first key and post after the last. Pairing each mode with Clamp
        // shows that neither side uses the other's mode.
        WrapMode pre, post;
        float time, expected;
    };
    // On the line from (0, 0) to (1, 1), the value is the wrapped time.
    const Case cases[] = {
        {WrapMode::Clamp, WrapMode::Clamp, 1.5f, 1.0f},       {WrapMode::Clamp, WrapMode::Clamp, -0.5f, 0.0f},
        {WrapMode::Clamp, WrapMode::Loop, 1.25f, 0.25f},      {WrapMode::Clamp, WrapMode::Loop, 3.75f, 0.75f},
        {WrapMode::Loop, WrapMode::Clamp, -0.25f, 0.75f},     {WrapMode::Loop, WrapMode::Clamp, 1.25f, 1.0f},
        {WrapMode::Clamp, WrapMode::PingPong, 1.25f, 0.75f},  {WrapMode::Clamp, WrapMode::PingPong, 2.25f, 0.25f},
        {WrapMode::PingPong, WrapMode::Clamp, -0.25f, 0.25f}, {WrapMode::PingPong, WrapMode::Clamp, -1.25f, 0.75f},
    };
    for (const Case& c : cases) {
        // Keys are time, value, in tangent, out tangent. With slopes of 1 the segment is exactly
        // the line.
        AnimationCurve curve({{0, 0, 1, 1}, {1, 1, 1, 1}}, c.pre, c.post);
        EXPECT_NEAR(curve.Evaluate(c.time), c.expected, 1e-5)
            << "pre " << int(c.pre) << " post " << int(c.post) << " at " << c.time;
    }
}

TEST(AnimationCurveTest, EdgeShapes) {
    EXPECT_EQ(AnimationCurve().Evaluate(3.0f), 0.0f);
    // One key spans no time, so there is no period to wrap by; both sides must still give its
    // value.
    AnimationCurve single({{2, 5, 0, 0}}, WrapMode::Loop, WrapMode::PingPong);
    EXPECT_EQ(single.Evaluate(-10.0f), 5.0f);
    EXPECT_EQ(single.Evaluate(10.0f), 5.0f);
    // Added latest first, so AddKey has to keep the keys in time order. Halfway between flat keys
    // the value is the mean, 5.
    AnimationCurve added;
    added.AddKey({1, 10, 0, 0});
    added.AddKey({0, 0, 0, 0});
    EXPECT_NEAR(added.Evaluate(0.5f), 5.0f, 1e-5);
}

engine::AnimationCurve Read(const std::string& text) {
    engine::BindContext ctx;
    // Becomes the File() of a ContentError thrown while reading.
    ctx.file = "curve.json";
    AnimationCurve curve;
    engine::FieldCodec<AnimationCurve>::Read(engine::ContentValue::parse(text), curve, ctx);
    return curve;
}

TEST(AnimationCurveTest, ContentForm) {
    AnimationCurve curve =
        Read(R"({"keys": [[1, 1, 1, 1], [0, 0, 1, 1], [2, 0]], "preWrap": "Loop", "postWrap": "PingPong"})");
    ASSERT_EQ(curve.Keys().size(), 3u);
    // Sorted on reading: the key written second comes first. The key [2, 0] names no tangents, and
    // they default to 0.
    EXPECT_EQ(curve.Keys()[0].time, 0.0f);
    EXPECT_EQ(curve.Keys()[2].outTangent, 0.0f);
    EXPECT_NEAR(curve.Evaluate(0.5f), 0.5f, 1e-5);
    EXPECT_NEAR(curve.Evaluate(-0.5f), curve.Evaluate(1.5f), 1e-5);  // pre loops over the 2 s span
    EXPECT_NEAR(curve.Evaluate(2.5f), curve.Evaluate(1.5f), 1e-5);   // post mirrors at the end
}

TEST(AnimationCurveTest, BadContentNamesThePath) {
    struct Case {
        const char* text;
        const char* path;
    };
    // A key has two or four numbers, so three fail. 1e39 is valid JSON but beyond float range, and
    // an unknown field is an error at its own name.
    const Case cases[] = {
        {R"([[0, 1]])", "/"},
        {R"({"keys": [[0, 1], [1, 2, 3]]})", "/keys/1"},
        {R"({"keys": [[0, "a"]]})", "/keys/0/1"},
        {R"({"keys": [[0, 1e39]]})", "/keys/0/1"},
        {R"({"keys": {}})", "/keys"},
        {R"({"keys": [], "postWrap": "Bounce"})", "/postWrap"},
        {R"({"keys": [], "wrap": "Loop"})", "/wrap"},
    };
    for (const Case& c : cases) {
        try {
            Read(c.text);
            ADD_FAILURE() << c.text << " was accepted";
        } catch (const engine::ContentError& e) {
            EXPECT_EQ(e.JsonPath(), c.path) << c.text << ": " << e.what();
            EXPECT_EQ(e.File(), "curve.json");
        }
    }
}

}  // namespace
