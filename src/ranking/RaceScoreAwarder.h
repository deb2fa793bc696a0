#pragma once
// RaceScoreAwarder: feeds the score keeper from the race: points for distance covered and for
// every opponent thrown while racing, and a bonus by finishing place. Each track keeps its own
// best: the placement is StoredKeys::LevelPlacement of the level index, with m_placementPrefix.
#include <string>
#include <vector>

#include "core/StoredKeys.h"
#include "platform/content/Reflection.h"
#include "race/RaceTally.h"

class RaceScoreAwarder : public RaceAwardComponent {
public:
    int PlaceBonus(int place) const { return RaceTally::ByPlace(m_pointsForPlace, place); }
    static void Reflect(engine::Reflector<RaceScoreAwarder>& r);

protected:
    void OnRaceStarted(GameManager& game) override;
    void OnRacingFrame(GameManager& game) override { Tally(game); }
    void OnLevelComplete(GameManager& game) override;
    void OnGameOver(GameManager& game) override;

private:
    void Tally(GameManager& game);

    float m_pointsPerUnit = 1.0f;
    int m_pointsPerThrow = 100;
    std::vector<int> m_pointsForPlace{1000, 600, 400, 200};
    std::string m_placementPrefix = StoredKeys::LEVEL_PLACEMENT;
    float m_startDistance = 0.0f;
    int m_distancePoints = 0;
    int m_thrown = 0;
};
