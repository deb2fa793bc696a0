/*
 * Checks that a seeded random generator repeats its stream and that its integer, float, unit and
 * colour draws stay inside the requested ranges. Tables of ranges feed the parameterised tests,
 * which draw thousands of samples per row and check bounds and, for integers and floats, spread as
 * well. Generators are local to each test and start from fixed seeds, so no state passes between
 * tests and a failing draw comes back on the next run. The last test ties the seed and the draw
 * count together as enough to resume a stream.
 */
#include "platform/random/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>
#include <vector>

namespace {

using engine::Random;

// Mixes the three kinds of draw in a fixed order, so a kind that consumed a different amount of
// the stream would shift all that follows. A double holds int and float values exactly, which lets
// the callers compare whole vectors with ==. The generator is left advanced by n rounds.
std::vector<double> Draws(Random& r, int n) {
    std::vector<double> out;
    for (int i = 0; i < n; ++i) {
        out.push_back(r.Range(0, 1000));
        out.push_back(r.Range(-5.0f, 5.0f));
        out.push_back(r.Value());
    }
    return out;
}

TEST(RandomTest, TheSameSeedGivesTheSameStream) {
    Random a(1234), b(1234), c(1235);
    std::vector<double> first = Draws(a, 500);
    EXPECT_EQ(first, Draws(b, 500));
    EXPECT_NE(first, Draws(c, 500));
    a.Seed(1234);  // re-seeding starts over
    EXPECT_EQ(Draws(a, 500), first);
    Random d, e(Random::DEFAULT_SEED);
    EXPECT_EQ(Draws(d, 50), Draws(e, 50));
}

TEST(RandomTest, TheStreamDoesNotDependOnTheLibraryVendor) {
    // mt19937's 10000th output is fixed by the C++ standard; the ranges are our own
    // arithmetic on it, so the same seed gives the same levels everywhere.
    Random r(Random::DEFAULT_SEED);
    std::mt19937 reference(Random::DEFAULT_SEED);
    for (int i = 0; i < 1000; ++i) {
        uint32_t raw = reference();
        // Scales 32 bits to 0..9 by taking the high word of the product: raw 2147483648 gives 5
        // and the largest raw, 4294967295, gives 9. The product needs 64 bits. As the reference
        // advances once per pass, this also pins an integer draw to one output of the engine.
        int expected = static_cast<int>((static_cast<uint64_t>(raw) * 10u) >> 32);
        ASSERT_EQ(r.Range(0, 10), expected) << "draw " << i;
    }
}

struct IntCase {
    int min, max;
};

class RandomIntTest : public ::testing::TestWithParam<IntCase> {};

TEST_P(RandomIntTest, StaysInTheHalfOpenRange) {
    const auto [min, max] = GetParam();
    Random r(99);
    // Bounds are inclusive: {0, 10} gives 0..9, while the reversed {10, 0} gives 1..10. Equal ends
    // would give an empty interval here, so the assertions below use min itself for them. The
    // 64-bit type also keeps the span of INT_MIN to INT_MAX from overflowing.
    int64_t lo = min < max ? min : static_cast<int64_t>(max) + 1;  // [min, max) or (max, min]
    int64_t hi = min < max ? static_cast<int64_t>(max) - 1 : min;
    std::set<int> seen;
    for (int i = 0; i < 20000; ++i) {
        int v = r.Range(min, max);
        ASSERT_GE(v, min == max ? min : lo) << v;
        ASSERT_LE(v, min == max ? min : hi) << v;
        // The cap keeps the set small for wide ranges and can't disturb the coverage check, which
        // looks at spans of 16 at most.
        if (seen.size() < 64) seen.insert(v);
    }
    int64_t span = min == max ? 1 : hi - lo + 1;
    if (span <= 16) {
        EXPECT_EQ(static_cast<int64_t>(seen.size()), span) << "some values never came";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RandomIntTest,
                         ::testing::Values(IntCase{0, 10}, IntCase{-5, 5}, IntCase{3, 4}, IntCase{7, 7},
                                           IntCase{-3, -3}, IntCase{10, 0}, IntCase{-100, 1000000},
                                           IntCase{INT_MIN, INT_MAX}, IntCase{INT_MAX - 2, INT_MAX},
                                           IntCase{INT_MIN, INT_MIN + 3}));

struct FloatCase {
    float min, max;
};

class RandomFloatTest : public ::testing::TestWithParam<FloatCase> {};

TEST_P(RandomFloatTest, StaysInTheClosedRange) {
    const auto [min, max] = GetParam();
    Random r(7);
    float lo = std::min(min, max), hi = std::max(min, max);
    // Both start at the opposite end, so the first draw replaces them.
    float smallest = hi, largest = lo;
    for (int i = 0; i < 20000; ++i) {
        float v = r.Range(min, max);
        ASSERT_GE(v, lo);
        ASSERT_LE(v, hi);
        smallest = std::min(smallest, v);
        largest = std::max(largest, v);
    }
    // Spread over the range, not stuck at one end.
    float width = hi - lo;
    // For {-2, 3} the draws must reach -1.95 or lower and 2.95 or higher. 100.0f and 100.00001f
    // are neighbouring floats, so there both ends themselves must turn up.
    EXPECT_LE(smallest, lo + width * 0.01f);
    EXPECT_GE(largest, hi - width * 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Cases, RandomFloatTest,
                         ::testing::Values(FloatCase{0, 1}, FloatCase{-2, 3}, FloatCase{5, 5}, FloatCase{1, -1},
                                           FloatCase{1e-3f, 1.0000001e-3f}, FloatCase{-1e30f, 1e30f},
                                           FloatCase{100.0f, 100.00001f}));

TEST(RandomTest, ValueIsInTheUnitRange) {
    Random r(3);
    for (int i = 0; i < 20000; ++i) {
        float v = r.Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
    }
}

struct HsvCase {
    float hMin, hMax, sMin, sMax, vMin, vMax, aMin, aMax;
};

class RandomColorTest : public ::testing::TestWithParam<HsvCase> {};

TEST_P(RandomColorTest, ColoursComeFromTheRequestedRanges) {
    const HsvCase& c = GetParam();
    Random r(11);
    const float eps = 1e-5f;
    for (int i = 0; i < 5000; ++i) {
        engine::Color col = r.ColorHSV(c.hMin, c.hMax, c.sMin, c.sMax, c.vMin, c.vMax, c.aMin, c.aMax);
        float mx = std::max({col.r, col.g, col.b}), mn = std::min({col.r, col.g, col.b});
        // Value is the largest channel; saturation is (max - min) / max.
        ASSERT_GE(mx, c.vMin - eps);
        ASSERT_LE(mx, c.vMax + eps);
        // Saturation divides by the largest channel, so near black it is undefined or mostly
        // rounding error.
        if (mx > 1e-3f) {
            float s = (mx - mn) / mx;
            ASSERT_GE(s, c.sMin - 1e-3f);
            ASSERT_LE(s, c.sMax + 1e-3f);
        }
        ASSERT_GE(col.a, c.aMin - eps);
        ASSERT_LE(col.a, c.aMax + eps);
        // Hue from red towards yellow: red is the largest channel and blue the smallest.
        if (c.hMax <= 1.0f / 6.0f && mx - mn > 1e-3f) {
            ASSERT_FLOAT_EQ(col.r, mx);
            ASSERT_FLOAT_EQ(col.b, mn);
        }
        for (float ch : {col.r, col.g, col.b}) {
            ASSERT_GE(ch, 0.0f);
            ASSERT_LE(ch, 1.0f);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RandomColorTest,
                         ::testing::Values(HsvCase{0, 1, 0, 1, 0, 1, 1, 1}, HsvCase{0, 1.0f / 6.0f, 1, 1, 1, 1, 1, 1},
                                           HsvCase{0, 1, 0, 0, 0.2f, 0.4f, 0, 1},
                                           HsvCase{0.5f, 0.6f, 0.3f, 0.6f, 0.7f, 0.9f, 0.5f, 0.5f}));

TEST(ColorTest, HsvPrimaries) {
    struct Case {
        float h;
        engine::Color expected;
    };
    for (Case c : {Case{0, {1, 0, 0, 1}}, Case{1.0f / 3.0f, {0, 1, 0, 1}}, Case{2.0f / 3.0f, {0, 0, 1, 1}},
                   Case{1, {1, 0, 0, 1}}, Case{0.5f, {0, 1, 1, 1}}}) {
        engine::Color got = engine::Color::FromHSV(c.h, 1, 1);
        EXPECT_NEAR(got.r, c.expected.r, 1e-5f) << c.h;
        EXPECT_NEAR(got.g, c.expected.g, 1e-5f) << c.h;
        EXPECT_NEAR(got.b, c.expected.b, 1e-5f) << c.h;
    }
    // Zero saturation makes the hue irrelevant: all three channels equal the value exactly.
    engine::Color grey = engine::Color::FromHSV(0.3f, 0, 0.5f, 0.25f);
    EXPECT_EQ(grey, (engine::Color{0.5f, 0.5f, 0.5f, 0.25f}));
}

// A replay restores the stream from the seed and the count of numbers drawn, whatever mix of
// draws made the count.
TEST(RandomTest, RestoreContinuesTheStreamWhereTheCountLeftIt) {
    engine::Random run(1234u);
    run.Range(0, 10);
    run.Value();
    run.ColorHSV();
    run.Range(-3.0f, 8.0f);
    EXPECT_EQ(run.LastSeed(), 1234u);
    // One number for each Range and Value call leaves four for ColorHSV.
    EXPECT_EQ(run.Draws(), 7u);
    engine::Random replay;
    replay.Restore(run.LastSeed(), run.Draws());
    EXPECT_EQ(replay.Draws(), run.Draws());
    // Both generators advance once per pass, so a restore that was off by even one number would
    // show here.
    for (int i = 0; i < 50; ++i) EXPECT_EQ(replay.Range(0, 1000000), run.Range(0, 1000000)) << i;
    run.Seed(99u);
    EXPECT_EQ(run.Draws(), 0u);
    EXPECT_EQ(run.LastSeed(), 99u);
}

}  // namespace
