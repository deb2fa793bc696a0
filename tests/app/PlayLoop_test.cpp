// The window loop with a real (hidden) window over the game: pointer events reach the next
// fixed step in screen pixels from the bottom left, a pause stops the clock and shows its
// overlay, and going on restores the pace that was in force, whatever it was.
#include "app/PlayLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "app/Autopilot.h"
#include "app/Boot.h"
#include "platform/loop/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/render/gl/GlBuffer.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/RectTransform.h"
#include "platform/window/Window.h"
#include "support/ScratchDir.h"

namespace {

using namespace lanerush;

class PlayLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (scripts/test.sh starts Xvfb)";
        engine::WindowOptions options;
        options.size = {180, 320};
        options.visible = false;
        options.vsync = false;
        engine::WindowFailure failure;
        std::string error;
        m_window = engine::Window::Open(options, failure, error);
        if (!m_window) GTEST_SKIP() << "no window: " << error;
        engine::Camera::SetScreenSize(m_window->FramebufferSize());
        CommonOptions common;
        common.dataDir = m_data.Path();
        m_game = BootGame(common);
        m_renderer = std::make_unique<engine::Renderer>(m_game->GetResources());
        PlayLoopSettings settings;
        settings.stepPerFrame = true;
        m_loop = std::make_unique<PlayLoop>(*m_game, *m_window, *m_renderer, settings);
    }
    void TearDown() override {
        m_loop.reset();
        m_renderer.reset();
        m_game.reset();
        m_window.reset();
    }

    // The overlay as drawn: the whole picture darkened, with light letters across the middle.
    void ExpectDimmedWithText() {
        engine::gl::GlRenderTarget target;
        ASSERT_TRUE(target.CreateColorDepth(180, 320));
        engine::gl::SetScreenTarget(&target);
        m_loop->SetDrawSize(glm::ivec2(180, 320));
        m_loop->DrawOnly();
        engine::gl::BindDefaultTarget();
        std::vector<uint8_t> p = engine::gl::ReadPixelsTopDown(180, 320);
        engine::gl::SetScreenTarget(nullptr);
        m_loop->SetDrawSize(std::nullopt);
        int dark = 0, light = 0;
        for (size_t i = 0; i < p.size(); i += 4) {
            int brightest = std::max({p[i], p[i + 1], p[i + 2]});
            size_t row = i / 4 / 180;
            if (brightest < 90) ++dark;
            if (brightest > 200 && row > 320 * 0.4 && row < 320 * 0.6) ++light;
        }
        EXPECT_GT(dark, 180 * 320 * 6 / 10) << "dimmed";
        EXPECT_GT(light, 40) << "the words";
    }

    testsupport::ScratchDir m_data{"lanerush-loop"};
    std::unique_ptr<engine::Window> m_window;
    std::unique_ptr<engine::Engine> m_game;
    std::unique_ptr<engine::Renderer> m_renderer;
    std::unique_ptr<PlayLoop> m_loop;
};

TEST_F(PlayLoopTest, AClickReachesTheNextStepInPixelsFromTheBottomLeft) {
    ASSERT_TRUE(m_loop->RunFrame());
    const glm::ivec2 fb = m_window->FramebufferSize();
    // Window coordinates run from the top left; a click 10 px below the top is near the top.
    m_window->InjectMouseButton(true, {30.0, 10.0});
    m_window->InjectMouseButton(false, {30.0, 10.0});
    ASSERT_TRUE(m_loop->RunFrame());
    engine::Input& input = m_game->GetInput();
    EXPECT_TRUE(input.GetPointerDown());
    EXPECT_TRUE(input.GetPointerUp()) << "the release is seen by the first step after it";
    const float scale = static_cast<float>(fb.x) / 180.0f;
    EXPECT_NEAR(input.PointerPosition().x, 30.0f * scale, 0.5f);
    EXPECT_NEAR(input.PointerPosition().y, fb.y - 10.0f * scale, 0.5f);
    ASSERT_TRUE(m_loop->RunFrame());
    EXPECT_FALSE(input.GetPointerUp()) << "seen once";
    EXPECT_EQ(engine::Camera::ScreenSize(), fb) << "the camera's screen follows the framebuffer";
}

TEST_F(PlayLoopTest, APauseStopsTheClockAndGoingOnRestoresThePaceInForce) {
    for (float pace : {1.0f, 0.3f, 0.0f}) {
        SCOPED_TRACE(pace);
        m_game->GetTime().SetTimeScale(pace);  // the photo finish's slow motion, the tutorial's stop
        m_loop->Pause();
        EXPECT_TRUE(m_loop->IsPaused());
        EXPECT_EQ(m_game->GetTime().TimeScale(), 0.0f);
        const int frame = m_game->GetTime().FrameCount();
        ASSERT_TRUE(m_loop->RunFrame());
        ASSERT_TRUE(m_loop->RunFrame());
        EXPECT_EQ(m_game->GetTime().FrameCount(), frame) << "no step runs while paused";
        engine::GameObject* overlay = m_game->GetWorld().FindObject("PauseOverlay");
        ASSERT_NE(overlay, nullptr);
        EXPECT_TRUE(overlay->ActiveInHierarchy());
        auto* text = overlay->GetComponentInChildren<engine::Text>();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text, "Paused, tap to go on");
        if (pace == 1.0f) ExpectDimmedWithText();

        // The tap that goes on is not a tap in the race.
        m_window->InjectMouseButton(true, {90.0, 160.0});
        m_window->InjectMouseButton(false, {90.0, 160.0});
        EXPECT_FALSE(m_loop->IsPaused());
        EXPECT_EQ(m_game->GetTime().TimeScale(), pace);
        ASSERT_TRUE(m_loop->RunFrame());
        EXPECT_FALSE(m_game->GetInput().GetPointerDown());
        EXPECT_FALSE(m_game->GetInput().GetPointerUp());
        EXPECT_FALSE(overlay->ActiveInHierarchy());
    }
}

// The loop rebuilt for each case on a fresh start screen, recording the race taps it hears.
class PlayLoopTaps : public PlayLoopTest {
protected:
    // `bot`: an autopilot that presses the screens' buttons but never steers; `scriptTapIn`: a
    // scripted race tap (as `play --taps` replays) that many steps after the restart, 0 for none.
    void Restart(bool bot, int scriptTapIn = 0) {
        m_loop.reset();
        m_bot.reset();
        m_renderer.reset();
        m_game.reset();
        m_recorded.clear();
        m_tapFrames.clear();
        CommonOptions common;
        common.dataDir = m_data.Path();
        m_game = BootGame(common);
        m_renderer = std::make_unique<engine::Renderer>(m_game->GetResources());
        if (bot) m_bot = std::make_unique<Autopilot>(*m_game, Autopilot::Settings{true, false});
        // The restart's own step comes first.
        if (scriptTapIn > 0) m_tapFrames.push_back(m_game->GetTime().FrameCount() + 1 + scriptTapIn);
        PlayLoopSettings settings;
        settings.stepPerFrame = true;
        settings.bot = m_bot.get();
        settings.tapFrames = m_tapFrames.empty() ? nullptr : &m_tapFrames;
        settings.recordedTaps = &m_recorded;
        m_loop = std::make_unique<PlayLoop>(*m_game, *m_window, *m_renderer, settings);
        ASSERT_TRUE(m_loop->RunFrame());
    }
    void TearDown() override {
        m_loop.reset();
        m_bot.reset();
        PlayLoopTest::TearDown();
    }
    glm::vec2 StartButton() {
        for (engine::Button* button : m_game->GetWorld().FindComponents<engine::Button>())
            if (button->GetGameObject().Name() == "StartButton")
                return button->GetComponent<engine::RectTransform>()->ScreenRect().Center();
        ADD_FAILURE() << "no start button";
        return {};
    }
    // Where the autopilot and a script tap the race.
    glm::vec2 Elsewhere() {
        const glm::vec2 screen(engine::Camera::ScreenSize());
        return {screen.x * 0.5f, screen.y * 0.45f};
    }
    void Press(glm::vec2 at) { m_window->InjectMouseButton(true, m_window->ToWindow(at)); }
    void Release(glm::vec2 at) { m_window->InjectMouseButton(false, m_window->ToWindow(at)); }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(m_loop->RunFrame());
    }

    std::unique_ptr<Autopilot> m_bot;
    std::vector<int> m_tapFrames;
    std::vector<int> m_recorded;
};

struct TapSourceCase {
    const char* what;
    bool bot;
    int scriptTapIn;
    std::function<void()> act;  // ends with the step that takes the release
    bool onButton;              // where the release lands
    bool sameFrame;             // pressed in the release's step too
    bool buttonTap;
};

TEST_F(PlayLoopTaps, EverySourceOfATapFillsTheFramesControlsAlikeAndOnlyTheRacesAreRecorded) {
    const std::vector<TapSourceCase> cases = {
        {"a click on the start button", false, 0,
         [this] {
             Press(StartButton());
             Release(StartButton());
             Steps(1);
         },
         true, true, true},
        {"a click elsewhere", false, 0,
         [this] {
             Press(Elsewhere());
             Release(Elsewhere());
             Steps(1);
         },
         false, true, false},
        {"the autopilot presses the start button", true, 0,
         [this] {
             for (int i = 0; i < 120 && !m_game->GetControls().GetPointerUp(); ++i) Steps(1);
         },
         true, true, true},
        {"a script's race tap", true, 3, [this] { Steps(3); }, false, true, false},
        {"a tap queued on the start button", false, 0,
         [this] {
             m_game->GetInput().QueueTap(StartButton());
             Steps(1);
         },
         true, true, true},
        {"two clicks elsewhere within one step", false, 0,
         [this] {
             for (int i = 0; i < 2; ++i) {
                 Press(Elsewhere());
                 Release(Elsewhere());
             }
             Steps(1);
         },
         false, true, false},
        {"a press elsewhere held for three steps", false, 0,
         [this] {
             Press(Elsewhere());
             Steps(3);
             Release(Elsewhere());
             Steps(1);
         },
         false, false, false},
        {"a press on the start button dragged off it", false, 0,
         [this] {
             Press(StartButton());
             Steps(2);
             Release(Elsewhere());
             Steps(1);
         },
         false, false, true},
    };
    for (const TapSourceCase& c : cases) {
        SCOPED_TRACE(c.what);
        Restart(c.bot, c.scriptTapIn);
        if (HasFatalFailure()) return;
        ASSERT_EQ(engine::ButtonAtScreenPoint(m_game->GetWorld(), Elsewhere()), nullptr);
        // Taken before the tap: a click on the start button takes its screen away.
        const glm::vec2 at = c.onButton ? StartButton() : Elsewhere();
        c.act();
        const engine::Controls& controls = m_game->GetControls();
        EXPECT_TRUE(controls.GetPointerUp());
        EXPECT_EQ(controls.GetPointerDown(), c.sameFrame);
        EXPECT_FALSE(controls.IsPointerHeld());
        EXPECT_NEAR(controls.PointerPosition().x, at.x, 0.5f);
        EXPECT_NEAR(controls.PointerPosition().y, at.y, 0.5f);
        EXPECT_EQ(controls.IsButtonTap(), c.buttonTap);
        // The record holds the step the race heard the tap in, once, and no tap of a button's.
        const std::vector<int> heard =
            c.buttonTap ? std::vector<int>{} : std::vector<int>{m_game->GetTime().FrameCount()};
        EXPECT_EQ(m_recorded, heard);
    }
}

}  // namespace
