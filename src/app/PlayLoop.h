#pragma once
// PlayLoop: the windowed game, one drawn frame per RunFrame call. The desktop calls it until
// the window closes; a browser's frame callback can call the same function.
//
// Each drawn frame polls the window, runs as many fixed 1/60 s steps as real time asks (at
// most maxStepsPerFrame, so a slow machine slows the game down instead of spiralling),
// and draws once. Frames are shown at the engine's target frame rate (Time::TargetFrameRate:
// 30 shows every other refresh of a 60 Hz display, with two steps each), so the race is the
// same whatever the rate. Pointer events queue into the engine's input as they arrive, so a release
// is seen by the first step after it. Losing focus or being minimised pauses the game.
#include <chrono>
#include <cstdio>
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <vector>

namespace engine {
class Engine;
class GameObject;
class Renderer;
class Window;
}  // namespace engine

namespace lanerush {

class Autopilot;

struct PlayLoopSettings {
    // One fixed step per drawn frame whatever the clock says (screenshots, benchmarks), or
    // stepsPerDrawnFrame of them (a page's long-play check, faster than real time).
    bool stepPerFrame = false;
    int stepsPerDrawnFrame = 1;
    // The most steps one drawn frame may run before the game slows down instead. A page on a
    // slow phone raises it: there the race keeps real time and the frames get fewer pixels.
    int maxStepsPerFrame = 4;
    // A player's game pauses when it loses the focus; a measurement goes on regardless.
    bool pauseOnFocusLoss = true;
    Autopilot* bot = nullptr;  // presses buttons, and steers when it was made to
    bool botSteers = false;
    const std::vector<int>* tapFrames = nullptr;  // race taps to replay, as `sim --taps`
    // Frames at which the bot presses the shown screen's button at once (a sent race's start).
    const std::vector<int>* buttonFrames = nullptr;
    // Race taps heard, by frame number: each frame whose release went to no button, from
    // whichever source, so that `sim --taps` replays them where the race acted on them.
    std::vector<int>* recordedTaps = nullptr;
};

class PlayLoop {
public:
    // The display refresh a target frame rate is divided into.
    static constexpr int DISPLAY_RATE = 60;
    // Display refreshes per shown frame for a target frame rate.
    static int FrameIntervalFor(int targetFrameRate);

    PlayLoop(engine::Engine& engine, engine::Window& window, engine::Renderer& renderer, PlayLoopSettings settings);
    ~PlayLoop();

    // One drawn frame. False once the window was closed (the engine has then quit).
    bool RunFrame();

    // Draws without stepping (a screenshot of what is on screen now).
    void DrawOnly();
    bool IsPaused() const { return m_paused; }
    void Pause();
    void Resume();
    glm::ivec2 DrawSize() const;
    // Draws into an offscreen size instead of the window's (screenshots of any size).
    void SetDrawSize(std::optional<glm::ivec2> size) { m_drawSize = size; }

    // Figures of the frames so far.
    struct Figures {
        int drawnFrames = 0;
        int steps = 0;
        double simSeconds = 0.0;
        double drawSeconds = 0.0;
        long long drawCalls = 0;
    };
    const Figures& GetFigures() const { return m_figures; }
    // Waits for the drawing to finish before the clock stops, so the draw time is honest.
    void SetFinishEachFrame(bool finish) { m_finishEachFrame = finish; }

private:
    void Step();
    void FollowScreenSize();
    void FollowTargetFrameRate();
    void ShowPauseOverlay(bool shown);
    void OnPress(glm::vec2 position);
    void ReportScreen();
    void GameplayEvents_RaceCountdownEvent();

    engine::Engine& m_engine;
    engine::Window& m_window;
    engine::Renderer& m_renderer;
    PlayLoopSettings m_settings;
    std::optional<glm::ivec2> m_drawSize;
    double m_lastTime = -1.0;
    double m_accumulator = 0.0;
    bool m_paused = false;
    float m_timeScaleBeforePause = 1.0f;
    bool m_closed = false;
    bool m_finishEachFrame = false;
    bool m_swallowRelease = false;
    glm::ivec2 m_appliedSize{0, 0};
    int m_appliedFrameRate = 0;
    size_t m_nextTap = 0;
    const void* m_reportedScreen = nullptr;
    Figures m_figures;
};

}  // namespace lanerush
