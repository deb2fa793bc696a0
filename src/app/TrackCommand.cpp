#include "app/TrackCommand.h"

#include <stdexcept>

namespace lanerush {

namespace {
// A level is alive one frame after its request; more frames than this means it never will be.
constexpr int MAX_FRAMES_TO_LOAD = 30;
}  // namespace

int RunTrack(const CommonOptions& common, const TrackOptions& options, std::ostream& out) {
    auto game = BootGame(common);
    auto* scenario = VNGameplay::ScenarioManager::Instance();
    if (options.mode) scenario->Configure(*options.mode, scenario->DifficultyAsset(), scenario->AssureEveryChunk());
    bool loaded = false;
    scenario->GenerateScenario(options.level, [&] { loaded = true; }, true);
    for (int frame = 0; frame < MAX_FRAMES_TO_LOAD && !loaded; ++frame) game->Tick();
    if (!loaded) throw std::runtime_error("level " + std::to_string(options.level) + " did not finish loading");

    auto chunks = scenario->GetChunksForLevel(options.level);
    std::string line;
    for (const auto& chunk : *chunks) {
        if (!chunk) continue;
        if (!line.empty()) line += ' ';
        line += chunk->GetGameObject().Name();
    }
    out << line << '\n';
    return 0;
}

}  // namespace lanerush
