#pragma once
// The game booted on a stored level, with that level's race built and waiting for its start.
#include "platform/store/KeyValueStore.h"
#include "race/GameManager.h"
#include "racers/Runner.h"
#include "support/GameFixture.h"

namespace testsupport {

class RaceFixture : public GameFixture {
protected:
    // Boots the game scene with `level` stored and runs frames until its race is built.
    void BootLevel(int level) {
        Game().GetStore().SetInt("CurrentLevel", level);
        ASSERT_TRUE(Game().GetScenes().LoadScene("Game", engine::LoadSceneMode::Single));
        Frames(1);
        m_game = GameManager::Instance();
        ASSERT_NE(m_game, nullptr);
        bool built = false;
        m_game->OnLevelBuilt = [&] { built = true; };
        for (int i = 0; i < 10 && !built; ++i) Frames(1);
        m_game->OnLevelBuilt = nullptr;
        ASSERT_TRUE(built) << "level " << level << " was never built";
        ASSERT_TRUE(m_game->PlayerRunner);
    }
    Runner& Player() { return *m_game->PlayerRunner; }
    Runner& Opponent(size_t i) { return *m_game->AIRacers().at(i); }
    float TrackDistance(const Runner& r) { return m_game->GetRunnerDistanceOnTrack(r); }
    // Moves a runner's follower to a track distance (without running time).
    void PlaceAt(Runner& r, float distance) {
        int index = 0;
        float relative = 0.0f;
        m_game->GetSplineAndDistance(distance, index, relative);
        auto* chunk = (*m_game->CurrentRaceChunks())[static_cast<size_t>(index)]->GetComponent<ChunkSpline>();
        r.Follower()->SetSpline(chunk->Spline());
        r.Follower()->SetPercent(relative);
    }
    // The track distance at which the runner passes closest to `point`.
    float NearestDistance(Runner& r, glm::vec3 point) {
        float best = 0.0f, bestGap = 1e9f;
        for (float d = 0.0f; d < m_game->GetTotalTrackLength(); d += 0.25f) {
            PlaceAt(r, d);
            const float gap = glm::length(r.GetTransform().Position() - point);
            if (gap < bestGap) bestGap = gap, best = d;
        }
        return best;
    }

    GameManager* m_game = nullptr;
};

}  // namespace testsupport
