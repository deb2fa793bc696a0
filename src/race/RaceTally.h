#pragma once
// What the race's award components share: hearing a race start and end, a step each frame the
// player races, and counting what the race data shows.
#include <vector>

#include "platform/object/Component.h"

class GameManager;
class Runner;

namespace RaceTally {
// Opponents of the current race that have been thrown off the track.
int ThrownOpponents(const GameManager& game);
// The player's runner while a race is on (state PLAY, neither crashed nor finished); null otherwise.
Runner* RacingPlayer(const GameManager& game);
// The entry of a by-place table for a 1-based place; places past its end get its last entry.
int ByPlace(const std::vector<int>& table, int place);
}  // namespace RaceTally

// A scene component that pays for races: it hears the race events and steps while the player
// races. A finish after a crash (or a second finish) is not heard.
class RaceAwardComponent : public engine::Component {
public:
    void GameplayEvents_RaceStartedEvent();
    void GameplayEvents_LevelComplete();
    void GameplayEvents_GameOver();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

protected:
    virtual void OnRaceStarted(GameManager& game) = 0;
    virtual void OnRacingFrame(GameManager& game) = 0;
    virtual void OnLevelComplete(GameManager& game) = 0;
    // The player crashed out of the race.
    virtual void OnGameOver(GameManager&) {}

private:
    bool m_racing = false;
};
