// The obstacle list against the ray it spares: wherever a runner's look ahead would hit an
// obstacle, the list says one may be reached, so the look ahead answers as the ray alone did;
// and away from the obstacles it spares the ray.
#include "racers/ObstacleIndex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <vector>

#include "platform/physics/PhysicsWorld.h"
#include "racers/Obstacle.h"
#include "support/RaceFixture.h"

namespace {

class ObstacleIndexTest : public testsupport::RaceFixture {
protected:
    // What the look ahead acts on: the ray's nearest hit is an obstacle's.
    bool RayHitsObstacle(glm::vec3 origin, glm::vec3 direction, float reach) {
        engine::RaycastHit hit;
        if (!Game().GetPhysics().Raycast(origin, direction, reach, hit, Runner::OBSTACLE_MASK)) return false;
        return hit.collider->GetGameObject().GetComponentInParent<Obstacle>() != nullptr;
    }
    std::vector<Obstacle*> Obstacles() { return Game().GetWorld().FindComponents<Obstacle>(); }
    // The track's middle at a track distance, the way along it there and the way across.
    std::tuple<glm::vec3, glm::vec3, glm::vec3> TrackFrame(float distance) {
        int index = 0;
        float relative = 0.0f;
        m_game->GetSplineAndDistance(distance, index, relative);
        auto* chunk = (*m_game->CurrentRaceChunks())[static_cast<size_t>(index)]->GetComponent<ChunkSpline>();
        const engine::TrackSpline& spline = *chunk->Spline();
        const double percent = relative;
        const glm::vec3 ahead = glm::normalize(spline.EvaluateDirection(percent));
        return {spline.EvaluatePosition(percent), ahead, glm::normalize(glm::cross(glm::vec3(0, 1, 0), ahead))};
    }
};

TEST_F(ObstacleIndexTest, EveryRayThatHitsAnObstacleStartsWhereTheListSaysOneMayBeReached) {
    BootLevel(25);
    const std::vector<Obstacle*> obstacles = Obstacles();
    ASSERT_GE(obstacles.size(), 5u);
    EXPECT_EQ(ObstacleIndex::Count(), obstacles.size());
    // Cases round each obstacle's capsule (radius 0.4 from the ground to 1.2 up), in the
    // obstacle's own frame: x across the track, y up, z along it; aimed along the track,
    // back, across and askew, at the player's reach, the opponents' and beyond.
    struct Case {
        const char* what;
        glm::vec3 from;  // in the body's frame
        glm::vec3 along;
        float reach;
    };
    const Case cases[] = {
        {"the player's reach, touching the front", {0, 0.6f, -0.9f}, {0, 0, 1}, 0.5f},
        {"the player's reach, a hair short", {0, 0.6f, -0.9001f}, {0, 0, 1}, 0.5f},
        {"the opponents' reach, touching", {0, 0.6f, -1.9f}, {0, 0, 1}, 1.5f},
        {"the opponents' reach, a hair short", {0, 0.6f, -1.9002f}, {0, 0, 1}, 1.5f},
        {"grazing the side", {0.3999f, 0.6f, -1.0f}, {0, 0, 1}, 1.5f},
        {"just past the side", {0.4001f, 0.6f, -1.0f}, {0, 0, 1}, 1.5f},
        {"over the top", {0, 1.25f, -1.0f}, {0, 0, 1}, 1.5f},
        {"into the rounded top", {0, 1.15f, -1.0f}, {0, 0, 1}, 1.5f},
        {"from inside", {0, 0.6f, 0}, {0, 0, 1}, 1.5f},
        {"looking away", {0, 0.6f, -0.5f}, {0, 0, -1}, 1.5f},
        {"across from the other lane", {-2.0f, 0.6f, 0}, {1, 0, 0}, 1.5f},
        {"askew from the other lane", {-1.5f, 0.6f, -1.0f}, glm::normalize(glm::vec3(1, 0, 0.7f)), 1.5f},
        {"down onto it", {0, 2.0f, 0}, {0, -1, 0}, 1.5f},
        {"down onto the top, a hair deep", {0, 2.6999f, 0}, {0, -1, 0}, 1.5f},
        {"down onto the top, a hair short", {0, 2.7001f, 0}, {0, -1, 0}, 1.5f},
        {"up into it from under the ground", {0, -0.4999f, 0}, {0, 1, 0}, 0.5f},
        {"at the side, the reach a hair deep", {-1.8999f, 0.6f, 0}, {1, 0, 0}, 1.5f},
        {"at the side, the reach a hair short", {-1.9001f, 0.6f, 0}, {1, 0, 0}, 1.5f},
        {"a long ray", {0, 0.6f, -10.0f}, {0, 0, 1}, 12.0f},
        {"the other lane, along", {2.0f, 0.6f, -1.0f}, {0, 0, 1}, 1.5f},
        {"far behind", {0, 0.6f, -6.0f}, {0, 0, 1}, 1.5f},
    };
    int hits = 0, spared = 0;
    for (Obstacle* obstacle : obstacles) {
        const engine::Transform& body = obstacle->Body()->GetTransform();
        for (const Case& c : cases) {
            const glm::vec3 origin = body.TransformPoint(c.from);
            const glm::vec3 direction = body.TransformDirection(c.along);
            const bool ray = RayHitsObstacle(origin, direction, c.reach);
            const bool mayReach = ObstacleIndex::MayReach(origin, c.reach);
            hits += ray;
            spared += !mayReach;
            EXPECT_TRUE(mayReach || !ray) << c.what << ": the ray hits, the list says none can be";
        }
    }
    EXPECT_GT(hits, 0) << "some cases hit";
    EXPECT_GT(spared, 0) << "some cases are spared the ray";
}

TEST_F(ObstacleIndexTest, AlongTheWholeTrackTheListAgreesWithTheRayAndSparesMostOfIt) {
    BootLevel(25);
    const float length = m_game->GetTotalTrackLength();
    ASSERT_GT(length, 50.0f);
    int rays = 0, spared = 0, hits = 0;
    // Both lanes and the middle, every fifth of a unit, at both reaches: what runners see.
    for (float distance = 0.0f; distance < length - 1.0f; distance += 0.2f) {
        const auto [centre, ahead, across] = TrackFrame(distance);
        for (float lane : {-1.0f, 0.0f, 1.0f})
            for (float reach : {Runner::PLAYER_OBSTACLE_REACH, Runner::OPPONENT_OBSTACLE_REACH}) {
                const glm::vec3 origin = centre + across * lane + glm::vec3(0, 0.6f, 0);
                const bool ray = RayHitsObstacle(origin, ahead, reach);
                const bool mayReach = ObstacleIndex::MayReach(origin, reach);
                ++rays;
                hits += ray;
                spared += !mayReach;
                ASSERT_TRUE(mayReach || !ray) << "at " << distance << " lane " << lane << " reach " << reach;
            }
    }
    EXPECT_GT(hits, 0);
    EXPECT_GT(spared, rays / 2) << "most of the track has no obstacle within reach";
}

// What stands in a runner's way, read off the list, is what a ray straight ahead meets first,
// at about the distance the ray gives, all along the track in both lanes and the middle, over
// its hills and banked turns.
TEST_F(ObstacleIndexTest, TheFirstInTheWayIsWhatTheRayMeetsFirst) {
    BootLevel(25);
    const float length = m_game->GetTotalTrackLength();
    constexpr float REACH = 8.0f;
    int met = 0, clear = 0;
    for (float distance = 0.0f; distance < length - 1.0f; distance += 0.5f) {
        const auto [centre, ahead, across] = TrackFrame(distance);
        for (float lane : {-1.0f, 0.0f, 1.0f}) {
            const glm::vec3 origin = centre + across * lane + glm::vec3(0, 0.6f, 0);
            // Both looked a unit further, so a hit a hair inside the reach one way and a hair
            // outside it the other is still the same hit.
            engine::RaycastHit hit;
            const bool ray = Game().GetPhysics().Raycast(origin, ahead, REACH + 1.0f, hit, Runner::OBSTACLE_MASK);
            const Obstacle* first = ray ? hit.collider->GetGameObject().GetComponentInParent<Obstacle>() : nullptr;
            const ObstacleIndex::InTheWay listed = ObstacleIndex::FirstInTheWay(origin, ahead, REACH + 1.0f);
            const bool near = (first && hit.distance <= REACH) || (listed.obstacle && listed.distance <= REACH);
            if (!near) {
                ++clear;
                continue;
            }
            ASSERT_EQ(listed.obstacle, first) << "at " << distance << " lane " << lane;
            // Within a few centimetres where the road leans and the ray meets the capsule askew.
            EXPECT_NEAR(listed.distance, hit.distance, 0.05f) << "at " << distance << " lane " << lane;
            ++met;
        }
    }
    EXPECT_GT(met, 20);
    EXPECT_GT(clear, met);
}

TEST_F(ObstacleIndexTest, AnObstaclePlacedAnewOrGoneIsFoundWhereItNowIs) {
    BootLevel(25);
    const std::vector<Obstacle*> obstacles = Obstacles();
    ASSERT_FALSE(obstacles.empty());
    Obstacle& obstacle = *obstacles.front();
    engine::Transform& body = obstacle.Body()->GetTransform();
    const glm::vec3 before = body.TransformPoint({0, 0.6f, 0});
    ASSERT_TRUE(ObstacleIndex::MayReach(before, 0.1f));
    // Thirty units up, where nothing else stands, without a word to the list.
    body.SetPosition(body.Position() + glm::vec3(0, 30, 0));
    const glm::vec3 after = body.TransformPoint({0, 0.6f, 0});
    EXPECT_TRUE(ObstacleIndex::MayReach(after, 0.1f)) << "found where it was placed";
    EXPECT_FALSE(ObstacleIndex::MayReach(after + glm::vec3(0, 3, 0), 0.5f)) << "and not far from it";
    const size_t count = ObstacleIndex::Count();
    Game().GetWorld().Destroy(obstacle.GetGameObject());
    Frames(1);
    EXPECT_EQ(ObstacleIndex::Count(), count - 1) << "let go once destroyed";
    EXPECT_FALSE(ObstacleIndex::MayReach(after, 0.1f));
}

}  // namespace
