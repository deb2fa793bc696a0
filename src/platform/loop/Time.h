#pragma once
// Time: the clocks game code reads. Headless runs advance by a fixed step each frame, so
// every clock is simulated and a race is repeatable; a windowed run feeds the real delta.
namespace engine {

class Time {
public:
    static constexpr float HEADLESS_STEP = 1.0f / 60.0f;
    // A real frame longer than this is clamped, so a stall (a dragged window, a debugger
    // break) does not teleport the runners.
    static constexpr float MAX_REAL_DELTA = 0.1f;

    float DeltaTime() const { return m_deltaTime; }
    float UnscaledDeltaTime() const { return m_unscaledDeltaTime; }
    float TimeScale() const { return m_timeScale; }
    // Negative scales are treated as 0 (paused).
    void SetTimeScale(float scale) { m_timeScale = scale > 0.0f ? scale : 0.0f; }
    double ScaledTime() const { return m_scaledTime; }
    double UnscaledTime() const { return m_unscaledTime; }
    int FrameCount() const { return m_frameCount; }

    bool UsesFixedStep() const { return m_useFixedStep; }
    float FixedStep() const { return m_fixedStep; }
    void UseFixedStep(float step) {
        m_useFixedStep = true;
        m_fixedStep = step;
    }
    void UseRealClock() { m_useFixedStep = false; }
    int TargetFrameRate() const { return m_targetFrameRate; }
    void SetTargetFrameRate(int fps) { m_targetFrameRate = fps; }

    // Called by the engine at the start of each frame with the real time since the last one.
    void BeginFrame(float realDelta);
    void EndFrame() { m_inFrame = false; }
    // The frame that work started now belongs to: this one inside a Tick, the next one when
    // called between frames (from a test or a command before its first Tick).
    int SchedulingFrame() const { return m_inFrame ? m_frameCount : m_frameCount + 1; }

private:
    float m_deltaTime = 0.0f;
    float m_unscaledDeltaTime = 0.0f;
    float m_timeScale = 1.0f;
    double m_scaledTime = 0.0;
    double m_unscaledTime = 0.0;
    int m_frameCount = 0;
    bool m_inFrame = false;
    bool m_useFixedStep = true;
    float m_fixedStep = HEADLESS_STEP;
    int m_targetFrameRate = 60;
};

}  // namespace engine
