#pragma once
// `lanerush play`: the game in a window, or a picture of it (--screenshot), or a measure of
// its frame rate (--benchmark-frames). Without a display it plays itself headless.
#include <cstdint>
#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "app/Boot.h"

namespace CLI {
class App;
}

namespace lanerush {

struct PlayOptions {
    bool autoplay = false;
    std::optional<uint32_t> seed;
    std::optional<int> startLevel;
    glm::ivec2 size{540, 960};
    bool fullscreen = false;
    std::string screenshot;
    std::optional<int> frames;
    std::string tapFile;
    std::string recordFile;
    std::optional<int> benchmarkFrames;
};

// "540x960" → {540, 960}; nullopt for anything else or a side outside 1..16384.
std::optional<glm::ivec2> ParseSize(const std::string& text);

// Adds the subcommand and its options (the common ones are the caller's).
CLI::App* AddPlayCommand(CLI::App& app, PlayOptions& options);
// Exit codes: 0 done or closed, 1 a failure (no GL context, an unwritable file), 2 bad usage.
int RunPlay(const CommonOptions& common, const PlayOptions& options);

}  // namespace lanerush
