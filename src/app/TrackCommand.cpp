#include "app/TrackCommand.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <random>
#include <stdexcept>

#include "core/StoredKeys.h"
#include "core/Tessary.h"
#include "race/GameManager.h"
#include "racers/Obstacle.h"
#include "racers/Runner.h"
#include "track/ChunkSpline.h"

namespace lanerush {

namespace {
// A level is built two frames after its request; more frames than this means it never will be.
constexpr int MAX_FRAMES_TO_BUILD = 30;

const char* ModeName(VNGameplay::ScenarioManager::Loader mode) {
    switch (mode) {
        case VNGameplay::ScenarioManager::LOAD_SIMPLE:
            return "simple";
        case VNGameplay::ScenarioManager::SCALE_DIFFICULTY:
            return "scale";
        default:
            return "override";
    }
}

double Rounded(double v) {
    return std::round(v * 1e5) / 1e5;
}

nlohmann::ordered_json Vector(const glm::vec3& v) {
    return {Rounded(v.x), Rounded(v.y), Rounded(v.z)};
}

// The store a track build uses: its own, thrown away afterwards, so that building a level
// never changes the player's progress (building level 0 resets the tutorial flags). A run
// that was killed cannot remove its folder, so each run first removes those of runs whose
// process is gone: the folder's name carries its process id.
class ScratchDataDir {
public:
    static constexpr const char* PREFIX = "lanerush-track-";

    ScratchDataDir() {
        const std::filesystem::path temp = std::filesystem::temp_directory_path();
        RemoveAbandoned(temp);
        std::random_device rd;
        m_path = temp / (PREFIX + std::to_string(::getpid()) + "-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(m_path);
    }
    ~ScratchDataDir() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    const std::filesystem::path& Path() const { return m_path; }

private:
    static void RemoveAbandoned(const std::filesystem::path& temp) {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(temp, ec)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(PREFIX, 0) != 0) continue;
            const std::string rest = name.substr(std::string(PREFIX).size());
            const size_t dash = rest.find('-');
            if (dash == std::string::npos || dash == 0) continue;
            char* end = nullptr;
            const long pid = std::strtol(rest.c_str(), &end, 10);
            if (end != rest.c_str() + dash || pid <= 0) continue;
            // Only folders of runs that are gone, and only our own (kill(pid, 0) says whether
            // the process exists; another user's folders are not ours to remove).
            if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
            struct stat info {};
            if (::lstat(entry.path().c_str(), &info) != 0 || info.st_uid != ::getuid() || !S_ISDIR(info.st_mode))
                continue;
            std::filesystem::remove_all(entry.path(), ec);
        }
    }

    std::filesystem::path m_path;
};

// Where a follower stands: its chunk's index, its relative position there, its track distance.
nlohmann::ordered_json Placement(const GameManager& game, const engine::SplineFollower* follower) {
    if (!follower || !follower->Spline()) return {{"chunk", -1}, {"relative", 0.0}, {"track_distance", 0.0}};
    const engine::TrackSpline& spline = *follower->Spline();
    float relative = static_cast<float>(follower->GetPercent());
    return {{"chunk", game.ChunkIndexOf(spline)},
            {"relative", Rounded(relative)},
            {"track_distance", Rounded(game.GetDistanceOnTrack(spline, relative))}};
}

void AddPlacements(nlohmann::ordered_json& track, GameManager& game) {
    if (const auto* record = game.CurrentRecord()) {
        track["player_speed"] = Rounded(record->m_playerSpeed);
        track["ai_speed"] = Rounded(record->m_aiSpeed);
        track["obstacle_range"] = {Rounded(record->m_obstacleRangeMin), Rounded(record->m_obstacleRangeMax)};
    }
    if (game.PlayerRunner) track["player"] = Placement(game, game.PlayerRunner->Follower());
    nlohmann::ordered_json opponents = nlohmann::ordered_json::array();
    for (const auto& opponent : game.AIRacers()) {
        if (!opponent) continue;
        nlohmann::ordered_json entry = Placement(game, opponent->Follower());
        entry["place"] = opponent->CurrentPlace();
        opponents.push_back(entry);
    }
    track["opponents"] = opponents;
    std::vector<std::pair<float, nlohmann::ordered_json>> obstacles;
    for (Obstacle* obstacle : game.GetWorld().FindComponents<Obstacle>()) {
        nlohmann::ordered_json entry = Placement(game, obstacle->Follower());
        entry["lane"] = obstacle->InRightLane() ? "right" : "left";
        obstacles.emplace_back(entry["track_distance"].get<float>(), entry);
    }
    std::stable_sort(obstacles.begin(), obstacles.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (auto& [distance, entry] : obstacles) list.push_back(std::move(entry));
    track["obstacles"] = list;
}

nlohmann::ordered_json TrackJson(int level, VNGameplay::ScenarioManager::Loader mode, GameManager& game) {
    nlohmann::ordered_json chunks = nlohmann::ordered_json::array();
    for (const auto& chunk : *game.CurrentRaceChunks()) {
        if (!chunk) continue;
        auto* chunkSpline = chunk->GetComponent<ChunkSpline>();
        engine::TrackSpline* spline = chunkSpline ? chunkSpline->Spline() : nullptr;
        nlohmann::ordered_json entry{{"name", chunk->GetGameObject().Name()},
                                     {"length", spline ? Rounded(spline->Length()) : 0.0},
                                     {"start", Vector(chunk->GetTransform().Position())}};
        entry["end"] = spline ? Vector(spline->EvaluatePosition(1.0)) : entry["start"];
        chunks.push_back(entry);
    }
    nlohmann::ordered_json track{{"level", level},
                                 {"mode", ModeName(mode)},
                                 {"chunks", chunks},
                                 {"total_length", Rounded(game.GetTotalTrackLength())}};
    AddPlacements(track, game);
    return track;
}

}  // namespace

struct BuiltLevel::Scratch {
    ScratchDataDir dir;
};

BuiltLevel::BuiltLevel() : scratch(std::make_unique<Scratch>()) {}
BuiltLevel::~BuiltLevel() {
    engine.reset();  // before its data folder goes
}

BuiltLevel BuildLevel(const CommonOptions& common, const TrackOptions& options) {
    BuiltLevel built;
    CommonOptions isolated = common;
    isolated.dataDir = built.scratch->dir.Path();
    auto seedLevel = [&](engine::Engine&) { VNCore::Varnel::SetInt(StoredKeys::CURRENT_LEVEL, options.level); };
    auto overrideMode = [&](const std::vector<engine::GameObject*>& roots) {
        if (!options.mode) return;
        for (engine::GameObject* root : roots)
            if (auto* scenario = root->GetComponentInChildren<VNGameplay::ScenarioManager>(true))
                scenario->Configure(*options.mode, scenario->DifficultyAsset(), scenario->AssureEveryChunk());
    };
    built.engine = BootGame(isolated, true, seedLevel, overrideMode);
    GameManager* manager = GameManager::InstanceIfAny();
    if (!manager) throw std::runtime_error("the game scene has no GameManager");
    bool done = false;
    manager->OnLevelBuilt = [&] { done = true; };
    for (int frame = 0; frame < MAX_FRAMES_TO_BUILD && !done; ++frame) built.engine->Tick();
    manager->OnLevelBuilt = nullptr;
    if (!done) throw std::runtime_error("level " + std::to_string(options.level) + " was never built");
    return built;
}

int RunTrack(const CommonOptions& common, const TrackOptions& options, std::ostream& out) {
    BuiltLevel built = BuildLevel(common, options);
    GameManager* manager = GameManager::InstanceIfAny();

    auto* scenario = VNGameplay::ScenarioManager::Instance();
    int level = manager->CurrentScenarioGenerated();
    if (options.json) {
        out << TrackJson(level, scenario->Mode(), *manager).dump() << '\n';
        return 0;
    }
    std::string line;
    for (const auto& chunk : *manager->CurrentRaceChunks()) {
        if (!chunk) continue;
        if (!line.empty()) line += ' ';
        line += chunk->GetGameObject().Name();
    }
    out << line << '\n';
    return 0;
}

}  // namespace lanerush
