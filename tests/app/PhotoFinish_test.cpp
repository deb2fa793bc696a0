// The photo finish shows the player's runner: from the slow motion's start until the
// level-complete screen comes up, the camera keeps the player's body in the picture, on
// levels whose finish lies on straight and curving last chunks alike. Headless, with the
// autopilot racing as in `sim --autoplay`; the picture is the camera's own projection.
#include <gtest/gtest.h>

#include <memory>

#include "app/Autopilot.h"
#include "core/GameplayEvents.h"
#include "platform/loop/Engine.h"
#include "platform/render/Camera.h"
#include "race/GameManager.h"
#include "racers/Runner.h"
#include "support/ScratchDir.h"
#include "support/SeasonedGame.h"
#include "ui/UIUtilities.h"

namespace {

struct Heard {
    int times = 0;
    void Hear() { ++times; }
};

class PhotoFinish : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        m_game = testsupport::BootSeasonedGame(m_data.Path(), GetParam());
        m_bot = std::make_unique<lanerush::Autopilot>(*m_game, lanerush::Autopilot::Settings{});
    }
    void TearDown() override {
        m_bot.reset();
        m_game.reset();
    }
    testsupport::ScratchDir m_data{"lanerush-photo-finish"};
    std::unique_ptr<engine::Engine> m_game;
    std::unique_ptr<lanerush::Autopilot> m_bot;
};

TEST_P(PhotoFinish, ThePlayerStaysInThePictureToTheLevelCompleteScreen) {
    Heard photo, complete;
    GameplayEvents::PhotoFinishEvent.Subscribe(BasicDelegate::Of<&Heard::Hear>(&photo));
    GameplayEvents::LevelComplete.Subscribe(BasicDelegate::Of<&Heard::Hear>(&complete));
    int seen = 0, looked = 0;
    bool seenAtTheEnd = false;
    for (int frame = 0; frame < 60 * 120 && !complete.times; ++frame) {
        m_bot->BeforeFrame();
        m_game->Tick();
        if (!photo.times) continue;
        const GameManager* game = GameManager::Instance();
        const engine::Camera* camera = m_game->GetWorld().FindFirstComponent<engine::Camera>();
        ASSERT_TRUE(camera && game->PlayerRunner && game->PlayerRunner->Body());
        const glm::vec3 at = VNGameplay::CanvasPositioningExtensions::WorldToViewportPoint(
            *camera, game->PlayerRunner->Body()->Position());
        const bool inView = at.z > 0.0f && at.x > 0.05f && at.x < 0.95f && at.y > 0.05f && at.y < 0.95f;
        ++looked;
        seen += inView;
        seenAtTheEnd = inView;
    }
    GameplayEvents::PhotoFinishEvent.Unsubscribe(BasicDelegate::Of<&Heard::Hear>(&photo));
    GameplayEvents::LevelComplete.Unsubscribe(BasicDelegate::Of<&Heard::Hear>(&complete));
    ASSERT_EQ(complete.times, 1) << "the bot finishes level index " << GetParam();
    ASSERT_GT(looked, 60);
    EXPECT_GE(double(seen) / looked, 0.95) << seen << " of " << looked << " photo-finish frames show the player";
    EXPECT_TRUE(seenAtTheEnd) << "the level-complete screen comes up over the player";
}

// Levels 1, 6, 11, 21 and 40 (indices 0, 5, 10, 20, 39).
INSTANTIATE_TEST_SUITE_P(Levels, PhotoFinish, ::testing::Values(0, 5, 10, 20, 39));

}  // namespace
