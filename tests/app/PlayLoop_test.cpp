// The window loop with a real (hidden) window over the game: pointer events reach the next
// fixed step in screen pixels from the bottom left, a pause stops the clock and shows its
// overlay, and going on restores the pace that was in force, whatever it was.
#include <cstdlib>

#include <gtest/gtest.h>

#include "app/Boot.h"
#include "app/PlayLoop.h"
#include "platform/loop/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Graphics.h"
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
        m_renderer = std::make_unique<engine::Renderer>(m_game->Resources());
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

}  // namespace
