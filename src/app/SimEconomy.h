#pragma once
// What a race earned, as `sim --json` reports it after the race's own fields.
#include <cstdint>

namespace lanerush {

struct RaceEconomy {
    int score = 0;
    // The track's best score counting this race, which the result screen records.
    int best = 0;
    int64_t coins = 0;
    int xpLevel = 0;
    int xp = 0;
};

// Read when the race has ended, after the award components have heard the end.
RaceEconomy ReadRaceEconomy();

}  // namespace lanerush
