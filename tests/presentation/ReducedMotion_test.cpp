// The reduce-motion switch at the photo finish: with it off the camera swings round, the
// cannons bob and fire confetti and the finish line throws some; with it on the camera cuts
// to where the swing ends and looks straight at the player, the cannons rest and no confetti
// is seen. Either way the race's
// clock and its generator come out the same.
#include "core/ReducedMotion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <glm/glm.hpp>
#include <set>
#include <tuple>
#include <vector>

#include "core/GameplayEvents.h"
#include "platform/render/ParticleSystem.h"
#include "presentation/CameraController.h"
#include "presentation/SceneBehaviours.h"
#include "racers/Obstacle.h"
#include "support/RaceFixture.h"

namespace {

// What the photo finish showed, frame by frame, and where the race stood after it.
struct PhotoFinish {
    std::vector<glm::vec3> camera;     // the camera's place on the rig
    std::vector<float> timeScales;     // the race's clock
    std::vector<float> cannonHeights;  // the first cannon's
    float leastFacing = 1.0f;          // how straight the camera looked at the player, at worst
    size_t mostParticles = 0;          // the cannons' confetti, at its most
    size_t finishConfetti = 0;         // bits flying from the finish line after a runner crossed
    uint64_t draws = 0;                // numbers the race generator has given
};

class ReducedMotionTest : public testsupport::RaceFixture {
protected:
    static constexpr int WATCHED_FRAMES = 420;

    PhotoFinish Watch(bool reduce) {
        PhotoFinish seen;
        Restart();
        for (const char* key : {"ChangedLanes", "AvoidedObstacles", "BumpedAI"}) Game().GetStore().SetInt(key, 1);
        BootLevel(0);
        for (Obstacle* o : Game().GetWorld().FindComponents<Obstacle>()) Game().GetWorld().Destroy(o->GetGameObject());
        ReducedMotion::Set(reduce);
        EXPECT_EQ(ReducedMotion::IsOn(), reduce);
        GameplayEvents::SendRaceStartedEvent();
        for (int i = 0; i < 60 * 60 && Game().GetTime().TimeScale() == 1.0f; ++i) Frames(1);
        EXPECT_LT(Game().GetTime().TimeScale(), 1.0f) << "no photo finish";

        auto& rig = *Game().GetWorld().FindFirstComponent<CameraController>();
        auto cannons = Game().GetWorld().FindComponents<FloatingCannon>();
        auto particles = Game().GetWorld().FindComponents<engine::ParticleSystem>();
        EXPECT_FALSE(cannons.empty());
        EXPECT_FALSE(particles.empty());
        for (int i = 0; i < WATCHED_FRAMES; ++i) {
            Frames(1);
            seen.camera.push_back(rig.MainCamera()->GetTransform().LocalPosition());
            seen.timeScales.push_back(Game().GetTime().TimeScale());
            const engine::Transform& camera = rig.MainCamera()->GetTransform();
            const glm::vec3 towards = glm::normalize(Player().Body()->Position() - camera.Position());
            seen.leastFacing = std::min(seen.leastFacing, glm::dot(camera.Forward(), towards));
            if (!cannons.empty()) seen.cannonHeights.push_back(cannons.front()->GetTransform().LocalPosition().y);
            for (engine::ParticleSystem* p : particles)
                seen.mostParticles = std::max(seen.mostParticles, p->Particles().size());
        }

        auto confetti = Game().GetWorld().FindComponents<VNGameplay::ConfettiBits>();
        EXPECT_EQ(confetti.size(), 1u);
        if (!confetti.empty()) {
            const glm::vec3 line = confetti.front()->GetTransform().Position();
            PlaceAt(Opponent(0), NearestDistance(Opponent(0), glm::vec3(line.x, 0.0f, line.z)));
            Frames(2);
            seen.finishConfetti = confetti.front()->FlyingCount();
        }
        seen.draws = Game().GetRandom().Draws();
        return seen;
    }

    static size_t Distinct(const std::vector<glm::vec3>& places) {
        std::set<std::tuple<float, float, float>> seen;
        for (const glm::vec3& p : places) seen.insert({p.x, p.y, p.z});
        return seen.size();
    }
};

TEST_F(ReducedMotionTest, StillsThePhotoFinishButNotTheRace) {
    const PhotoFinish moving = Watch(false);
    const PhotoFinish still = Watch(true);
    ASSERT_EQ(moving.camera.size(), static_cast<size_t>(WATCHED_FRAMES));
    ASSERT_EQ(still.camera.size(), static_cast<size_t>(WATCHED_FRAMES));

    // Off: the camera swings over many frames, the cannons bob, confetti flies.
    EXPECT_GT(Distinct(moving.camera), 30u);
    EXPECT_GT(*std::max_element(moving.cannonHeights.begin(), moving.cannonHeights.end()) -
                  *std::min_element(moving.cannonHeights.begin(), moving.cannonHeights.end()),
              1e-3f);
    EXPECT_GT(moving.mostParticles, 0u);
    EXPECT_GT(moving.finishConfetti, 0u);

    // On: one place for the camera from the first frame, the one the swing ends on.
    EXPECT_EQ(Distinct(still.camera), 1u);
    const glm::vec3 end = moving.camera.back(), cut = still.camera.front();
    EXPECT_NEAR(glm::distance(end, cut), 0.0f, 1e-4f) << "the swing ends elsewhere than the cut";
    EXPECT_EQ(*std::max_element(still.cannonHeights.begin(), still.cannonHeights.end()),
              *std::min_element(still.cannonHeights.begin(), still.cannonHeights.end()));
    EXPECT_GT(still.leastFacing, 0.999f) << "the cut camera turns instead of looking at the player";
    EXPECT_LT(moving.leastFacing, still.leastFacing) << "the swing turns to the player";
    EXPECT_EQ(still.mostParticles, 0u);
    EXPECT_EQ(still.finishConfetti, 0u);

    // The same race: its clock frame by frame, and as many draws from its generator.
    EXPECT_EQ(moving.timeScales, still.timeScales);
    EXPECT_EQ(moving.draws, still.draws);
}

}  // namespace
