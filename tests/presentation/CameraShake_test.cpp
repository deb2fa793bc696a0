// The camera's shake on a landed shove and on the player's crash: only the picture moves (the
// camera's view offset), for a quarter second of real time; never in the photo finish, never
// with reduce motion on.
#include "presentation/CameraShake.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <glm/glm.hpp>
#include <set>
#include <string>
#include <tuple>

#include "core/GameplayEvents.h"
#include "core/ReducedMotion.h"
#include "presentation/CameraController.h"
#include "racers_scenarios/ScenarioFixture.h"

namespace {

using scenarios::BODY_RADIUS;

constexpr int LEVEL = 4;
constexpr float SCENE = 20.0f;
constexpr int MOST_FRAMES = 60 * 3;

// The shake as seen frame by frame from the moment it was set off.
struct Seen {
    int framesShaking = 0;     // frames whose picture was moved
    float largest = 0.0f;      // the largest offset
    size_t distinct = 0;       // different offsets shown
    bool cameraMoved = false;  // the camera's own place or turn on the rig changed
};

enum class Moment { Shove, Crash };

struct ShakeCase {
    const char* name;
    Moment moment;
    bool reduceMotion;
};

class CameraShakeTest : public scenarios::ScenarioFixture, public ::testing::WithParamInterface<ShakeCase> {
protected:
    void TearDown() override {
        if (m_engine) ReducedMotion::Set(false);
        ScenarioFixture::TearDown();
    }
    engine::Camera& Camera() { return *World().FindFirstComponent<CameraController>()->MainCamera(); }
    CameraShake& Shake() { return *Camera().GetComponent<CameraShake>(); }

    // The shove: an opponent beside the player, and a tap.
    void Shove() {
        SettleInLane(Player(), false);
        Runner& opponent = Opponent(m_game->AIRacers().size() - 1);
        SettleInLane(opponent, true);
        PlaceAt(opponent, TrackDistance(Player()));
        SetBodyX(opponent, BodyX(Player()) + 1.5f + BODY_RADIUS);
        Tap();
        ASSERT_TRUE(opponent.IsThrown());
    }
    // The crash: the player runs on into an obstacle in its lane.
    void Crash() {
        PlaceObstacle(TrackDistance(Player()) + 2.0f, Player().InRightLane());
        Player().Follower()->SetSpeed(Player().Speed());
        for (int i = 0; i < MOST_FRAMES && !Player().Killed(); ++i) Frames(1);
        ASSERT_TRUE(Player().Killed());
    }
    // From the frame of the moment on, until the picture is still again.
    Seen Watch(Moment moment) {
        Seen seen;
        const engine::Transform& camera = Camera().GetTransform();
        const glm::vec3 place = camera.LocalPosition();
        const glm::quat turn = camera.LocalRotation();
        std::set<std::tuple<float, float, float>> offsets;
        moment == Moment::Shove ? Shove() : Crash();
        for (int i = 0; i < MOST_FRAMES; ++i) {
            const glm::vec3 offset = Camera().ViewOffset();
            if (offset == glm::vec3(0.0f)) break;
            ++seen.framesShaking;
            seen.largest = std::max(seen.largest, glm::length(offset));
            offsets.insert({offset.x, offset.y, offset.z});
            // The crash turns the camera to the body; only a shove leaves it be.
            if (moment == Moment::Shove && (camera.LocalPosition() != place || camera.LocalRotation() != turn))
                seen.cameraMoved = true;
            Frames(1);
        }
        seen.distinct = offsets.size();
        return seen;
    }
};

TEST_P(CameraShakeTest, TheMomentShakesThePictureBrieflyUnlessMotionIsReduced) {
    const ShakeCase& c = GetParam();
    BootQuietLevel(LEVEL);
    StartFrozenRace();
    PlaceAt(Player(), SCENE);
    ReducedMotion::Set(c.reduceMotion);
    Frames(1);
    ASSERT_EQ(Camera().ViewOffset(), glm::vec3(0.0f));
    const Seen seen = Watch(c.moment);
    if (HasFatalFailure()) return;
    if (c.reduceMotion) {
        EXPECT_EQ(seen.framesShaking, 0) << "reduce motion shook the picture";
        EXPECT_FALSE(Shake().Shaking());
        return;
    }
    // A quarter of a second at 60 frames a second, then still.
    const float seconds = static_cast<float>(seen.framesShaking) * Game().GetTime().UnscaledDeltaTime();
    EXPECT_NEAR(seconds, CameraShake::SECONDS, 1.5f / 60.0f);
    EXPECT_GT(seen.distinct, 10u) << "the picture shook rather than jumped";
    EXPECT_FALSE(seen.cameraMoved) << "the shake moved the camera itself";
    const float amplitude = c.moment == Moment::Shove ? CameraShake::SHOVE_AMPLITUDE : CameraShake::CRASH_AMPLITUDE;
    EXPECT_GT(seen.largest, 0.7f * amplitude);
    EXPECT_LE(seen.largest, amplitude * 1.25f);
    Frames(30);
    EXPECT_EQ(Camera().ViewOffset(), glm::vec3(0.0f)) << "it came back";
}

INSTANTIATE_TEST_SUITE_P(Moments, CameraShakeTest,
                         ::testing::Values(ShakeCase{"Shove", Moment::Shove, false},
                                           ShakeCase{"Crash", Moment::Crash, false},
                                           ShakeCase{"ShoveReduced", Moment::Shove, true},
                                           ShakeCase{"CrashReduced", Moment::Crash, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CameraShakeCurve, ItStartsAtItsLargestAndDiesOutWithinItsTime) {
    const float a = CameraShake::SHOVE_AMPLITUDE;
    EXPECT_NEAR(glm::length(CameraShake::OffsetAt(0.0f, a)), a, 0.35f * a) << "a jolt from the first frame";
    EXPECT_LT(glm::length(CameraShake::OffsetAt(0.8f * CameraShake::SECONDS, a)), 0.05f * a);
    for (float t : {CameraShake::SECONDS, CameraShake::SECONDS + 0.1f, -0.01f})
        EXPECT_EQ(CameraShake::OffsetAt(t, a), glm::vec3(0.0f)) << t;
    EXPECT_EQ(CameraShake::OffsetAt(0.05f, a).z, 0.0f) << "the eye never moves nearer or further";
}

class PhotoFinishShakeTest : public scenarios::ScenarioFixture {};

// The slow motion of the photo finish is never shaken: a shake under way stops when it begins,
// and no moment after it starts one.
TEST_F(PhotoFinishShakeTest, ThePhotoFinishStopsTheShakeAndStartsNone) {
    BootQuietLevel(LEVEL);
    GameplayEvents::SendRaceStartedEvent();
    engine::Camera& camera = *World().FindFirstComponent<CameraController>()->MainCamera();
    GameplayEvents::SendOpponentShovedEvent();
    Frames(1);
    ASSERT_NE(camera.ViewOffset(), glm::vec3(0.0f));
    GameplayEvents::SendPhotoFinishEvent();
    EXPECT_EQ(camera.ViewOffset(), glm::vec3(0.0f));
    for (int i = 0; i < 20; ++i) {
        GameplayEvents::SendOpponentShovedEvent();
        if (i == 10) GameplayEvents::SendGameOverEvent();
        Frames(1);
        ASSERT_EQ(camera.ViewOffset(), glm::vec3(0.0f)) << "frame " << i;
    }
}

}  // namespace
