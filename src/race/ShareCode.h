#pragma once
// A race that can be sent: everything needed to run one race again, frame for frame, packed
// into a short code a player can paste (or a link carries in its fragment).
//
// A race is deterministic for the generator's state when its track is built, the tutorial's
// state, how it began and the frames of the player's taps, so that is what a code holds: the
// seed the generator was given at start-up and how many numbers had been drawn from it since,
// the level index (or the day of a daily race), the frame the start screen's button was pressed
// (none when the race began as a retry's countdown), the tutorial lessons already learnt, and
// each tap's frame; frames are counted from the frame the level was built. The game's version is in it too: another
// version may build the same level differently, so its codes are refused rather than replayed wrong.
//
// The text is untrusted input. Decoding checks, in this order, the length, the characters
// (Crockford's base 32: digits and letters without I, L, O, U; either case), a checksum over
// every byte, the version, and then the fields themselves; any failure is one plain message
// and no race. A decoded level index is checked against the levels that exist by the caller,
// which knows the table (LevelExists).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "track/DailyTrack.h"

struct SharedRace {
    enum class Kind : uint8_t { Level = 0, Daily = 1 };
    // The tutorial lessons learnt when the race began, one bit each.
    static constexpr uint8_t CHANGED_LANES = 1;
    static constexpr uint8_t AVOIDED_OBSTACLES = 2;
    static constexpr uint8_t BUMPED_AI = 4;

    std::string version;  // "major.minor.patch" of the game that made it
    Kind kind = Kind::Level;
    int level = 0;       // the level index, 0-based (a daily race's too)
    int64_t day = 0;     // a daily race's day, counted from 1970-01-01
    uint32_t seed = 0;   // the generator's seed at start-up
    uint64_t draws = 0;  // numbers drawn from it before the race's track was built
    int startPress = 0;  // the frame the start button was pressed; 0: a retry, no start screen
    uint8_t lessons = 0;
    std::vector<int> taps;  // frames after the level was built, ascending, each at least 1

    bool operator==(const SharedRace&) const = default;
};

namespace ShareCode {

// A code longer than this is refused before it is read: it is far past any race's.
inline constexpr size_t MAX_CHARS = 8192;
// More taps than a long race's worth at a tap every frame is not a race.
inline constexpr size_t MAX_TAPS = 20000;
inline constexpr int MAX_FRAME = 60 * 60 * 60;
// Levels and days outside these are not ones any game makes.
inline constexpr int MAX_LEVEL = 1000000;
inline constexpr int64_t MAX_DAY = DailyTrack::LAST_DAY;

// The code of a race. The race must hold a version of three numbers and taps that are
// ascending and within MAX_FRAME; anything else throws std::invalid_argument.
std::string Encode(const SharedRace& race);

struct Decoded {
    std::optional<SharedRace> race;
    std::string problem;  // what was wrong, for a player to read, when there is no race
};
// Reads a code made by the game of `version` ("major.minor.patch"). Spaces and dashes a
// player may have typed between groups are skipped.
Decoded Decode(std::string_view text, std::string_view version);

// The code in groups of four, as a person reads it out or types it (Decode skips the spaces).
std::string Grouped(std::string_view code);

// The message for a level index the running game has no level for.
std::string UnknownLevelProblem(int level);

// The page's link carries the code after "#race=".
inline constexpr std::string_view FRAGMENT_PREFIX = "#race=";
std::string Fragment(std::string_view code);
// The code in a location's fragment ("#race=CODE" or "race=CODE"); empty when there is none.
std::string CodeFromFragment(std::string_view fragment);

}  // namespace ShareCode
