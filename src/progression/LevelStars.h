#pragma once
// Stars by place: a finish in first place earns 3, second 2, any other place 1. The most a
// level has earned is kept under StoredKeys::LEVEL_STARS (never lowered, so replaying a level
// can only add stars), and a daily race's best place under StoredKeys::DAILY_BEST_PLACE.
#include <string>
#include <string_view>

namespace LevelStars {

inline constexpr int MAX_STARS = 3;

// The stars a finish in `place` earns; 0 for no place (a race not finished).
int ForPlace(int place);
// Stars as a player reads them: the earned ones filled, the rest of the three hollow.
std::string Text(int stars);

// The most stars the level index has earned; a stored value outside 0..3 reads as 0, with a
// warning, and stays in the store until a finish replaces it.
int Best(int level);
// Keeps the finish's stars when they beat the level's best; returns the level's best after it.
int Record(int level, int place);

// The best place reached on a day's daily race ("YYYY-MM-DD"); 0 when it was never finished.
int DailyBestPlace(std::string_view date);
// Keeps the place when it beats the day's best; returns the day's best after it.
int RecordDaily(std::string_view date, int place);

}  // namespace LevelStars
