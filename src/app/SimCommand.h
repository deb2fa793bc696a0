#pragma once
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/Boot.h"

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
};

// Reads one frame number per line; blank lines and lines starting with '#' are skipped.
// Throws std::runtime_error naming the file and line of anything else.
std::vector<int> ReadTapFile(const std::string& path);

// Runs headless races through the real frame loop, screens and input; one line per race.
int RunSim(const CommonOptions& common, const SimOptions& options, std::ostream& out);

}  // namespace lanerush
