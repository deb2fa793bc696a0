/*
 * Converts finishing places to stars and keeps the best result per level and per daily race. Each
 * record function reads the stored best through its checked reader, so a value that reader rejects
 * counts as 0 and the next finish can replace it. More stars are better but a lower place is
 * better, so the two comparisons run in opposite directions.
 */
#include "progression/LevelStars.h"

#include <spdlog/spdlog.h>

#include <string>

#include "core/StoredKeys.h"
#include "core/Tessary.h"

using VNCore::Varnel;

namespace LevelStars {

int ForPlace(int place) {
    if (place <= 0) return 0;
    if (place == 1) return 3;
    if (place == 2) return 2;
    return 1;
}

std::string Text(int stars) {
    std::string text;
    // Text(2) gives two filled stars and a hollow one; counts outside 0..3 still give three
    // symbols.
    for (int i = 0; i < MAX_STARS; ++i) text += i < stars ? "\u2605" : "\u2606";
    return text;
}

int Best(int level) {
    const int stored = Varnel::GetInt(StoredKeys::LEVEL_STARS, 0, std::to_string(level));
    if (stored >= 0 && stored <= MAX_STARS) return stored;
    spdlog::warn("level index {} has {} stars stored, which no finish earns; reading 0", level, stored);
    return 0;
}

int Record(int level, int place) {
    const int best = Best(level);
    const int earned = ForPlace(place);
    // An equal result writes nothing to the store.
    if (earned <= best) return best;
    Varnel::SetInt(StoredKeys::LEVEL_STARS, earned, std::to_string(level));
    return earned;
}

int DailyBestPlace(std::string_view date) {
    const int stored = Varnel::GetInt(StoredKeys::DAILY_BEST_PLACE, 0, date);
    if (stored >= 0) return stored;
    spdlog::warn("the daily race of {} has place {} stored; reading it as never finished", date, stored);
    return 0;
}

int RecordDaily(std::string_view date, int place) {
    const int best = DailyBestPlace(date);
    // A best of 0 means no finish yet, so it must not be compared as a place: 0 would beat every
    // real one. With a best of 3, place 2 is stored and place 4 returns 3.
    if (place <= 0 || (best > 0 && best <= place)) return best;
    Varnel::SetInt(StoredKeys::DAILY_BEST_PLACE, place, date);
    return place;
}

}  // namespace LevelStars
