// The ghost of a sent race: it appears as the raced race starts, moves lane at the sent taps,
// is drawn only (nothing the physics knows), and leaves once the player is back on their own.
#include "presentation/GhostRunner.h"

#include <gtest/gtest.h>

#include "platform/physics/Colliders.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "race/RaceRecorder.h"
#include "support/RaceFixture.h"
#include "ui/RaceScreens.h"
#include "ui/ScreenManager.h"

namespace {

class GhostRunnerTest : public testsupport::RaceFixture {
protected:
    engine::GameObject* Ghost() {
        engine::GameObject* found = nullptr;
        for (engine::MeshRenderer* r : Game().GetWorld().FindComponents<engine::MeshRenderer>())
            if (r->GetGameObject().Name() == "GhostPart") found = &r->GetGameObject();
        return found ? &found->GetTransform().Parent()->GetGameObject() : nullptr;
    }
    void PressStart() {
        auto* start = dynamic_cast<StartScreen*>(UI::ScreenManager::Instance()->GetCurrentScreen());
        ASSERT_NE(start, nullptr);
        auto* button = start->GetGameObject().GetComponentInChildren<engine::Button>();
        Game().GetInput().QueueTap(button->GetComponent<engine::RectTransform>()->ScreenRect().Center());
        Frames(1);
    }
};

TEST_F(GhostRunnerTest, TheSentRaceRunsBesideThePlayerAndChangesLaneAtItsTaps) {
    Game().GetStore().SetInt("ChangedLanes", 1);
    Game().GetStore().SetInt("AvoidedObstacles", 1);
    Game().GetStore().SetInt("BumpedAI", 1);
    BootLevel(3);
    SharedRace sent = RaceRecorder::Instance()->Race();  // this very track, as a code holds it
    sent.startPress = 25;
    GameManager::OneOffRace race;
    race.kind = GameManager::OneOffRace::Kind::Sent;
    race.level = sent.level;
    race.seed = sent.seed;
    race.draws = sent.draws;
    bool built = false;
    m_game->OnLevelBuilt = [&] { built = true; };
    ASSERT_TRUE(m_game->PlayOneOff(race));
    for (int i = 0; i < 30 && !built; ++i) Frames(1);
    m_game->OnLevelBuilt = nullptr;
    ASSERT_TRUE(built);
    PressStart();
    int started = -1;
    for (int i = 0; i < 600 && m_game->GameState() != STATE_PLAY; ++i) Frames(1);
    ASSERT_EQ(m_game->GameState(), STATE_PLAY);
    // A tap a second after the sent race's own start.
    const int countdown = RaceRecorder::Instance()->FramesSinceBuild() - RaceRecorder::Instance()->Race().startPress;
    sent.taps = {sent.startPress + countdown + 60};
    GhostRunner::Instance()->Follow(sent);
    GhostRunner::Instance()->GameplayEvents_RaceStartedEvent();  // the ghost takes the race from here
    started = Game().GetTime().FrameCount();
    engine::GameObject* ghost = Ghost();
    ASSERT_NE(ghost, nullptr);
    for (engine::Transform* part : ghost->GetTransform().Children()) {
        EXPECT_EQ(part->GetGameObject().GetComponent<engine::Collider>(), nullptr);
    }
    const float lane = ghost->GetTransform().LocalPosition().x;
    EXPECT_NEAR(std::abs(lane), GhostRunner::LANE_X, 1e-4f);
    Frames(50);
    EXPECT_FLOAT_EQ(ghost->GetTransform().LocalPosition().x, lane) << "no tap yet";
    const glm::vec3 before = ghost->GetTransform().Position();
    Frames(40);
    EXPECT_NEAR(ghost->GetTransform().LocalPosition().x, -lane, 1e-4f) << "the tap moved it over";
    EXPECT_GT(glm::length(ghost->GetTransform().Position() - before), 1.0f) << "it runs on";
    EXPECT_GE(Game().GetTime().FrameCount() - started, 90);
    // Back on the player's own level, the ghost is gone.
    m_game->PlayOwnLevel();
    built = false;
    m_game->OnLevelBuilt = [&] { built = true; };
    for (int i = 0; i < 30 && !built; ++i) Frames(1);
    m_game->OnLevelBuilt = nullptr;
    GhostRunner::Instance()->GameplayEvents_RaceStartedEvent();
    Frames(1);
    EXPECT_EQ(Ghost(), nullptr);
    EXPECT_FALSE(GhostRunner::Instance()->IsRunning());
}

}  // namespace
