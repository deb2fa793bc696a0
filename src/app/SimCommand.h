#pragma once
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/Boot.h"
#include "race/ShareCode.h"

namespace lanerush {

// AnswerPrompts: a newcomer who taps once for each tutorial prompt, a moment after it shows,
// and never otherwise.
enum class SimInput { Autoplay, Taps, None, AnswerPrompts };

struct SimOptions {
    int races = 1;
    SimInput input = SimInput::Autoplay;
    std::vector<int> tapFrames;  // with SimInput::Taps: frame numbers at which to tap
    std::optional<uint32_t> seed;
    std::optional<int> startLevel;
    double maxSeconds = 300.0;
    bool json = false;
    // The bot's reaction time: it steers by the race as it stood this many milliseconds ago.
    double reactionMs = 0.0;
    // --daily: the first race is that day's daily race (days from 1970-01-01).
    std::optional<int64_t> dailyDay;
    // --code: that race alone, replayed exactly, in a data folder of its own that is removed
    // afterwards (a replay is nobody's progress).
    std::optional<SharedRace> replay;
};

// Exit code of a sim whose race code names a level this game does not have.
inline constexpr int EXIT_UNKNOWN_LEVEL = 2;

// Reads one frame number per line; blank lines and lines starting with '#' are skipped.
// Throws std::runtime_error naming the file and line of anything else.
std::vector<int> ReadTapFile(const std::string& path);

// Runs headless races through the real frame loop, screens and input; one line per race.
int RunSim(const CommonOptions& common, const SimOptions& options, std::ostream& out);

}  // namespace lanerush
