// The render scale's choice from the screen's size and frame times: fixed scales are kept
// (clamped), an automatic one starts within the pixel budget, frames that miss the budget step
// the scale down, frames that keep it step it back up after a while, a level that failed waits
// longer for its next try, and pauses count for nothing.
#include "platform/render/RenderScale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using engine::RenderScale;

constexpr double BUDGET = 1.0 / 60.0;

void Windows(RenderScale& scale, int windows, double seconds) {
    for (int i = 0; i < windows * RenderScale::WINDOW_FRAMES; ++i) scale.OnFrame(seconds);
}

TEST(RenderScale, AFixedScaleIsKeptWithinItsBoundsWhateverTheFramesTake) {
    struct Case {
        float asked;
        float kept;
    };
    for (const Case& c : {Case{1.0f, 1.0f}, Case{0.75f, 0.75f}, Case{0.5f, 0.5f}, Case{0.2f, 0.5f}, Case{3.0f, 1.0f}}) {
        RenderScale scale;
        scale.Set(c.asked);
        EXPECT_FALSE(scale.IsAutomatic());
        Windows(scale, 4, BUDGET * 3);
        EXPECT_EQ(scale.Current(), c.kept) << "asked " << c.asked;
    }
    for (float automatic : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        RenderScale scale;
        scale.Set(0.7f);
        scale.Set(automatic);
        EXPECT_TRUE(scale.IsAutomatic()) << automatic;
    }
}

// The soft shadow edges go first, at scale 1; then the scale steps down through every level.
TEST(RenderScale, SlowFramesStepDownAStepAWindowToTheLeast) {
    RenderScale scale;
    EXPECT_EQ(scale.Current(), 1.0f);
    EXPECT_TRUE(scale.SoftShadows());
    Windows(scale, 1, BUDGET);
    EXPECT_EQ(scale.Current(), 1.0f) << "frames on budget";
    EXPECT_TRUE(scale.SoftShadows());
    Windows(scale, 1, BUDGET * 2);
    EXPECT_EQ(scale.Current(), 1.0f) << "the soft edges are given up before any pixels";
    EXPECT_FALSE(scale.SoftShadows());
    for (size_t level = 1; level < RenderScale::LEVELS.size(); ++level) {
        Windows(scale, 1, BUDGET * 2);
        EXPECT_EQ(scale.Current(), RenderScale::LEVELS[level]);
        EXPECT_FALSE(scale.SoftShadows());
    }
    Windows(scale, 3, BUDGET * 2);
    EXPECT_EQ(scale.Current(), RenderScale::MINIMUM);
    RenderScale fixed;
    fixed.Set(0.5f);
    Windows(fixed, 3, BUDGET * 2);
    EXPECT_TRUE(fixed.SoftShadows()) << "a fixed scale keeps what the renderer was asked for";
    // A window only just over the budget is no miss.
    RenderScale near;
    Windows(near, 2, BUDGET * 1.1);
    EXPECT_EQ(near.Current(), 1.0f);
}

TEST(RenderScale, AnAutomaticScaleStartsWithinThePixelBudgetForTheScreensSize) {
    struct Case {
        int width, height;
        float start;
    };
    // 540x960 and 720x1280 fit whole; 1080x1920 fits at 0.6 (0.7 would be 1.02 million pixels);
    // a screen too large for the least level starts at it.
    for (const Case& c : {Case{540, 960, 1.0f}, Case{720, 1280, 1.0f}, Case{800, 1400, 0.85f}, Case{1080, 1920, 0.6f},
                          Case{1440, 2560, 0.5f}, Case{4000, 4000, 0.5f}, Case{0, 0, 1.0f}}) {
        RenderScale scale;
        scale.SetScreen(c.width, c.height);
        EXPECT_EQ(scale.Current(), c.start) << c.width << "x" << c.height;
        EXPECT_EQ(scale.SoftShadows(), c.start == 1.0f) << c.width << "x" << c.height;
        if (c.start > RenderScale::MINIMUM) {
            EXPECT_LE(c.width * c.height * scale.Current() * scale.Current(), RenderScale::PIXEL_BUDGET + 1.0)
                << c.width << "x" << c.height;
        }
    }
    RenderScale scale;
    scale.SetScreen(1080, 1920);
    Windows(scale, 1, BUDGET * 3);
    EXPECT_EQ(scale.Current(), 0.5f) << "slow frames step down from where the size put it";
    scale.SetScreen(1080, 1920);
    EXPECT_EQ(scale.Current(), 0.5f) << "the same size again changes nothing";
    scale.SetScreen(540, 960);
    EXPECT_EQ(scale.Current(), 1.0f) << "a new size starts again";
    scale.Set(0.7f);
    scale.SetScreen(1080, 1920);
    EXPECT_EQ(scale.Current(), 0.7f) << "a fixed scale stays fixed";
}

TEST(RenderScale, PausesAndNonsenseAreNoEvidence) {
    RenderScale scale;
    for (double gap : {10.0, -1.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()})
        Windows(scale, 2, gap);
    EXPECT_EQ(scale.Current(), 1.0f);
}

TEST(RenderScale, KeptFramesTryTheLevelAboveAndAFailedLevelWaitsTwiceAsLong) {
    RenderScale scale;
    Windows(scale, 1, BUDGET * 2);  // the soft edges failed: hard ones, still at 1
    ASSERT_FALSE(scale.SoftShadows());
    Windows(scale, RenderScale::PATIENCE_WINDOWS * 2, BUDGET);
    ASSERT_TRUE(scale.SoftShadows()) << "kept frames try the soft edges again";
    Windows(scale, 2, BUDGET * 2);  // soft, then hard at 1 failed: down to the second level
    ASSERT_EQ(scale.Current(), RenderScale::LEVELS[1]);
    // Level 1 failed once, so its next try waits twice the patience.
    Windows(scale, 2 * RenderScale::PATIENCE_WINDOWS - 1, BUDGET);
    EXPECT_EQ(scale.Current(), RenderScale::LEVELS[1]) << "not yet";
    Windows(scale, 1, BUDGET);
    EXPECT_EQ(scale.Current(), 1.0f) << "tried again";
    Windows(scale, 1, BUDGET * 2);  // and failed again
    ASSERT_EQ(scale.Current(), RenderScale::LEVELS[1]);
    Windows(scale, 4 * RenderScale::PATIENCE_WINDOWS - 1, BUDGET);
    EXPECT_EQ(scale.Current(), RenderScale::LEVELS[1]) << "waits four times the patience now";
    Windows(scale, 1, BUDGET);
    EXPECT_EQ(scale.Current(), 1.0f);
    // A slower budget (a page saving battery) makes the same frames good ones.
    RenderScale saver;
    saver.SetFrameBudget(1.0 / 30.0);
    Windows(saver, 3, BUDGET * 1.9);
    EXPECT_EQ(saver.Current(), 1.0f);
}

}  // namespace
