#include "app/Boot.h"

#include <unistd.h>

#include "app/ContentCheckMemo.h"
#include "app/GameTypes.h"
#include "platform/content/ContentError.h"

namespace lanerush {

namespace {
const char* GAME_SCENE = "Game";

#ifdef LANERUSH_INSTALLED_CONTENT
std::filesystem::path ExecutableDir() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}

// The game and the test programs built in this build tree, wherever below it they sit.
bool InBuildTree(const std::filesystem::path& dir) {
    std::error_code ec;
    auto relative = std::filesystem::weakly_canonical(dir, ec).lexically_relative(
        std::filesystem::weakly_canonical(LANERUSH_BUILD_DIR, ec));
    return !ec && !relative.empty() && *relative.begin() != "..";
}
#endif
}  // namespace

std::filesystem::path DefaultContentDir() {
    // An installed game finds its content from where its program is, so a moved install works;
    // only the program in the build tree reads the sources' content, and an installed one never
    // does: a missing installed folder is reported, not papered over with a stale source tree.
#ifdef LANERUSH_INSTALLED_CONTENT
    std::filesystem::path exeDir = ExecutableDir();
    std::filesystem::path installed = (exeDir / LANERUSH_INSTALLED_CONTENT).lexically_normal();
    std::error_code ec;
    if (std::filesystem::is_directory(installed, ec)) return installed;
    if (!exeDir.empty() && !InBuildTree(exeDir)) return installed;
#endif
    return LANERUSH_SOURCE_CONTENT_DIR;
}

void RegisterAllTypes() {
    RegisterGameTypes();
}

std::unique_ptr<engine::Engine> BootGame(const CommonOptions& options, bool headless,
                                         const std::function<void(engine::Engine&)>& prepare,
                                         engine::SceneManager::BeforeAwake beforeAwake) {
    RegisterAllTypes();
    engine::EngineOptions engineOptions;
    engineOptions.contentDir = options.contentDir.empty() ? DefaultContentDir() : options.contentDir;
    engineOptions.dataDir = options.dataDir;
    engineOptions.storeInMemory = options.storeInMemory;
    engineOptions.headless = headless;
    engineOptions.audio = options.audio;
    std::error_code ec;
    if (std::filesystem::exists(engineOptions.contentDir, ec) &&
        !std::filesystem::is_directory(engineOptions.contentDir, ec))
        throw engine::ResourceError("content folder '" + engineOptions.contentDir.string() + "' is not a folder");
    if (!std::filesystem::is_directory(engineOptions.contentDir, ec))
        throw engine::ResourceError("content folder '" + engineOptions.contentDir.string() + "' does not exist");
    auto game = std::make_unique<engine::Engine>(engineOptions);
    // Everything the game will load is checked before its first frame, so broken content
    // stops here with every problem named, not later as a race that never ends.
    if (!options.contentChecked) CheckContentOnce(game->GetResources());
    if (prepare) prepare(*game);
    if (!game->GetScenes().LoadScene(GAME_SCENE, engine::LoadSceneMode::Single, std::move(beforeAwake)))
        throw engine::ResourceError("the content has no game scene ('scenes/" + std::string(GAME_SCENE) + ".json')");
    game->Tick();
    return game;
}

}  // namespace lanerush
