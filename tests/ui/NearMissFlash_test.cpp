// The near-miss flash on the race screen: a dodge at the last moment lights the border and
// pops "CLOSE!" above the runner, briefly; with reduce motion the border stays dark and the
// word only fades.
#include "ui/NearMissFlash.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/ReducedMotion.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "presentation/CameraController.h"
#include "racers_scenarios/ScenarioFixture.h"
#include "ui/PlaceReveal.h"
#include "ui/UIUtilities.h"

namespace {

constexpr int LEVEL = 4;
constexpr int MOST_FRAMES = 60 * 6;
// Seconds of running before the crash at which the player taps: well inside the last moment.
constexpr float TAP_SECONDS = 0.2f;

// What the flash showed from the frame it began.
struct Flash {
    int frames = 0;
    float brightestEdge = 0.0f;
    float firstWordOpacity = 0.0f;
    float smallestScale = 1e9f, largestScale = 0.0f;
    float headHeight = 0.0f;  // the runner's head on screen, as a fraction of the height
    float wordBottom = 0.0f;  // the word's lower edge, likewise
};

class NearMissFlashTest : public scenarios::ScenarioFixture {
protected:
    void TearDown() override {
        if (m_engine) ReducedMotion::Set(false);
        ScenarioFixture::TearDown();
    }
    // A quiet level started from its start button, so the race screen is up, with the
    // opponents held back out of the way.
    void Race() {
        BootQuietLevel(LEVEL);
        if (HasFatalFailure()) return;
        auto* button = CurrentScreen()->GetGameObject().GetComponentInChildren<engine::Button>();
        ASSERT_NE(button, nullptr);
        Game().GetInput().QueueTap(button->GetComponent<engine::RectTransform>()->ScreenRect().Center());
        for (int i = 0; i < MOST_FRAMES && m_game->GameState() != STATE_PLAY; ++i) Frames(1);
        ASSERT_EQ(m_game->GameState(), STATE_PLAY);
        ASSERT_TRUE(Showing<GameScreen>());
        for (size_t i = 0; i < m_game->AIRacers().size(); ++i) Freeze(Opponent(i));
        m_flash = CurrentScreen()->GetGameObject().GetComponentInChildren<NearMissFlash>();
        ASSERT_NE(m_flash, nullptr);
    }
    float SecondsToCrash() {
        return (ObstacleDistanceAhead(Player()) - Runner::PLAYER_OBSTACLE_REACH) / Player().Speed();
    }
    // An obstacle ahead in the player's lane, dodged TAP_SECONDS before it would have hit;
    // then the flash, watched until it is over.
    Flash DodgeAtTheLastMoment() {
        Flash seen;
        PlaceObstacle(TrackDistance(Player()) + 10.0f, Player().InRightLane());
        for (int i = 0; i < MOST_FRAMES && SecondsToCrash() > TAP_SECONDS; ++i) Frames(1);
        EXPECT_FALSE(m_flash->Showing()) << "a flash before any near miss";
        Tap();
        for (int i = 0; i < MOST_FRAMES && !m_flash->Showing() && !Player().Killed(); ++i) Frames(1);
        EXPECT_FALSE(Player().Killed());
        EXPECT_TRUE(m_flash->Showing()) << "no flash for the near miss";
        seen.firstWordOpacity = m_flash->WordOpacity();
        MeasurePlaces(seen);
        for (int i = 0; i < MOST_FRAMES && m_flash->Showing(); ++i) {
            ++seen.frames;
            seen.brightestEdge = std::max(seen.brightestEdge, m_flash->EdgeOpacity());
            seen.smallestScale = std::min(seen.smallestScale, m_flash->WordScale());
            seen.largestScale = std::max(seen.largestScale, m_flash->WordScale());
            Frames(1);
        }
        return seen;
    }
    void MeasurePlaces(Flash& seen) {
        const engine::Camera& camera = *World().FindFirstComponent<CameraController>()->MainCamera();
        // The top of the head (or of a leader's crown) above the body's root.
        const glm::vec3 head = Player().BodyRoot()->GetTransform().Position() + glm::vec3(0.0f, 1.3f, 0.0f);
        seen.headHeight = VNGameplay::CanvasPositioningExtensions::WorldToViewportPoint(camera, head).y;
        const engine::Transform* word = m_flash->GetTransform().Find("Word");
        EXPECT_NE(word, nullptr);
        if (!word) return;
        const float screenHeight = static_cast<float>(engine::Camera::ScreenSize().y);
        seen.wordBottom =
            word->GetGameObject().GetComponent<engine::RectTransform>()->ScreenRect().min.y / screenHeight;
    }
    float Seconds(int frames) { return static_cast<float>(frames) * Game().GetTime().UnscaledDeltaTime(); }

    NearMissFlash* m_flash = nullptr;
};

TEST_F(NearMissFlashTest, ALastMomentDodgeFlashesTheBorderAndPopsTheWordAboveTheRunner) {
    ASSERT_NO_FATAL_FAILURE(Race());
    EXPECT_EQ(m_flash->EdgeOpacity(), 0.0f);
    EXPECT_EQ(m_flash->WordOpacity(), 0.0f);
    const Flash seen = DodgeAtTheLastMoment();
    EXPECT_NEAR(Seconds(seen.frames), NearMissFlash::SECONDS, 1.5f / 60.0f);
    EXPECT_GT(seen.brightestEdge, 0.5f);
    EXPECT_GT(seen.firstWordOpacity, 0.5f) << "the word is there at once";
    EXPECT_LT(seen.smallestScale, 0.5f) << "it pops in from small";
    EXPECT_GT(seen.largestScale, 1.1f) << "and past its size";
    EXPECT_GT(seen.wordBottom, seen.headHeight + 0.03f) << "the word covers the runner";
    EXPECT_EQ(m_flash->EdgeOpacity(), 0.0f) << "gone when it is over";
    EXPECT_EQ(m_flash->WordOpacity(), 0.0f);
}

TEST_F(NearMissFlashTest, WithReduceMotionTheBorderStaysDarkAndTheWordOnlyFades) {
    ReducedMotion::Set(true);
    ASSERT_NO_FATAL_FAILURE(Race());
    const Flash seen = DodgeAtTheLastMoment();
    EXPECT_NEAR(Seconds(seen.frames), NearMissFlash::SECONDS, 1.5f / 60.0f) << "the word still tells the dodge";
    EXPECT_EQ(seen.brightestEdge, 0.0f) << "a flash with reduce motion on";
    EXPECT_LT(seen.firstWordOpacity, 0.5f) << "the word fades in";
    EXPECT_EQ(seen.smallestScale, 1.0f) << "the word popped";
    EXPECT_EQ(seen.largestScale, 1.0f);
}

}  // namespace
