#pragma once
// What every subcommand needs before its first frame: the engine over the chosen content and
// data folders, every component type registered, and the game scene alive.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/loop/Engine.h"

namespace lanerush {

enum class WindowMode { Default, Fullscreen, Windowed };

struct CommonOptions {
    std::filesystem::path contentDir;                         // empty: the installed or source content/
    std::filesystem::path dataDir;                            // empty: the user's data directory
    WindowMode window = WindowMode::Default;                  // --fullscreen / --windowed, read before any window opens
    engine::AudioOutput audio = engine::AudioOutput::Silent;  // play opens the device; sim, track and tests stay silent
    // The content was checked already, with every problem named (play checks it before its
    // window opens): the boot does not check it again.
    bool contentChecked = false;
    bool storeInMemory = false;  // the run's values are nobody's progress: no data folder is touched
};

std::filesystem::path DefaultContentDir();
void RegisterAllTypes();
// An engine whose game scene has come alive (one frame has run). `prepare` runs on the fresh
// engine before the scene is requested (to seed stored values); `beforeAwake` sees the scene's
// objects bound but not yet awake (to override designer values).
std::unique_ptr<engine::Engine> BootGame(const CommonOptions& options, bool headless = true,
                                         const std::function<void(engine::Engine&)>& prepare = {},
                                         engine::SceneManager::BeforeAwake beforeAwake = {});

}  // namespace lanerush
