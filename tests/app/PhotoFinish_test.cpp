// The photo finish shows the player's runner: from the slow motion's start until the
// level-complete screen comes up, the camera keeps the player's body in the picture, on
// levels whose finish lies on straight and curving last chunks alike. Headless, with the
// autopilot racing as in `sim --autoplay`; the picture is the camera's own projection.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>

#include "app/Autopilot.h"
#include "core/GameplayEvents.h"
#include "platform/loop/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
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

namespace {

// A crash after the photo finish has begun (an obstacle just before the line) is a crash, not a
// finish: the swing that would carry the camera out beside the finish line, down to a runner's
// height, must not carry it past the barriers and the crowd there. The camera goes back up onto
// its arm and watches the player's body as after any crash: the body stays in the picture, and
// no piece of scenery comes near the camera or between it and the body.
class CrashInThePhotoFinish : public PhotoFinish {};

// How near the camera comes to the scenery, and how often a piece stands between it and `target`.
struct SceneryCheck {
    float nearest = 1e9f;
    int blocked = 0;
    void Look(const engine::World& world, glm::vec3 camera, glm::vec3 target) {
        bool inTheWay = false;
        world.ForEachComponent<engine::MeshRenderer>([&](const engine::MeshRenderer& mesh) {
            static const std::set<std::string> pieces = {"Trunk",  "Leaves", "Post", "Light", "Board",
                                                         "Stripe", "Fan0",   "Fan1", "Fan2"};
            if (!pieces.count(mesh.GetGameObject().Name()) || !mesh.GetGameObject().ActiveInHierarchy()) return;
            const engine::Transform& t = mesh.GetTransform();
            const glm::vec3 scale = t.LossyScale();
            const float radius = 0.5f * std::max({scale.x, scale.y, scale.z});
            nearest = std::min(nearest, glm::length(t.Position() - camera) - radius);
            const glm::vec3 line = target - camera;
            const float along = std::clamp(glm::dot(t.Position() - camera, line) / glm::dot(line, line), 0.0f, 1.0f);
            if (glm::length(camera + along * line - t.Position()) < radius) inTheWay = true;
        });
        blocked += inTheWay;
    }
};

TEST_P(CrashInThePhotoFinish, TheCameraWatchesTheBodyFromItsArmNotFromTheSwing) {
    Heard photo, over;
    GameplayEvents::PhotoFinishEvent.Subscribe(BasicDelegate::Of<&Heard::Hear>(&photo));
    GameplayEvents::GameOver.Subscribe(BasicDelegate::Of<&Heard::Hear>(&over));
    int sincePhoto = 0, looked = 0, seen = 0;
    bool seenAtTheEnd = false;
    SceneryCheck scenery;
    for (int frame = 0; frame < 60 * 120 && looked < 300; ++frame) {
        m_bot->BeforeFrame();
        m_game->Tick();
        GameManager* game = GameManager::Instance();
        if (!photo.times || !game->PlayerRunner) continue;
        // A few frames into the swing, the player runs into something.
        if (++sincePhoto == 4 && !game->PlayerRunner->Killed()) game->PlayerRunner->KillRagdoll();
        if (!over.times) continue;
        const engine::Camera* camera = m_game->GetWorld().FindFirstComponent<engine::Camera>();
        ASSERT_TRUE(camera && game->PlayerRunner->Body());
        const glm::vec3 body = game->PlayerRunner->Body()->Position();
        const glm::vec3 at = VNGameplay::CanvasPositioningExtensions::WorldToViewportPoint(*camera, body);
        const bool inView = at.z > 0.0f && at.x > 0.05f && at.x < 0.95f && at.y > 0.05f && at.y < 0.95f;
        ++looked;
        seen += inView;
        seenAtTheEnd = inView;
        scenery.Look(m_game->GetWorld(), camera->GetTransform().Position(), body);
    }
    GameplayEvents::PhotoFinishEvent.Unsubscribe(BasicDelegate::Of<&Heard::Hear>(&photo));
    GameplayEvents::GameOver.Unsubscribe(BasicDelegate::Of<&Heard::Hear>(&over));
    ASSERT_EQ(over.times, 1) << "the player crashed during the photo finish of level index " << GetParam();
    ASSERT_EQ(looked, 300);
    EXPECT_GE(double(seen) / looked, 0.95) << seen << " of " << looked << " frames after the crash show the body";
    EXPECT_TRUE(seenAtTheEnd);
    EXPECT_EQ(scenery.blocked, 0) << "frames with scenery between the camera and the body";
    EXPECT_GT(scenery.nearest, 3.0f) << "the camera's closest approach to a tree, lamp, barrier or fan";
}

INSTANTIATE_TEST_SUITE_P(Levels, CrashInThePhotoFinish, ::testing::Values(0, 8, 12, 20));

}  // namespace
