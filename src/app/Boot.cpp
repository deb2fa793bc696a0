#include "app/Boot.h"

#include <unistd.h>

#include "app/GameTypes.h"
#include "app/ValidateCommand.h"
#include "platform/content/ContentError.h"

namespace lanerush {

namespace {
const char* GAME_SCENE = "Game";

std::filesystem::path ExecutableDir() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}
}  // namespace

std::filesystem::path DefaultContentDir() {
    // An installed game keeps its content beside the program; a build tree uses the sources'.
    std::filesystem::path installed = ExecutableDir() / ".." / "share" / "lanerush" / "content";
    std::error_code ec;
    if (std::filesystem::is_directory(installed, ec)) return installed;
    return LANERUSH_SOURCE_CONTENT_DIR;
}

void RegisterAllTypes() { RegisterGameTypes(); }

std::unique_ptr<engine::Engine> BootGame(const CommonOptions& options, bool headless,
                                         const std::function<void(engine::Engine&)>& prepare,
                                         engine::SceneManager::BeforeAwake beforeAwake) {
    RegisterAllTypes();
    engine::EngineOptions engineOptions;
    engineOptions.contentDir = options.contentDir.empty() ? DefaultContentDir() : options.contentDir;
    engineOptions.dataDir = options.dataDir;
    engineOptions.headless = headless;
    engineOptions.audio = options.audio;
    std::error_code ec;
    if (std::filesystem::exists(engineOptions.contentDir, ec) && !std::filesystem::is_directory(engineOptions.contentDir, ec))
        throw engine::ResourceError("content folder '" + engineOptions.contentDir.string() + "' is not a folder");
    if (!std::filesystem::is_directory(engineOptions.contentDir, ec))
        throw engine::ResourceError("content folder '" + engineOptions.contentDir.string() + "' does not exist");
    auto game = std::make_unique<engine::Engine>(engineOptions);
    // Everything the game will load is checked before its first frame, so broken content
    // stops here with every problem named, not later as a race that never ends.
    ValidateContentOrThrow(game->Resources());
    if (prepare) prepare(*game);
    if (!game->Scenes().LoadScene(GAME_SCENE, engine::LoadSceneMode::Single, std::move(beforeAwake)))
        throw engine::ResourceError("the content has no game scene ('scenes/" + std::string(GAME_SCENE) + ".json')");
    game->Tick();
    return game;
}

}  // namespace lanerush
