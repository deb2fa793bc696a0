/*
 * Generation resets or continues a position cursor, requests a starter chunk, the middle chunks
 * chosen by the loader mode and a final chunk, then starts a routine for the callback. As chunks
 * register, they move the cursor on and join the list of the level being loaded. Names, chunk
 * lists and sizes are kept in maps by level, which cleaning later reads to unload the scenes.
 * Registration files chunks under the level generated last, so one level's chunks must register
 * before the next generation starts.
 */
#include "track/ScenarioManager.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <stdexcept>

#include "track/Chunks.h"

namespace VNGameplay {

namespace {
engine::Random& Generator() {
    return engine::Rng();
}
}  // namespace

void ScenarioManager::GenerateScenario(int level, Callback loaded, bool resetPosition) {
    m_loadingScenario = level;
    m_levelSizes[level] = 0;
    // Without a reset the new track continues where the last registered chunk left the cursor.
    if (resetPosition) m_lastPosition = glm::vec3(0.0f);
    // Taken before the start offset is added, so progress is measured from the end of the previous
    // track.
    m_firsPosition = m_lastPosition;
    m_lastPosition += Chunks::SCENARIO_START_OFFSET;

    LoadChunk(Chunks::StarterChunk, level);
    int recordIndex = level;

    const auto& groups = Chunks::ChunksByDifficulty();
    const auto& overrides = Chunks::LevelOverride();
    if (m_loader == LOAD_SIMPLE) {
        const int n = static_cast<int>(Chunks::SimpleLevels().size());
        int simpleIndex = level;
        if (level >= n) {
            if (m_loopedLevelbuffer == -1) {
                simpleIndex = n - 1;
                recordIndex = n - 1;
            } else {
                // A valid buffer cycles the tail of the table; the branch above pins the index to
                // the last entry, so with 30 levels, level 34 loads entry 29.
                simpleIndex = GetLoopedLevel(level);
            }
        }
        LoadChunk(Chunks::SimpleLevels()[static_cast<size_t>(simpleIndex)], recordIndex);
        LoadChunk(Chunks::InBetweenChunk, recordIndex);
    } else if (level >= 0 && level < static_cast<int>(overrides.size())) {
        // The override table goes before both remaining modes: a level it covers uses neither the
        // generator nor the difficulty plan.
        const auto& names = overrides[static_cast<size_t>(level)];
        for (size_t i = 0; i < names.size(); ++i) {
            if (i > 0) LoadChunk(Chunks::InBetweenChunk, level);
            LoadChunk(names[i], level);
            // The size counts middle chunks, not the starter, the final chunk or the connecting
            // ones.
            m_levelSizes[level] += 1;
        }
    } else if (m_loader == SCALE_DIFFICULTY) {
        GenerateDifficultyArray(level);
        // The seed is set after the difficulties have been drawn, so it governs the chunk picks
        // below: equal difficulties at the same level give the same chunks.
        Generator().Seed(static_cast<uint32_t>(level + Chunks::RandomSeedFudge));
        // The value is dropped, but the draw moves the generator on; removing it would shift the
        // picks that follow.
        if (m_assureEveryChunk) Generator().Range(0, static_cast<int>(m_difficultyArray.size()));
        for (size_t i = 0; i < m_difficultyArray.size(); ++i) {
            int d = m_difficultyArray[i];
            std::string name;
            if (d >= 0) {
                // Difficulties have no upper limit, so those above 4 share the hardest group: 7
                // picks from group 4.
                const auto& group = groups[static_cast<size_t>(std::min(d, 4))];
                // The draw stops one short of the group's end, as the catalogue always has.
                name = group[static_cast<size_t>(Generator().Range(0, static_cast<int>(group.size()) - 1))];
            }
            if (i > 0) LoadChunk(Chunks::InBetweenChunk, level);
            LoadChunk(name, level);
            m_levelSizes[level] += 1;
        }
    } else if (m_loader == OVERRIDE_DIFFICULTY) {
        Generator().Seed(static_cast<uint32_t>(level + Chunks::RandomSeedFudge));
        const ::ScenarioDifficulty* plan = ScenarioDifficulty();
        // With no plan, or a level past its end, no middle chunk is added and the track is just
        // starter and final chunk.
        if (plan && level < static_cast<int>(plan->Levels.size())) {
            for (auto d : plan->Levels[static_cast<size_t>(level)].m_chunkDifficulties) {
                const auto& group = groups[static_cast<size_t>(d)];
                LoadChunk(group[static_cast<size_t>(Generator().Range(0, static_cast<int>(group.size())))], level);
            }
        }
    }

    LoadChunk(Chunks::FinalChunk, recordIndex);
    StartRoutine(AfterSceneLoadedActions(std::move(loaded)));
}

// Loads one scene as the whole track, with no starter, final chunk or start offset. It records no
// size, so GetScenarioSize still throws for a level loaded only this way.
void ScenarioManager::GenerateSceneByName(int level, const std::string& sceneName, Callback loaded,
                                          bool resetPosition) {
    m_loadingScenario = level;
    if (resetPosition) m_lastPosition = glm::vec3(0.0f);
    m_firsPosition = m_lastPosition;
    LoadChunk(sceneName, level);
    StartRoutine(AfterSceneLoadedActions(std::move(loaded)));
}

engine::Routine ScenarioManager::AfterSceneLoadedActions(Callback loaded) {
    co_await engine::NextFrame{};
    if (loaded) loaded();
}

void ScenarioManager::LoadChunk(const std::string& name, int level) {
    // An empty name means no chunk, so it is neither recorded nor requested.
    if (name.empty()) return;
    m_loadedChunkNames[level].push_back(name);
    GetEngine().GetScenes().LoadScene(name, engine::LoadSceneMode::Additive);
}

void ScenarioManager::RegisterChunk(Chunk& chunk) {
    // The cursor becomes this chunk's end plus both offsets, the place NextChunkPosition then
    // reports. Registration order is therefore track order.
    m_lastPosition = chunk.GetTransform().Position() + chunk.EndPoint();
    m_lastPosition += Chunks::CHUNK_BETWEEN_OFFSET;
    m_lastPosition += Chunks::CHUNK_START_OFFSET;
    ChunkListPtr& list = m_loadedChunkRoots[m_loadingScenario];
    // The list is made on the first registration and then appended to in place, so holders of the
    // pointer see later chunks too.
    if (!list) list = std::make_shared<ChunkList>();
    list->push_back(&chunk);
}

ChunkListPtr ScenarioManager::GetChunksForLevel(int level) const {
    auto it = m_loadedChunkRoots.find(level);
    if (it == m_loadedChunkRoots.end())
        throw std::out_of_range("no chunks were registered for level " + std::to_string(level));
    return it->second;
}

int ScenarioManager::GetScenarioSize(int level) const {
    auto it = m_levelSizes.find(level);
    if (it == m_levelSizes.end()) throw std::out_of_range("level " + std::to_string(level) + " was never generated");
    return it->second;
}

int ScenarioManager::GetLevelSize(int level) {
    const auto& sizes = Chunks::ScenarioSizes();
    // Levels outside the table take the nearest end: a negative level gets the first size, one
    // past the end the last.
    return sizes[static_cast<size_t>(std::clamp(level, 0, static_cast<int>(sizes.size()) - 1))];
}

int ScenarioManager::GetTotalDifficulty(int level) {
    // Integer division makes steps: if the step were 5, levels 0 to 4 would give 0 and level 5
    // would give 1.
    return level / Chunks::IncreaseDifficultEveryXLevels;
}

// Expects a level of at least n, since a lower one makes the remainder negative. With n = 20 and a
// buffer of 3, levels 20, 21, 22 and 23 give 17, 18, 19 and 17.
int ScenarioManager::GetLoopedLevel(int level) const {
    const int n = static_cast<int>(Chunks::SimpleLevels().size());
    int buffer = m_loopedLevelbuffer;
    if (buffer < 1 || buffer > n) {
        // A buffer outside 1..n names no simple level; replay the last one instead of
        // dividing by zero or indexing before the table.
        spdlog::warn("m_loopedLevelbuffer {} is outside 1..{}; using 1", buffer, n);
        buffer = 1;
    }
    return n - buffer + ((level - n) % buffer);
}

std::vector<std::string> ScenarioManager::GetLoadedChunkNames(int level) const {
    auto it = m_loadedChunkNames.find(level);
    return it == m_loadedChunkNames.end() ? std::vector<std::string>{} : it->second;
}

void ScenarioManager::GenerateDifficultyArray(int level) {
    int size = GetLevelSize(level);
    int total = GetTotalDifficulty(level);
    m_difficultyArray.assign(static_cast<size_t>(std::max(size, 0)), 0);
    if (size < 1) return;
    // The upper bound of Range is exclusive, so each entry lies from total - 2 to total, raised to
    // 0 if negative. A total of 3 gives 1, 2 or 3; a total of 0 gives only 0.
    for (int k = 0; k < size; ++k)
        m_difficultyArray[static_cast<size_t>(k)] = std::max(Generator().Range(total - 2, total + 1), 0);
    if (size < 2) return;
    // A Fisher-Yates shuffle from the back: each slot swaps with one at or before it, so every
    // entry stays in the array exactly once.
    for (int c = size; c >= 2; --c) {
        int r = Generator().Range(0, c);
        std::swap(m_difficultyArray[static_cast<size_t>(c - 1)], m_difficultyArray[static_cast<size_t>(r)]);
    }
}

void ScenarioManager::CleanScenario(int level, Callback cleaned) {
    StartRoutine(Cleaning(level, std::move(cleaned)));
}

void ScenarioManager::CleanAll(Callback cleaned) {
    // -1 stands for all levels in Cleaning, so it cannot be used as a level index there.
    StartRoutine(Cleaning(-1, std::move(cleaned)));
}

engine::Routine ScenarioManager::Cleaning(int level, Callback cleaned) {
    if (level == -1) {
        // The indices are copied first, so no unloading call runs while the map is being iterated.
        std::vector<int> levels;
        for (const auto& [index, names] : m_loadedChunkNames) levels.push_back(index);
        for (int index : levels) UnloadScenario(index);
        m_loadedChunkRoots.clear();
        m_loadedChunkNames.clear();
    } else {
        // Must come before the erasing, because UnloadScenario looks up both the chunks and the
        // names.
        UnloadScenario(level);
        m_loadedChunkNames.erase(level);
        m_loadedChunkRoots.erase(level);
    }
    co_await engine::NextFrame{};
    if (cleaned) cleaned();
}

// Lets the live chunks clean up, then requests the unload of the recorded scenes. It returns early
// for a level with no registered chunk and leaves the maps to Cleaning.
void ScenarioManager::UnloadScenario(int level) {
    auto roots = m_loadedChunkRoots.find(level);
    if (roots == m_loadedChunkRoots.end()) return;
    for (const auto& chunk : *roots->second)
        if (chunk) chunk->HandleCleanChunks();
    int namesIndex = level;
    const int n = static_cast<int>(Chunks::SimpleLevels().size());
    if (m_loader == LOAD_SIMPLE && m_loopedLevelbuffer == -1 && level >= n) namesIndex = n - 1;
    auto names = m_loadedChunkNames.find(namesIndex);
    if (names == m_loadedChunkNames.end())
        throw std::out_of_range("no scene names were recorded for level " + std::to_string(namesIndex));
    for (const std::string& name : names->second) GetEngine().GetScenes().UnloadSceneAsync(name);
}

// Progress along y as a fraction of the track: from 0 to 200, a position of 50 gives 0.25. The
// result is not clamped, so positions before the start are negative and those past the end exceed
// 1.
float ScenarioManager::CalculateProgress(float position) const {
    // Equal heights (not only both 0) would divide by zero; no progress can be told then.
    if (m_lastPosition.y == m_firsPosition.y) return 0.0f;
    return (position - m_firsPosition.y) / (m_lastPosition.y - m_firsPosition.y);
}

// Takes effect at the next generation; chunks already requested stay. The looping buffer is not
// set here but through Reflect.
void ScenarioManager::Configure(Loader mode, engine::AssetRef<::ScenarioDifficulty> difficulty, bool assureEveryChunk) {
    m_loader = mode;
    m_difficultyOverride = std::move(difficulty);
    m_assureEveryChunk = assureEveryChunk;
}

glm::vec3 ScenarioManager::NextChunkPosition() {
    ScenarioManager* instance = InstanceIfAny();
    return instance ? instance->m_lastPosition : glm::vec3(0.0f);
}

glm::vec3 ScenarioManager::CurrentChunkPosition() {
    ScenarioManager* instance = InstanceIfAny();
    return instance ? instance->m_firsPosition : glm::vec3(0.0f);
}

void ScenarioManager::Reflect(engine::Reflector<ScenarioManager>& r) {
    r.Field("m_loader", &ScenarioManager::m_loader)
        .Field("m_difficultyOverride", &ScenarioManager::m_difficultyOverride)
        .Field("m_assureEveryChunk", &ScenarioManager::m_assureEveryChunk)
        .Field("m_loopedLevelbuffer", &ScenarioManager::m_loopedLevelbuffer);
}

}  // namespace VNGameplay

std::span<const std::pair<std::string_view, VNGameplay::ScenarioManager::Loader>>
engine::EnumTraits<VNGameplay::ScenarioManager::Loader>::Entries() {
    using VNGameplay::ScenarioManager;
    // The names are the spellings content uses for m_loader; static storage keeps the returned
    // span valid.
    static constexpr std::pair<std::string_view, ScenarioManager::Loader> entries[] = {
        {"OVERRIDE_DIFFICULTY", ScenarioManager::OVERRIDE_DIFFICULTY},
        {"LOAD_SIMPLE", ScenarioManager::LOAD_SIMPLE},
        {"SCALE_DIFFICULTY", ScenarioManager::SCALE_DIFFICULTY},
    };
    return entries;
}
