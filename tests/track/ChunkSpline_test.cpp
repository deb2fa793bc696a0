/*
 * Checks that track chunks join end to end, so that a follower can ride from one spline onto the
 * next. InitChunkSegment is called on the later chunk with the earlier one as its argument; it
 * moves and turns the later chunk's root and links the earlier chunk to it. The first two tests
 * join hand-made chunks, with and without a connection at the seam, and send a follower towards
 * it. The last loads each chunk scene in turn and checks the geometry that joining relies on.
 */
#include "track/ChunkSpline.h"

#include <gtest/gtest.h>

#include "platform/spline/SplineConnection.h"
#include "platform/spline/SplineFollower.h"
#include "platform/spline/VolumeMeshBuilder.h"
#include "support/GameFixture.h"
#include "track/Chunk.h"
#include "track/Chunks.h"

namespace {

class ChunkSplineTest : public testsupport::GameFixture {
protected:
    // A chunk root with a spline through `points` (root-local), with or without a connection
    // on its first point.
    ChunkSpline& MakeChunk(const std::string& name, std::vector<glm::vec3> points, bool connection) {
        engine::World& world = Game().GetWorld();
        engine::GameObject& root = world.CreateGameObject(name);
        auto& chunkSpline = root.AddComponent<ChunkSpline>();
        engine::GameObject& path = world.CreateGameObject("Path", &root.GetTransform());
        auto& spline = path.AddComponent<engine::TrackSpline>();
        spline.SetPoints(std::move(points));
        // Only this joint lets a follower cross: without it the chunk can still be placed, but the
        // ride stops at the seam. Index 0 is the spline's first point, the end that meets the
        // previous chunk.
        if (connection) {
            engine::GameObject& joint = world.CreateGameObject("Connection", &root.GetTransform());
            joint.AddComponent<engine::SplineConnection>().AddConnection(spline, 0);
        }
        return chunkSpline;
    }
};

TEST_F(ChunkSplineTest, JoiningMovesAndTurnsTheChunkToWhereThePreviousSplineEnds) {
    // The previous piece bends to the right by 90 degrees: the next continues along +x.
    std::vector<glm::vec3> bend;
    // The arc has radius 20 about (20, 0, 0): i = 0 gives the origin, heading along +z, and i = 18
    // gives 90 degrees, the point (20, 0, 20), heading along +x.
    for (int i = 0; i <= 18; ++i) {
        float a = glm::radians(5.0f * i);
        bend.push_back({20.0f - 20.0f * std::cos(a), 0.0f, 20.0f * std::sin(a)});
    }
    ChunkSpline& first = MakeChunk("first", bend, false);
    ChunkSpline& second = MakeChunk("second", {{0, 0, 0}, {0, 0, 30}}, true);
    Frames(1);
    second.InitChunkSegment(first);

    EXPECT_EQ(first.NextChunkSpline(), &second);
    EXPECT_EQ(second.NextChunkSpline(), nullptr);
    glm::vec3 end = first.Spline()->EvaluatePosition(1.0);
    EXPECT_LT(glm::distance(second.GetTransform().Position(), end), 1e-4f);
    // A dot product above 0.999 allows about 2.6 degrees between the two directions.
    EXPECT_GT(glm::dot(second.GetTransform().Forward(), glm::vec3(1, 0, 0)), 0.999f);
    EXPECT_NEAR(second.GetTransform().Up().y, 1.0f, 1e-4f);
    EXPECT_LT(glm::distance(second.Spline()->EvaluatePosition(0.0), end), 1e-4f);

    // A follower reaching the first spline's end carries on onto the second.
    engine::GameObject& rider = Game().GetWorld().CreateGameObject("rider");
    auto& follower = rider.AddComponent<engine::SplineFollower>();
    follower.SetSpline(first.Spline());
    follower.SetPercent(0.99);
    follower.SetSpeed(30.0f);
    Frames(30);
    EXPECT_EQ(follower.ActiveSpline(), second.Spline());
}

TEST_F(ChunkSplineTest, AChunkWithoutAConnectionIsPlacedButNotEntered) {
    ChunkSpline& first = MakeChunk("first", {{0, 0, 0}, {0, 0, 30}}, false);
    ChunkSpline& second = MakeChunk("second", {{0, 0, 0}, {0, 0, 30}}, false);
    Frames(1);
    second.InitChunkSegment(first);
    // The link is made with or without a connection, so NextChunkSpline alone does not tell
    // whether a follower can cross.
    EXPECT_EQ(first.NextChunkSpline(), &second);
    EXPECT_LT(glm::distance(second.GetTransform().Position(), glm::vec3(0, 0, 30)), 1e-4f);

    engine::GameObject& rider = Game().GetWorld().CreateGameObject("rider");
    auto& follower = rider.AddComponent<engine::SplineFollower>();
    follower.SetSpline(first.Spline());
    // 0.9 of a spline 30 long leaves 3 units to go; the follower must then stay at the end.
    follower.SetPercent(0.9);
    follower.SetSpeed(30.0f);
    Frames(60);
    EXPECT_EQ(follower.ActiveSpline(), first.Spline());
    EXPECT_NEAR(follower.GetPercent(), 1.0, 1e-6);
}

TEST_F(ChunkSplineTest, EveryChunkSceneStartsAtItsRootAndJoinsFromItsFirstPoint) {
    for (const std::string& name : Chunks::AllChunkNames()) {
        ASSERT_TRUE(Game().GetScenes().LoadScene(name, engine::LoadSceneMode::Additive)) << name;
        Frames(2);
        engine::GameObject* root = Game().GetWorld().FindObject(name);
        ASSERT_NE(root, nullptr) << name;
        auto* chunkSpline = root->GetComponent<ChunkSpline>();
        ASSERT_NE(chunkSpline, nullptr) << name;
        ASSERT_NE(root->GetComponent<VNGameplay::Chunk>(), nullptr) << name;
        engine::TrackSpline* spline = chunkSpline->Spline();
        ASSERT_NE(spline, nullptr) << name;
        EXPECT_GE(spline->Length(), 30.0) << name;
        EXPECT_LE(spline->Length(), 80.0) << name;
        glm::vec3 origin = root->GetTransform().Position();
        EXPECT_LT(glm::distance(spline->EvaluatePosition(0.0), origin), 1e-4f) << name;
        EXPECT_GT(glm::dot(spline->EvaluateDirection(0.0), root->GetTransform().Forward()), 0.999f) << name;
        // The end point the generator files is where the spline ends (the chunk is unrotated).
        glm::vec3 endPoint = root->GetComponent<VNGameplay::Chunk>()->EndPoint();
        EXPECT_LT(glm::distance(spline->EvaluatePosition(1.0), origin + endPoint), 1e-3f) << name;
        // START is the one chunk expected to have no connection, since it heads a level. Were one
        // missing from another chunk, a follower would stop at that seam.
        EXPECT_EQ(spline->GetConnection(spline->FirstVisiblePoint()) != nullptr, name != "START") << name;
        auto* floor = root->GetComponentInChildren<engine::VolumeMeshBuilder>();
        ASSERT_NE(floor, nullptr) << name;
        EXPECT_FALSE(floor->Mesh().positions.empty()) << name;
        Game().GetScenes().UnloadSceneAsync(name);
        Frames(1);
    }
}

}  // namespace
