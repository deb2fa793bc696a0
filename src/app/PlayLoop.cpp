#include "app/PlayLoop.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "app/Autopilot.h"
#include "core/GameplayEvents.h"
#include "platform/loop/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/render/gl/GlBuffer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/RectTransform.h"
#include "platform/window/Window.h"
#include "presentation/CameraController.h"
#include "ui/ScreenManager.h"

namespace lanerush {

namespace {

constexpr const char* PAUSE_OVERLAY = "PauseOverlay";
constexpr int PAUSE_SORTING_ORDER = 1000;
const char* PAUSE_TEXT = "Paused, tap to go on";
const char* PAUSE_FONT = "Fonts/UI";

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

}  // namespace

PlayLoop::PlayLoop(engine::Engine& engine, engine::Window& window, engine::Renderer& renderer,
                   PlayLoopSettings settings)
    : m_engine(engine), m_window(window), m_renderer(renderer), m_settings(settings) {
    m_window.OnPointer([this](engine::Window::PointerAction action, glm::vec2 position) {
        engine::Input& input = m_engine.GetInput();
        switch (action) {
            case engine::Window::PointerAction::Press:
                OnPress(position);
                break;
            case engine::Window::PointerAction::Release:
                if (m_swallowRelease)
                    m_swallowRelease = false;
                else if (!m_paused)
                    input.QueueRelease(position);
                break;
            case engine::Window::PointerAction::Move:
                if (!m_paused) input.QueueMove(position);
                break;
        }
    });
    m_window.OnTapKey([this] {
        glm::vec2 centre = glm::vec2(DrawSize()) * 0.5f;
        const bool wasPaused = m_paused;
        OnPress(centre);
        m_swallowRelease = false;
        if (!wasPaused) m_engine.GetInput().QueueRelease(centre);
    });
    m_window.OnFocus([this](bool focused) {
        m_engine.GetWorld().SendApplicationFocus(focused);
        if (!focused && m_settings.pauseOnFocusLoss) Pause();
    });
    m_window.OnIconify([this](bool iconified) {
        if (iconified && m_settings.pauseOnFocusLoss) Pause();
    });
    // Screens made during a step get the real screen size before the step reads input.
    m_engine.SetInputStage([this] { FollowScreenSize(); });
    GameplayEvents::RaceCountdownEvent.Subscribe(BasicDelegate::Of<&PlayLoop::GameplayEvents_RaceCountdownEvent>(this));
}

PlayLoop::~PlayLoop() {
    GameplayEvents::RaceCountdownEvent.Unsubscribe(
        BasicDelegate::Of<&PlayLoop::GameplayEvents_RaceCountdownEvent>(this));
    m_engine.SetInputStage({});
    m_window.OnPointer({});
    m_window.OnTapKey({});
    m_window.OnFocus({});
    m_window.OnIconify({});
}

glm::ivec2 PlayLoop::DrawSize() const {
    return m_drawSize ? *m_drawSize : m_window.FramebufferSize();
}

void PlayLoop::OnPress(glm::vec2 position) {
    if (m_paused) {
        // The tap that ends a pause is the player's "go on", not a move in the race: neither
        // its press nor its release reaches the game.
        Resume();
        m_swallowRelease = true;
        return;
    }
    m_engine.GetInput().QueuePress(position);
}

void PlayLoop::FollowScreenSize() {
    glm::ivec2 size = DrawSize();
    if (size.x <= 0 || size.y <= 0) return;  // minimised
    engine::World& world = m_engine.GetWorld();
    if (size != m_appliedSize) {
        m_appliedSize = size;
        spdlog::debug("screen size {}x{}", size.x, size.y);
        engine::Camera::SetScreenSize(size);
        for (CameraAutoFit* fit : world.FindComponents<CameraAutoFit>())
            if (auto* camera = fit->GetComponent<engine::Camera>())
                camera->SetRect(CameraAutoFit::FitViewport(static_cast<float>(size.x), static_cast<float>(size.y)));
    }
    for (engine::Canvas* canvas : world.FindComponents<engine::Canvas>())
        if (canvas->ScreenSize() != glm::vec2(size))
            canvas->SetScreenSize(static_cast<float>(size.x), static_cast<float>(size.y));
}

int PlayLoop::FrameIntervalFor(int targetFrameRate) {
    if (targetFrameRate <= 0 || targetFrameRate >= DISPLAY_RATE) return 1;
    return std::max(1, static_cast<int>(std::lround(static_cast<double>(DISPLAY_RATE) / targetFrameRate)));
}

void PlayLoop::FollowTargetFrameRate() {
    const int target = m_engine.GetTime().TargetFrameRate();
    if (target == m_appliedFrameRate) return;
    m_appliedFrameRate = target;
    m_window.SetFrameInterval(FrameIntervalFor(target));
    // A frame may take as long as the rate gives it before the scene is drawn at fewer pixels.
    m_renderer.SetFrameBudget(static_cast<double>(FrameIntervalFor(target)) / DISPLAY_RATE);
    spdlog::debug("target frame rate {}: a frame every {} refreshes", target, FrameIntervalFor(target));
}

void PlayLoop::Step() {
    const int frame = m_engine.GetTime().FrameCount() + 1;
    if (m_settings.bot) {
        if (m_settings.tapFrames) {
            const std::vector<int>& taps = *m_settings.tapFrames;
            while (m_nextTap < taps.size() && taps[m_nextTap] <= frame) {
                if (taps[m_nextTap] == frame) m_settings.bot->TapRace();
                ++m_nextTap;
            }
        }
        if (m_settings.buttonFrames && std::find(m_settings.buttonFrames->begin(), m_settings.buttonFrames->end(),
                                                 frame) != m_settings.buttonFrames->end())
            m_settings.bot->PressButtonNow();
        m_settings.bot->BeforeFrame();
    }
    auto start = std::chrono::steady_clock::now();
    m_engine.Tick();
    m_figures.simSeconds += Seconds(std::chrono::steady_clock::now() - start);
    ++m_figures.steps;
    // Whoever tapped, the frame's controls say whether the race heard it: the release is where
    // it acts, and a tap that went to a button is the screen's, which a replay's bot presses
    // for itself.
    const engine::Controls& controls = m_engine.GetControls();
    if (m_settings.recordedTaps && controls.GetPointerUp() && !controls.IsButtonTap())
        m_settings.recordedTaps->push_back(frame);
}

void PlayLoop::DrawOnly() {
    // Repeated here because a resize can arrive on a frame without a step, for example while
    // paused.
    FollowScreenSize();
    auto start = std::chrono::steady_clock::now();
    m_renderer.Draw(m_engine.GetWorld(), DrawSize());
    // Stays inside the timed span, so that the GPU's work counts as drawing time.
    if (m_finishEachFrame) engine::gl::Finish();
    m_figures.drawSeconds += Seconds(std::chrono::steady_clock::now() - start);
    m_figures.drawCalls += m_renderer.Stats().drawCalls;
    ++m_figures.drawnFrames;
}

bool PlayLoop::RunFrame() {
    if (m_closed) return false;
    m_window.PollEvents();
    if (m_window.ShouldClose()) {
        // Closing is a quit: every component hears it (and saves) while all objects exist.
        m_closed = true;
        m_engine.Quit();
        return false;
    }
    FollowTargetFrameRate();
    const double now = m_window.Time();
    const double step = m_engine.GetTime().FixedStep();
    if (m_settings.stepPerFrame) {
        for (int i = 0; i < std::max(1, m_settings.stepsPerDrawnFrame) && !m_paused; ++i) Step();
    } else {
        const int maxSteps = std::max(1, m_settings.maxStepsPerFrame);
        const double longestFrame = std::max(static_cast<double>(engine::Time::MAX_REAL_DELTA), maxSteps * step);
        if (m_lastTime >= 0.0) m_accumulator += std::min(now - m_lastTime, longestFrame);
        m_lastTime = now;
        int steps = 0;
        while (!m_paused && m_accumulator >= step && steps < maxSteps) {
            Step();
            m_accumulator -= step;
            ++steps;
        }
        // Behind by more than the cap: the game slows down rather than catching up in a burst.
        if (steps == maxSteps || m_paused) m_accumulator = std::min(m_accumulator, step);
    }
    ReportScreen();
    DrawOnly();
    m_window.SwapBuffers();
    return true;
}

void PlayLoop::GameplayEvents_RaceCountdownEvent() {
    spdlog::debug("race countdown");
}

// What is on screen and where its button is, in window coordinates: for whoever drives the
// window from outside (a test's synthetic click), with SPDLOG_LEVEL=debug.
void PlayLoop::ReportScreen() {
    if (!UI::ScreenManager::HasInstance()) return;
    UI::Screen* screen = UI::ScreenManager::Instance()->GetCurrentScreen();
    // The pointer serves to notice a change, so a screen is reported once while it stays. A null
    // screen is remembered too: going from a screen to none and back reports it again.
    if (screen == m_reportedScreen) return;
    m_reportedScreen = screen;
    if (!screen) return;
    // A new screen may not have the real size yet, and the button's rectangle is read just below.
    FollowScreenSize();
    std::string button = "none";
    if (auto* b = screen->GetGameObject().GetComponentInChildren<engine::Button>())
        if (auto* rect = b->GetComponent<engine::RectTransform>()) {
            // The rectangle is in drawing pixels, which can differ from window coordinates on a
            // high-density display, so it is converted.
            glm::dvec2 at = m_window.ToWindow(rect->ScreenRect().Center());
            button = std::to_string(static_cast<int>(at.x)) + "," + std::to_string(static_cast<int>(at.y));
        }
    spdlog::debug("screen {} button {}", screen->GetGameObject().Name(), button);
}

void PlayLoop::Pause() {
    if (m_paused) return;
    m_paused = true;
    engine::Time& time = m_engine.GetTime();
    // Kept to go on with exactly the pace in force: the tutorial's stop, the photo finish's
    // slow motion. No step runs while paused, so nothing else can change it meanwhile.
    m_timeScaleBeforePause = time.TimeScale();
    time.SetTimeScale(0.0f);
    // Whatever the game keeps is written as it is paused (a phone may end a paused game).
    m_engine.GetWorld().SendApplicationPause(true);
    ShowPauseOverlay(true);
    spdlog::debug("paused at time scale {}", m_timeScaleBeforePause);
}

void PlayLoop::Resume() {
    if (!m_paused) return;
    m_paused = false;
    m_engine.GetTime().SetTimeScale(m_timeScaleBeforePause);
    m_engine.GetWorld().SendApplicationPause(false);
    ShowPauseOverlay(false);
    spdlog::debug("going on at time scale {}", m_timeScaleBeforePause);
    m_lastTime = m_window.Time();
    m_accumulator = 0.0;
}

void PlayLoop::ShowPauseOverlay(bool shown) {
    engine::World& world = m_engine.GetWorld();
    engine::GameObject* overlay = world.FindObject(PAUSE_OVERLAY);
    if (!overlay && shown) {
        overlay = &world.CreateGameObject(PAUSE_OVERLAY);
        world.DontDestroyOnLoad(*overlay);
        auto& canvas = overlay->AddComponent<engine::Canvas>();
        canvas.SetSortingOrder(PAUSE_SORTING_ORDER);
        overlay->AddComponent<engine::CanvasScaler>().SetMatchWidthOrHeight(0.5f);
        // A rectangle of `size` canvas units at `offset` from the centre of its parent, or
        // filling the parent when `size` is zero.
        auto box = [&world](engine::GameObject& parent, const char* name, glm::vec2 size,
                            glm::vec2 offset) -> engine::GameObject& {
            engine::GameObject& o = world.CreateGameObject(name, &parent.GetTransform());
            auto& rect = o.AddComponent<engine::RectTransform>();
            const bool fill = size == glm::vec2(0.0f);
            rect.anchorMin = fill ? glm::vec2(0.0f) : glm::vec2(0.5f);
            rect.anchorMax = fill ? glm::vec2(1.0f) : glm::vec2(0.5f);
            rect.sizeDelta = size;
            rect.anchoredPosition = offset;
            return o;
        };
        box(*overlay, "Dim", {0, 0}, {0, 0}).AddComponent<engine::Image>().color = {0.04f, 0.06f, 0.12f, 0.66f};
        engine::GameObject& panel = box(*overlay, "Panel", {880, 500}, {0, 0});
        auto& panelImage = panel.AddComponent<engine::Image>();
        panelImage.color = {0.11f, 0.14f, 0.25f, 0.96f};
        panelImage.cornerRadius = 56.0f;
        for (float x : {-42.0f, 42.0f}) {
            auto& bar = box(panel, "Bar", {46, 150}, {x, 95}).AddComponent<engine::Image>();
            bar.color = {1.0f, 0.82f, 0.25f, 1.0f};
            bar.cornerRadius = 14.0f;
        }
        auto& text = box(panel, "Label", {800, 150}, {0, -120}).AddComponent<engine::Text>();
        text.text = PAUSE_TEXT;
        text.fontSize = 76.0f;
        text.alignment = engine::TextAlignment::MiddleCenter;
        text.color = {1, 1, 1, 1};
        try {
            text.font = {PAUSE_FONT, m_engine.GetResources().LoadAsset<engine::FontAsset>(PAUSE_FONT)};
        } catch (const std::exception& e) {
            spdlog::warn("the pause overlay's font '{}' cannot be loaded: {}", PAUSE_FONT, e.what());
        }
    }
    if (overlay) overlay->SetActive(shown);
    FollowScreenSize();
}

}  // namespace lanerush
