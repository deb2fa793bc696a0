/*
 * Turns race progress into score by paying, each racing frame, only what was gained since the
 * previous tally. OnRaceStarted sets the baselines; m_distancePoints and m_thrown then hold what
 * has already been paid. OnLevelComplete tallies once more to collect the remainder, adds the
 * place bonus, and only then stores the best.
 */
#include "ranking/RaceScoreAwarder.h"

#include <algorithm>
#include <cmath>

#include "race/GameManager.h"
#include "racers/Runner.h"
#include "ranking/ScoreManager.h"
#include "track/GameProgressManager.h"

using VNGameplay::ScoreManager;

void RaceScoreAwarder::Reflect(engine::Reflector<RaceScoreAwarder>& r) {
    r.Field("m_pointsPerUnit", &RaceScoreAwarder::m_pointsPerUnit)
        .Field("m_pointsPerThrow", &RaceScoreAwarder::m_pointsPerThrow)
        .Field("m_pointsForPlace", &RaceScoreAwarder::m_pointsForPlace)
        .Field("m_placementPrefix", &RaceScoreAwarder::m_placementPrefix);
}

void RaceScoreAwarder::OnRaceStarted(GameManager& game) {
    ScoreManager* keeper = ScoreManager::Instance();
    if (!keeper) return;
    keeper->ChangePlacement(StoredKeys::LevelPlacement(game.LevelBeingRaced(), m_placementPrefix));
    keeper->SetScore(0);
    m_startDistance = game.PlayerRunner ? game.GetRunnerDistanceOnTrack(*game.PlayerRunner) : 0.0f;
    m_distancePoints = 0;
    m_thrown = RaceTally::ThrownOpponents(game);
}

void RaceScoreAwarder::Tally(GameManager& game) {
    ScoreManager* keeper = ScoreManager::InstanceIfAny();
    if (!keeper || !game.PlayerRunner) return;
    float covered = game.GetRunnerDistanceOnTrack(*game.PlayerRunner) - m_startDistance;
    // Floors the whole distance rather than the frame's share, so fractions are not lost: at 1
    // point per unit, 12.7 units give 12 points, and 13.1 on the next frame give 13, a gain of 1.
    int distancePoints = static_cast<int>(std::floor(std::max(covered, 0.0f) * m_pointsPerUnit));
    int thrown = RaceTally::ThrownOpponents(game);
    int gained = std::max(distancePoints - m_distancePoints, 0) + (thrown - m_thrown) * m_pointsPerThrow;
    // Keeps the highest value reached, so falling back costs nothing and covering the same ground
    // again pays nothing.
    m_distancePoints = std::max(m_distancePoints, distancePoints);
    m_thrown = thrown;
    if (gained != 0) keeper->AddScore(gained);
}

void RaceScoreAwarder::OnLevelComplete(GameManager& game) {
    Tally(game);
    ScoreManager* keeper = ScoreManager::InstanceIfAny();
    if (keeper && game.PlayerRunner) keeper->AddScore(PlaceBonus(game.PlayerRunner->CurrentPlace()));
    // The score is final: a new best goes to disk with the finish line's save point, not when
    // the result screen shows it.
    if (keeper) keeper->StoreBest(false);
}

void RaceScoreAwarder::OnGameOver(GameManager&) {
    // The crash's save point follows at once.
    if (ScoreManager* keeper = ScoreManager::InstanceIfAny()) keeper->StoreBest(false);
}
