/*
 * Builds one level in a throwaway data folder and describes its track, either as a line of chunk
 * names or as a JSON object. BuildLevel boots the game, requests the track and ticks the engine
 * until the level reports itself built; the BuiltLevel it returns owns both the engine and the
 * folder. RunTrack then reads the result through the GameManager, so that object must stay alive
 * while the output is produced.
 */
#include "app/TrackCommand.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "app/ScratchDataDir.h"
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

// Any loader other than the two named cases is reported as "override".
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

// Where a follower stands: its chunk's index, its relative position there, its track distance.
nlohmann::ordered_json Placement(const GameManager& game, const engine::SplineFollower* follower) {
    // A follower without a spline still gets all three keys, with chunk -1 marking that it stands
    // nowhere.
    if (!follower || !follower->Spline()) return {{"chunk", -1}, {"relative", 0.0}, {"track_distance", 0.0}};
    const engine::TrackSpline& spline = *follower->Spline();
    float relative = static_cast<float>(follower->GetPercent());
    return {{"chunk", game.ChunkIndexOf(spline)},
            {"relative", Rounded(relative)},
            {"track_distance", Rounded(game.GetDistanceOnTrack(spline, relative))}};
}

// Keys appear in insertion order. The speeds, obstacle range and player are left out when the game
// has no record or runner, while the opponents and obstacles are written even as empty arrays.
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
    // Orders the obstacles along the track by their rounded distance. Being stable, it leaves
    // those at equal distances in the order FindComponents returned them.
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
        // A chunk without a spline has length 0 and ends where it starts.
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
    ScratchDataDir dir{"lanerush-track-"};
};

BuiltLevel::BuiltLevel() : scratch(std::make_unique<Scratch>()) {}
// The engine runs on files in the scratch folder, so it is shut down explicitly instead of leaving
// the order to the members' declaration.
BuiltLevel::~BuiltLevel() {
    engine.reset();  // before its data folder goes
}

// Works on a copy of the common options, so the caller's data folder is neither used nor changed.
// Throws if the scene has no GameManager or the level is not built in time.
BuiltLevel BuildLevel(const CommonOptions& common, const TrackOptions& options) {
    BuiltLevel built;
    CommonOptions isolated = common;
    isolated.dataDir = built.scratch->dir.Path();
    // Nothing a level build stores is kept, so none of it waits for a disk.
    isolated.storeInMemory = true;
    auto seedLevel = [&](engine::Engine&) { VNCore::Varnel::SetInt(StoredKeys::CURRENT_LEVEL, options.level); };
    auto overrideMode = [&](const std::vector<engine::GameObject*>& roots) {
        // Without a requested mode the scene's own stays. Otherwise only the mode changes, as the
        // current difficulty asset and chunk setting are passed back in.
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
    manager->BuildTrackOnly(options.chunksOnly);
    // Stops at the first tick after which the callback has set `done`, and runs none if
    // BuildTrackOnly already did.
    for (int frame = 0; frame < MAX_FRAMES_TO_BUILD && !done; ++frame) built.engine->Tick();
    // The callback refers to the local `done`, so it must be removed before this function returns
    // or throws.
    manager->OnLevelBuilt = nullptr;
    if (!done) throw std::runtime_error("level " + std::to_string(options.level) + " was never built");
    return built;
}

int RunTrack(const CommonOptions& common, const TrackOptions& options, std::ostream& out) {
    TrackOptions build = options;
    build.chunksOnly = !options.json;  // the listing names the chunks and nothing else
    BuiltLevel built = BuildLevel(common, build);
    GameManager* manager = GameManager::InstanceIfAny();

    auto* scenario = VNGameplay::ScenarioManager::Instance();
    // Reports the level the manager generated, which is read back instead of repeating the
    // requested index.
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
