#pragma once
// RenderScale: how many of the screen's pixels the 3D scene is drawn at, as a fraction of each
// side. The UI is always drawn at the screen's own resolution; the scene at a smaller scale is
// drawn offscreen and stretched, smoothly filtered, over its rectangle. On a phone's
// high-density screen a scene at three quarters or half the pixels looks nearly the same and
// costs a half or a quarter of the shading.
//
// Fixed, or automatic: the screen's size and then the frame time choose. A screen of more
// pixels than PIXEL_BUDGET starts at the largest level that brings the scene within it (a
// phone's 1080x1920 at 0.6, about 650x1150), a smaller one at the top step: scale 1 with soft
// shadow edges. The soft edges are the first thing given up (their taps cost about a
// full-screen pass each where shading is slow, and a scaled scene blurs its edges anyway).
// Frames that keep missing the
// frame budget step the scale down one level; frames that keep it for a long while try the
// next level up again, and a level that failed waits twice as long before its next try, so a
// machine that cannot hold it does not flicker between two scales.
#include <array>
#include <cstddef>

namespace engine {

class RenderScale {
public:
    static constexpr float AUTOMATIC = 0.0f;
    // The levels the automatic choice moves between, largest first; the last is the least a
    // fixed scale may be.
    static constexpr std::array<float, 5> LEVELS{1.0f, 0.85f, 0.7f, 0.6f, 0.5f};
    static constexpr float MINIMUM = LEVELS.back();
    // The steps the automatic choice moves between: the levels, with soft shadows above the top one.
    struct Step {
        float scale;
        bool softShadows;
    };
    static constexpr std::array<Step, LEVELS.size() + 1> STEPS = [] {
        std::array<Step, LEVELS.size() + 1> steps{Step{LEVELS[0], true}};
        for (std::size_t i = 0; i < LEVELS.size(); ++i) steps[i + 1] = Step{LEVELS[i], false};
        return steps;
    }();
    // Frames a judgement is made over, and how many good windows in a row it takes to try a
    // level up (at first; doubled with each failure there).
    static constexpr int WINDOW_FRAMES = 45;
    static constexpr int PATIENCE_WINDOWS = 8;
    // The scene's pixels an automatic scale starts within: a phone's picture at a sharpness a
    // phone's eye cannot tell from more (as the web page's budget).
    static constexpr double PIXEL_BUDGET = 720.0 * 1280.0;

    // AUTOMATIC, or a fixed scale, clamped to [MINIMUM, 1]; anything not a number is automatic.
    void Set(float scale);
    bool IsAutomatic() const { return m_fixed == AUTOMATIC; }
    // The time a frame may take (1/60 s unless told: a page saving battery asks for 1/30).
    void SetFrameBudget(double seconds);

    // The scale to draw the coming frame at.
    float Current() const;
    // Whether the coming frame may draw soft shadow edges: always at a fixed scale, at the top
    // step only when automatic.
    bool SoftShadows() const;
    // The size of what the scene fills, in pixels, before each frame: a new size starts the
    // automatic choice again from the level that fits PIXEL_BUDGET.
    void SetScreen(int width, int height);
    // One frame's time from the previous frame's start to its own. Gaps much longer than a
    // frame (a pause, a hidden page) are no evidence of the drawing's cost and are ignored.
    void OnFrame(double seconds);

private:
    void Judge(double meanSeconds);

    float m_fixed = AUTOMATIC;
    double m_budget = 1.0 / 60.0;
    int m_step = 0;
    double m_sum = 0.0;
    int m_frames = 0;
    int m_goodWindows = 0;
    double m_screenPixels = 0.0;
    std::array<int, STEPS.size()> m_patience{};
};

}  // namespace engine
