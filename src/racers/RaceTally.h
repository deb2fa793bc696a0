#pragma once
// What the race's award components count, read from the race data as it stands.
class GameManager;
class Runner;

namespace RaceTally {
// Opponents of the current race that have been thrown off the track.
int ThrownOpponents(const GameManager& game);
// The player's runner while a race is on (state PLAY, neither crashed nor finished); null otherwise.
Runner* RacingPlayer(const GameManager& game);
}  // namespace RaceTally
