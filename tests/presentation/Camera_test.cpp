/*
 * Checks the camera rig's run ahead of the player, its photo finish and its turn after a crash,
 * the fitting of the view to screen shapes, and the cannons' shared clock. The rig tests boot
 * level 0, send gameplay events or call the rig directly, step frames of 1/60 second, then read
 * the rig's spline, its camera and the time scale. The ramps on that scale are followed frame by
 * frame. The fitting tests need no running game: they call a static function or use a bare camera.
 */
#include "platform/render/Camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/glm.hpp>

#include "core/GameplayEvents.h"
#include "presentation/CameraController.h"
#include "racers/Obstacle.h"
#include "support/RaceFixture.h"

namespace {

struct Counter {
    int heard = 0;
    void Hear() { ++heard; }
};

class CameraTest : public testsupport::RaceFixture {
protected:
    void SetUp() override {
        RaceFixture::SetUp();
        for (const char* key : {"ChangedLanes", "AvoidedObstacles", "BumpedAI"}) Game().GetStore().SetInt(key, 1);
    }
    CameraController& Rig() { return *Game().GetWorld().FindFirstComponent<CameraController>(); }
    // None of these tests steers the player, so an obstacle left in its lane could end the run
    // before the last chunk. Call it after BootLevel, once the obstacles exist.
    void ClearObstacles() {
        for (Obstacle* o : Game().GetWorld().FindComponents<Obstacle>()) Game().GetWorld().Destroy(o->GetGameObject());
    }
    float TimeScale() { return Game().GetTime().TimeScale(); }
};

TEST_F(CameraTest, TheRigRunsAheadOfThePlayerAndCallsThePhotoFinishOnceOnTheLastChunk) {
    BootLevel(0);  // three chunks
    ASSERT_EQ(m_game->CurrentRaceChunks()->size(), 3u);
    ClearObstacles();
    CameraController& rig = Rig();
    EXPECT_NEAR(rig.Follower()->GetPercent(), 0.6, 1e-6);
    Counter photo;
    // Subscribed before the race starts, so that no call can be missed. The delegate holds the
    // address of a local, which is why the test unsubscribes at its end.
    GameplayEvents::PhotoFinishEvent.Subscribe(BasicDelegate::Of<&Counter::Hear>(&photo));
    GameplayEvents::SendRaceStartedEvent();
    auto* last = (*m_game->CurrentRaceChunks())[2]->GetComponent<ChunkSpline>();
    int frames = 0;
    while (rig.CurrentSpline() != last && frames < 60 * 30) {
        Frames(1);
        ++frames;
        // Ahead of the player at the same speed until the slow motion, which slows both alike.
        if (rig.CurrentSpline() != last) {
            // Compared as distances on the track, because a percent counts along one chunk's
            // spline and the two may be on different chunks.
            EXPECT_GT(m_game->GetDistanceOnTrack(*rig.Follower()->Spline(), rig.Follower()->GetPercent()),
                      TrackDistance(Player()));
        }
    }
    ASSERT_EQ(rig.CurrentSpline(), last);
    EXPECT_EQ(photo.heard, 1);

    // Down to the slow-motion scale within 0.3 real seconds, exactly; the first step is
    // written in the frame the rig moves onto the last chunk.
    EXPECT_LT(TimeScale(), 1.0f);
    // At 60 frames a second 0.3 seconds is 18 steps. The first is already written, 16 more make
    // 17, still above the target, and the next frame writes the last.
    Frames(16);
    EXPECT_GT(TimeScale(), rig.SlowMotionTimeScale());
    Frames(1);
    EXPECT_FLOAT_EQ(TimeScale(), rig.SlowMotionTimeScale());
    Frames(60);
    EXPECT_EQ(photo.heard, 1);
    EXPECT_FLOAT_EQ(TimeScale(), rig.SlowMotionTimeScale());
    GameplayEvents::PhotoFinishEvent.Unsubscribe(BasicDelegate::Of<&Counter::Hear>(&photo));
}

TEST_F(CameraTest, TimeComesBackToNormalAfterThePhotoFinishAndForTheNextRace) {
    BootLevel(0);
    ClearObstacles();
    CameraController& rig = Rig();
    GameplayEvents::SendRaceStartedEvent();
    for (int i = 0; i < 60 * 60 && TimeScale() == 1.0f; ++i) Frames(1);
    ASSERT_LT(TimeScale(), 1.0f);
    // The speed-up runs 0.75 real seconds and ends at exactly 1.
    rig.ResetTimeScale();
    // The speed-up has 45 steps. The call writes the first and the next waits for the second
    // frame, so 44 frames make 44 steps, one short; two more frames pass the end.
    Frames(44);
    EXPECT_LT(TimeScale(), 1.0f);
    Frames(2);
    EXPECT_FLOAT_EQ(TimeScale(), 1.0f);

    // Whatever the last race left, the next one is built at normal speed.
    Game().GetTime().SetTimeScale(0.3f);
    bool built = false;
    m_game->OnLevelBuilt = [&] { built = true; };
    m_game->CleanScenario(false);
    for (int i = 0; i < 10 && !built; ++i) Frames(1);
    // Cleared before the assertion, since a failed one returns at once and the callback refers to
    // a local.
    m_game->OnLevelBuilt = nullptr;
    ASSERT_TRUE(built);
    EXPECT_FLOAT_EQ(TimeScale(), 1.0f);
}

TEST_F(CameraTest, ARampWritesTheScaleWhenStartedAndTheLaterWriteOfEachFrameWins) {
    BootLevel(0);
    ClearObstacles();
    CameraController& rig = Rig();
    const float slow = rig.SlowMotionTimeScale();
    const float step = 1.0f / 60.0f;
    rig.GameplayEvents_BeginPhotoFinishEvent();
    // One step is (1/60) / 0.3, an eighteenth of the way down, and the call itself writes it
    // before a frame runs.
    EXPECT_NEAR(TimeScale(), 1.0f + (slow - 1.0f) * (step / CameraController::SLOW_DOWN_SECONDS), 1e-4);
    Frames(30);
    ASSERT_FLOAT_EQ(TimeScale(), slow);

    // The speed-up first, then a slow-down: both run, and the slow-down, resumed later in
    // each frame, holds the scale until it ends; then the speed-up carries on to exactly 1.
    rig.ResetTimeScale();
    EXPECT_NEAR(TimeScale(), slow + (1.0f - slow) * (step / CameraController::SPEED_UP_SECONDS), 1e-4);
    rig.GameplayEvents_BeginPhotoFinishEvent();
    // The slow-down starts from 1 whatever the scale is now: the value jumps up from near the slow
    // scale, then falls again.
    EXPECT_NEAR(TimeScale(), 1.0f + (slow - 1.0f) * (step / CameraController::SLOW_DOWN_SECONDS), 1e-4);
    Frames(18);  // started between frames, its next step waits for the second frame
    EXPECT_FLOAT_EQ(TimeScale(), slow);
    Frames(3);
    // The speed-up kept counting while its writes were overwritten. It is now about 21 of its 45
    // steps along, so the scale leaps to nearly halfway instead of starting again from the slow
    // value.
    EXPECT_GT(TimeScale(), slow + 0.1f);
    Frames(30);
    EXPECT_FLOAT_EQ(TimeScale(), 1.0f);
}

TEST_F(CameraTest, AfterACrashTheRigStopsAndTurnsToThePlayer) {
    BootLevel(0);
    GameplayEvents::SendRaceStartedEvent();
    Frames(30);
    CameraController& rig = Rig();
    GameplayEvents::SendGameOverEvent();
    double stoppedAt = rig.Follower()->GetPercent();
    EXPECT_TRUE(rig.LooksAtPlayer());
    glm::vec3 before = rig.MainCamera()->GetTransform().Forward();
    Frames(90);
    EXPECT_DOUBLE_EQ(rig.Follower()->GetPercent(), stoppedAt);
    glm::vec3 towards = glm::normalize(Player().Body()->Position() - rig.MainCamera()->GetTransform().Position());
    EXPECT_GT(glm::dot(rig.MainCamera()->GetTransform().Forward(), towards), 0.99f);
    EXPECT_GT(glm::dot(rig.MainCamera()->GetTransform().Forward(), towards), glm::dot(before, towards) - 1e-4f);
}

TEST(CameraAutoFit, PortraitScreensAreFilledAndWiderOnesGetTheCentredColumn) {
    struct Case {
        float width, height;
        engine::ViewportRect expected;
    };
    // The column's share of a 16:9 screen: 0.5625 / 1.7778 is about 0.316, which leaves 0.342 on
    // either side. On 5:4 it is 0.5625 / 1.25 = 0.45.
    const float column = (9.0f / 16.0f) / (16.0f / 9.0f);
    const Case cases[] = {
        {1080, 1920, {0, 0, 1, 1}},                      // 9:16
        {1080, 2340, {0, 0, 1, 1}},                      // 9:19.5: no bars above and below
        {1080, 2520, {0, 0, 1, 1}},                      // 9:21
        {1920, 1080, {(1 - column) / 2, 0, column, 1}},  // landscape: the 9:16 column
        {1280, 1024, {(1 - 0.45f) / 2, 0, 0.45f, 1}},    // a 5:4 monitor
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        engine::ViewportRect r = CameraAutoFit::FitViewport(c.width, c.height);
        EXPECT_NEAR(r.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(r.y, c.expected.y, 1e-5f);
        EXPECT_NEAR(r.width, c.expected.width, 1e-5f);
        EXPECT_NEAR(r.height, c.expected.height, 1e-5f);
    }
}

TEST(CameraAutoFit, ATallerScreenSeesAsWideAndMoreAboveAndBelow) {
    engine::Camera camera;
    const float fov = camera.FieldOfView();
    EXPECT_FLOAT_EQ(camera.VerticalFieldOfView(9.0f / 19.5f), fov) << "without a width to keep, the height holds";
    camera.SetKeepWidthBelowAspect(CameraAutoFit::TARGET_ASPECT);
    // Half the width seen at distance 1: the tangent of half the vertical angle gives half the
    // height, and the aspect turns that into width.
    auto halfWidth = [&](float aspect) {
        return std::tan(glm::radians(camera.VerticalFieldOfView(aspect)) / 2) * aspect;
    };
    for (float aspect : {9.0f / 19.5f, 9.0f / 21.0f}) {
        SCOPED_TRACE(aspect);
        EXPECT_GT(camera.VerticalFieldOfView(aspect), fov);
        EXPECT_NEAR(halfWidth(aspect), halfWidth(CameraAutoFit::TARGET_ASPECT), 1e-5f) << "the same width in view";
    }
    EXPECT_FLOAT_EQ(camera.VerticalFieldOfView(CameraAutoFit::TARGET_ASPECT), fov);
    EXPECT_FLOAT_EQ(camera.VerticalFieldOfView(1.0f), fov) << "a wider view keeps its height";
}

TEST_F(CameraTest, TwoCannonsBobOnOneSharedClockAtTwiceTheRate) {
    BootLevel(0);
    ASSERT_EQ(Game().GetWorld().FindComponents<FloatingCannon>().size(), 2u);
    // The clock is static and may not stand at zero, so its gain is measured: 60 frames are one
    // second and add 2.
    float before = FloatingCannon::SharedClock();
    Frames(60);
    EXPECT_NEAR(FloatingCannon::SharedClock() - before, 2.0f, 1e-3f);
}

}  // namespace
