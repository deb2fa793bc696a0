#pragma once
// RaceScoreAwarder: a scene component that feeds the score keeper from the race: points for
// distance covered and for every opponent thrown while racing, and a bonus by finishing place.
// Each track keeps its own best: the placement is m_placementPrefix + the level index.
#include <string>
#include <vector>

#include "platform/content/Reflection.h"
#include "platform/object/Component.h"

class RaceScoreAwarder : public engine::Component {
public:
    // The finishing bonus of a place (1-based); places past the table get its last entry.
    int PlaceBonus(int place) const;

    void GameplayEvents_RaceStartedEvent();
    void GameplayEvents_LevelComplete();
    void GameplayEvents_GameOver() { m_racing = false; }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    static void Reflect(engine::Reflector<RaceScoreAwarder>& r);

private:
    void Tally();

    float m_pointsPerUnit = 1.0f;
    int m_pointsPerThrow = 100;
    std::vector<int> m_pointsForPlace{1000, 600, 400, 200};
    std::string m_placementPrefix = "Level";
    bool m_racing = false;
    float m_startDistance = 0.0f;
    int m_distancePoints = 0;
    int m_thrown = 0;
};
