#pragma once
// `lanerush play`: the game in a window, or a picture of it (--screenshot), or a measure of
// its frame rate (--benchmark-frames). Without a display it plays itself headless.
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <string>

#include "app/Boot.h"
#include "platform/render/gl/GlBuffer.h"
#include "platform/window/Window.h"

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
    // The 3D scene's render scale: automatic (chosen from the screen's size and the frame
    // time) unless given; screenshots and benchmarks draw at 1 unless given, so that their
    // pictures and figures do not hang on the machine's speed.
    std::optional<float> renderScale;
    std::string daily;    // --daily YYYY-MM-DD: the first race is that day's
    std::string code;     // --code CODE: that race, replayed exactly
    std::string menu;     // --menu map|shop|settings: that screen (or panel) opened over the start screen
    bool raceIt = false;  // --race-it: with --code, race that race's track yourself instead of watching it
};

// A hidden window's GL context drawing into an offscreen picture of `size`; null with a
// one-line `error` (and `noDisplay` set when there is no display at all).
struct OffscreenSurface {
    std::unique_ptr<engine::Window> window;
    engine::gl::GlRenderTarget target;
    glm::ivec2 size{0, 0};
    ~OffscreenSurface();
};
std::unique_ptr<OffscreenSurface> OpenOffscreen(glm::ivec2 size, std::string& error, bool& noDisplay);
// Writes the offscreen picture as a PNG; false when the file cannot be written.
bool WriteOffscreenPng(OffscreenSurface& surface, const std::string& path);
// The folder exists and takes the file.
bool CanWriteFile(const std::string& path);

// "540x960" → {540, 960}; nullopt for anything else or a side outside 1..16384.
std::optional<glm::ivec2> ParseSize(const std::string& text);

// `--size WxH` into `size`; anything else is a usage error.
void AddSizeOption(CLI::App& command, glm::ivec2& size, const std::string& description);

// Adds the subcommand and its options (the common ones are the caller's).
CLI::App* AddPlayCommand(CLI::App& app, PlayOptions& options);
// Exit codes: 0 done or closed, 1 a failure (no GL context, an unwritable file), 2 bad usage.
int RunPlay(const CommonOptions& common, const PlayOptions& options);

}  // namespace lanerush
