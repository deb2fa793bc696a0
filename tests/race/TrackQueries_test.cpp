/*
 * Checks the game manager's conversions between distances along the whole track and positions
 * inside its chunks. Lay builds chunks end to end along z, hands the list to the manager and keeps
 * the splines in m_splines, so a test can change a spline, a chunk or the list itself and ask
 * again. Expected values are sums of the laid lengths, small enough to work out by hand. The last
 * test lays nothing and looks at the race data as it stands before any track exists.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/GameplayEvents.h"
#include "race/GameManager.h"
#include "racers/Runner.h"
#include "support/GameFixture.h"
#include "track/ChunkSpline.h"

namespace {

// Chunks of straight splines laid out by hand, so every length is exact.
class TrackQueriesTest : public testsupport::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        m_empty = testsupport::MakeTempDir("lanerush-empty-content");
        Restart(m_empty);  // no scenes: the game manager starts with no level of its own
        m_game = GameManager::Instance();
        // A fatal failure in SetUp makes googletest skip the test body, so no test goes on to use
        // a null m_game.
        ASSERT_NE(m_game, nullptr);
    }
    void TearDown() override {
        // The base tear-down comes first, so the folder outlasts whatever that still does with the
        // content.
        GameFixture::TearDown();
        std::filesystem::remove_all(m_empty);
    }
    // Makes one chunk per length: a root with the chunk components and a child whose spline runs
    // from its own origin along z. Each root stands where the previous chunk ended, so {30, 50,
    // 40} puts the roots at z 0, 30 and 80. A second call gives the manager a new list but only
    // appends to m_splines, so back() is then the newest spline while the old indexes keep their
    // meaning.
    void Lay(std::initializer_list<float> lengths) {
        auto chunks = std::make_shared<VNGameplay::ChunkList>();
        float z = 0.0f;
        for (float length : lengths) {
            engine::GameObject& root = Game().GetWorld().CreateGameObject("chunk");
            auto& chunk = root.AddComponent<VNGameplay::Chunk>();
            auto& chunkSpline = root.AddComponent<ChunkSpline>();
            root.GetTransform().SetPosition({0, 0, z});
            engine::GameObject& path = Game().GetWorld().CreateGameObject("Path", &root.GetTransform());
            auto& spline = path.AddComponent<engine::TrackSpline>();
            spline.SetPoints({{0, 0, 0}, {0, 0, length}});
            chunkSpline.SetSpline(&spline);
            chunks->push_back(&chunk);
            m_splines.push_back(&spline);
            z += length;
        }
        m_game->SetCurrentRaceChunks(chunks);
    }
    std::pair<int, float> Locate(float distance) {
        // No case of the table expects -7, so a query that left an output unwritten would show as
        // a mismatch.
        int index = -7;
        float relative = -7.0f;
        m_game->GetSplineAndDistance(distance, index, relative);
        return {index, relative};
    }

    std::filesystem::path m_empty;
    GameManager* m_game = nullptr;
    // Pointers to components owned by the world. Entries stay when a chunk is destroyed, so an
    // index may be used only while its chunk lives.
    std::vector<engine::TrackSpline*> m_splines;
};

TEST_F(TrackQueriesTest, DistancesAndChunkPositionsConvertBothWays) {
    Lay({30, 50, 40});
    EXPECT_FLOAT_EQ(m_game->GetTotalTrackLength(), 120.0f);
    EXPECT_FLOAT_EQ(m_game->GetPlayerDistanceToEndOfTrack(), 105.0f);
    // The index is inclusive: i gives the end of chunk i, so the ends here are 30, 80 and 120, and
    // -1 means no chunk at all.
    EXPECT_FLOAT_EQ(m_game->GetDistanceUpToSpline(-1), 0.0f);
    EXPECT_FLOAT_EQ(m_game->GetDistanceUpToSpline(0), 30.0f);
    EXPECT_FLOAT_EQ(m_game->GetDistanceUpToSpline(2), 120.0f);

    struct Case {
        float distance;
        int chunk;
        // A fraction of the chunk's length, not units: 45 lies 15 into the 50-unit chunk, 15 / 50
        // = 0.3, and 119.5 lies 39.5 into the last one, 39.5 / 40 = 0.9875.
        float relative;
    };
    const Case cases[] = {
        {45, 1, 0.3f},                                       // inside the middle chunk
        {80, 2, 0.0f},                                       // exactly at a chunk's end: the next chunk's start
        {30, 1, 0.0f},        {0, 0, 0.0f}, {-6, 0, -0.2f},  // before the track: chunk 0 at a negative position
        {119.5f, 2, 0.9875f},
    };
    for (const Case& c : cases) {
        auto [chunk, relative] = Locate(c.distance);
        EXPECT_EQ(chunk, c.chunk) << c.distance;
        EXPECT_NEAR(relative, c.relative, 1e-5f) << c.distance;
    }
    // At or past the end no chunk holds the distance.
    EXPECT_EQ(Locate(120).first, 0);
    EXPECT_EQ(Locate(500).first, 0);
    // Beyond the end the fraction only has to be a finite number; its value is left open.
    EXPECT_TRUE(std::isfinite(Locate(120).second));
}

TEST_F(TrackQueriesTest, ARunnersTrackDistanceCountsTheChunksBeforeItsSpline) {
    Lay({30, 50, 40});
    engine::GameObject& object = Game().GetWorld().CreateGameObject("runner");
    auto& follower = object.AddComponent<engine::SplineFollower>();
    auto& runner = object.AddComponent<Runner>();
    follower.SetSpline(m_splines[1]);
    follower.SetPercent(0.2);  // 10 units into the 50-unit chunk
    // 30 units of the first chunk plus 0.2 x 50.
    EXPECT_NEAR(m_game->GetRunnerDistanceOnTrack(runner), 40.0f, 1e-4f);

    // A spline that belongs to no chunk of the list counts from nothing.
    engine::GameObject& stray = Game().GetWorld().CreateGameObject("stray");
    auto& straySpline = stray.AddComponent<engine::TrackSpline>();
    straySpline.SetPoints({{0, 0, 0}, {0, 0, 25}});
    follower.SetSpline(&straySpline);
    follower.SetPercent(0.4);
    // With no chunk the end counts as 0, and the 15 units still ahead on the spline are taken off,
    // giving -15. The same sum gives 80 - 40 = 40 in the case above.
    EXPECT_NEAR(m_game->GetRunnerDistanceOnTrack(runner), 10.0f - 25.0f, 1e-4f);
}

// The chunk ends are kept between questions: every change they are made of must show in
// the very next answer, without a frame in between.
TEST_F(TrackQueriesTest, AnswersFollowEveryChangeToTheTrack) {
    Lay({30, 50, 40});
    std::vector<engine::GameObject*> roots;
    // The roots are collected while each spline still sits directly under its own chunk; further
    // down one root is destroyed and a spline is moved to another.
    for (engine::TrackSpline* spline : m_splines) roots.push_back(&spline->GetTransform().Parent()->GetGameObject());
    engine::GameObject& object = Game().GetWorld().CreateGameObject("runner");
    auto& follower = object.AddComponent<engine::SplineFollower>();
    auto& runner = object.AddComponent<Runner>();
    // The follower has to stay at the 0.5 set below, since the check after each step takes the
    // runner to be halfway along the last chunk.
    follower.SetFollow(false);
    follower.SetSpline(m_splines[2]);
    follower.SetPercent(0.5);
    engine::GameObject& stray = Game().GetWorld().CreateGameObject("stray");
    auto& straySpline = stray.AddComponent<engine::TrackSpline>();
    straySpline.SetPoints({{0, 0, 0}, {0, 0, 25}});
    engine::GameObject& holder = Game().GetWorld().CreateGameObject("holder");

    // Steps build on each other: a change meets the track as the earlier ones left it, so their
    // order matters. A length of 0 marks a chunk that is gone or has lost its spline component; it
    // keeps its place in the list, so later indexes do not shift.
    struct Step {
        const char* name;
        std::function<void()> change;
        std::vector<float> lengths;  // of the chunks in list order, after the change
    };
    const std::vector<Step> steps = {
        {"as laid", [] {}, {30, 50, 40}},
        {"points of a spline",
         [&] {
             m_splines[1]->SetPoints({{0, 0, 0}, {0, 0, 70}});
         },
         {30, 70, 40}},
        {"scale of a chunk",
         [&] {
             roots[0]->GetTransform().SetLocalScale({1, 1, 2});
         },
         {60, 70, 40}},
        {"a chunk moved under a scaled parent",
         [&] {
             holder.GetTransform().SetLocalScale({0.5f, 0.5f, 0.5f});
             // With false the chunk keeps its local values, so the holder's scale comes on top: 40
             // x 0.5 = 20.
             roots[2]->GetTransform().SetParent(&holder.GetTransform(), false);
         },
         {60, 70, 20}},
        {"the new parent scaled again",
         [&] {
             // Neither the chunk nor its spline is touched here, only an object above them, yet
             // the length must become 40 x 0.25 = 10.
             holder.GetTransform().SetLocalScale({0.25f, 0.25f, 0.25f});
         },
         {60, 70, 10}},
        {"a chunk given another spline",
         [&] { roots[1]->GetComponent<ChunkSpline>()->SetSpline(&straySpline); },
         {60, 25, 10}},
        {"a chunk destroyed",
         [&] {
             Game().GetWorld().Destroy(*roots[0]);
             // Carries the removal through without running a frame, so the next question already
             // meets a list whose first chunk is gone.
             Game().GetWorld().ProcessDestructions();
         },
         {0, 25, 10}},
        {"a chunk's spline component going (gone for look-ups at once)",
         [&] { Game().GetWorld().Destroy(*roots[1]->GetComponent<ChunkSpline>()); },
         {0, 0, 10}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        float end = 0.0f;
        for (size_t i = 0; i < step.lengths.size(); ++i) {
            float start = end;
            end += step.lengths[i];
            EXPECT_FLOAT_EQ(m_game->GetDistanceUpToSpline(static_cast<int>(i)), end) << i;
            // A chunk without length holds no distance: with {0, 25, 10} distance 0 already
            // belongs to chunk 1.
            if (step.lengths[i] > 0) {
                // A quarter of the way in is well clear of both ends, so rounding cannot tip the
                // probe into a neighbour. With {60, 70, 20} the third probe is 130 + 5 = 135.
                auto [chunk, relative] = Locate(start + 0.25f * step.lengths[i]);
                EXPECT_EQ(chunk, static_cast<int>(i));
                EXPECT_NEAR(relative, 0.25f, 1e-5f);
            }
        }
        EXPECT_FLOAT_EQ(m_game->GetTotalTrackLength(), end);
        // Halfway along the last chunk.
        EXPECT_NEAR(m_game->GetRunnerDistanceOnTrack(runner), end - 0.5f * step.lengths.back(), 1e-4f);
    }
    EXPECT_EQ(m_game->ChunkIndexOf(*m_splines[2]), 2);
    // Chunk 1 was given this spline, yet the answer is -1: the look-up goes by the objects above
    // the spline, and the stray has no chunk above it.
    EXPECT_EQ(m_game->ChunkIndexOf(straySpline), -1);
    // A spline's chunk is the nearest one above it, wherever it has been moved.
    m_splines[2]->GetTransform().SetParent(&roots[1]->GetTransform());
    EXPECT_EQ(m_game->ChunkIndexOf(*m_splines[2]), 1);
    m_splines[2]->GetGameObject().AddComponent<VNGameplay::Chunk>();
    // The nearest chunk is now the one on the spline's own object, which is not in the list. The
    // search ends there and does not go on to the listed chunk above.
    EXPECT_EQ(m_game->ChunkIndexOf(*m_splines[2]), -1);

    // A chunk appended to the list in place, and a chunk listed twice (found at its first place).
    Lay({5});
    // Fetched after the second Lay, because that call replaced the list.
    auto& list = *m_game->CurrentRaceChunks();
    EXPECT_FLOAT_EQ(m_game->GetTotalTrackLength(), 5.0f);
    list.push_back(list.front());
    // A chunk listed twice counts twice, 5 + 5.
    EXPECT_FLOAT_EQ(m_game->GetTotalTrackLength(), 10.0f);
    EXPECT_EQ(m_game->ChunkIndexOf(*m_splines.back()), 0);
}

TEST_F(TrackQueriesTest, BeforeAnyTrackTheRaceDataIsEmpty) {
    EXPECT_TRUE(m_game->AIRacers().empty());
    EXPECT_FALSE(m_game->PlayerRunner);
    EXPECT_EQ(m_game->Racers(), 0);
    EXPECT_EQ(m_game->GameState(), STATE_MENU);
    EXPECT_FLOAT_EQ(m_game->GetTotalTrackLength(), 0.0f);
    // Race start switches to play whatever the state was.
    m_game->SetGameState(STATE_PLAY);
    GameplayEvents::SendRaceStartedEvent();
    EXPECT_EQ(m_game->GameState(), STATE_PLAY);
    m_game->SetGameState(STATE_MENU);
    // From the menu state this time: the first event alone could not tell a switch to play from a
    // state left as it was.
    GameplayEvents::SendRaceStartedEvent();
    EXPECT_EQ(m_game->GameState(), STATE_PLAY);
}

}  // namespace
