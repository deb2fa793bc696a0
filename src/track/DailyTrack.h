#pragma once
// The daily race: one track a day, chosen by the date alone, so every player who races on a
// date races the same track with no server to ask, on the desktop and in the browser alike.
// The date picks a level index among the table's levels past the tutorial's and a seed for the
// generator; both come from integer arithmetic only, so no platform's floating point or
// library differs.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace DailyTrack {

// The first level index a daily race may pick: the ones before it teach the game.
inline constexpr int FIRST_LEVEL = 5;
// The last day a date names: 9999-12-31, counted from 1970-01-01.
inline constexpr int64_t LAST_DAY = 2932896;

// Days from 1970-01-01 of a "YYYY-MM-DD" date of the years 1970 to 9999; nullopt for any other
// text, including dates that do not exist (2027-02-29).
std::optional<int64_t> DayOf(std::string_view date);
// The "YYYY-MM-DD" of a day counted from 1970-01-01.
std::string DateOf(int64_t day);
// Today, by the device's own calendar.
int64_t Today();

struct Choice {
    int level = 0;
    uint32_t seed = 0;
};
// The day's level index (among `levelCount` levels) and seed; `levelCount` must be above 0.
Choice ForDay(int64_t day, int levelCount);

}  // namespace DailyTrack
