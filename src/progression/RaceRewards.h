#pragma once
// RaceRewards: a scene component that pays the race into the bank and the experience
// manager: coins for every opponent thrown (as it happens) and for finishing, by place, and
// experience for every completed level.
#include <vector>

#include "platform/content/Reflection.h"
#include "platform/object/Component.h"

class RaceRewards : public engine::Component {
public:
    // The finishing coins of a place (1-based); places past the table get its last entry.
    int FinishCoins(int place) const;

    void GameplayEvents_RaceStartedEvent();
    void GameplayEvents_LevelComplete();
    void GameplayEvents_GameOver() { m_racing = false; }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    static void Reflect(engine::Reflector<RaceRewards>& r);

private:
    void PayThrows();

    int m_coinsPerThrow = 5;
    std::vector<int> m_coinsForPlace{50, 30, 20, 10};
    int m_xpPerLevel = 100;
    bool m_racing = false;
    int m_thrown = 0;
};
