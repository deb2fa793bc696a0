#pragma once
// ScenarioManager: turns a level index into a track. It picks the level's chunk names from
// the catalogue (Chunks) and the difficulty plan, requests each chunk scene additively,
// files the chunks as they come alive and register, and calls back one frame later, when
// every chunk of the level is alive. It also unloads a level again.
#include <functional>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/MonoSingleton.h"
#include "platform/content/ResourceStore.h"
#include "track/Chunk.h"
#include "track/ScenarioDifficulty.h"

namespace VNGameplay {

// A level's chunks in track order; one list object, shared between the generator and the race.
using ChunkList = std::vector<engine::Ref<Chunk>>;
using ChunkListPtr = std::shared_ptr<ChunkList>;

class ScenarioManager : public VNCore::MonoSingleton<ScenarioManager> {
public:
    enum Loader : int { OVERRIDE_DIFFICULTY = 0, LOAD_SIMPLE = 1, SCALE_DIFFICULTY = 2 };
    using Callback = std::function<void()>;

    void GenerateScenario(int level, Callback loaded, bool resetPosition);
    void GenerateSceneByName(int level, const std::string& sceneName, Callback loaded, bool resetPosition);
    void LoadChunk(const std::string& name, int level);
    void RegisterChunk(Chunk& chunk);

    // The level's list object itself; std::out_of_range for a level that has none.
    ChunkListPtr GetChunksForLevel(int level) const;
    int GetScenarioSize(int level) const;
    static int GetLevelSize(int level);
    static int GetTotalDifficulty(int level);
    int GetLoopedLevel(int level) const;
    // The scene names recorded for a level, in request order (empty list if none).
    std::vector<std::string> GetLoadedChunkNames(int level) const;

    void CleanScenario(int level, Callback cleaned);
    void CleanAll(Callback cleaned);
    void UnloadScenario(int level);

    float CalculateProgress(float position) const;
    void Configure(Loader mode, engine::AssetRef<::ScenarioDifficulty> difficulty, bool assureEveryChunk);

    const ::ScenarioDifficulty* ScenarioDifficulty() const { return m_difficultyOverride.asset.get(); }
    Loader Mode() const { return m_loader; }
    const engine::AssetRef<::ScenarioDifficulty>& DifficultyAsset() const { return m_difficultyOverride; }
    bool AssureEveryChunk() const { return m_assureEveryChunk; }
    const std::vector<int>& DifficultyArray() const { return m_difficultyArray; }
    // The cursor of the existing instance, (0, 0, 0) when there is none; never creates one.
    static glm::vec3 NextChunkPosition();
    static glm::vec3 CurrentChunkPosition();

    static void Reflect(engine::Reflector<ScenarioManager>& r);

private:
    void GenerateDifficultyArray(int level);
    // Always the empty name: no chunk is guaranteed (the flag only consumes one draw).
    std::string GetAssuredChunk() const { return {}; }
    engine::Routine AfterSceneLoadedActions(Callback loaded);
    engine::Routine Cleaning(int level, Callback cleaned);

    Loader m_loader = OVERRIDE_DIFFICULTY;
    engine::AssetRef<::ScenarioDifficulty> m_difficultyOverride;
    bool m_assureEveryChunk = false;
    // Simple mode: -1 replays the last simple level past the table; B >= 1 cycles the last B.
    int m_loopedLevelbuffer = -1;
    glm::vec3 m_lastPosition{0.0f};
    glm::vec3 m_firsPosition{0.0f};
    std::map<int, std::vector<std::string>> m_loadedChunkNames;
    std::map<int, ChunkListPtr> m_loadedChunkRoots;
    std::map<int, int> m_levelSizes;
    std::vector<int> m_difficultyArray;
    int m_loadingScenario = 0;
};

}  // namespace VNGameplay

template <>
struct engine::EnumTraits<VNGameplay::ScenarioManager::Loader> {
    static std::span<const std::pair<std::string_view, VNGameplay::ScenarioManager::Loader>> Entries();
};
