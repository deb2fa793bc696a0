#pragma once
// The chunk catalogue: which chunk scenes a level may be built from, and the fixed layouts
// of the first levels. Filled once, never changed.
#include <array>
#include <glm/glm.hpp>
#include <string>
#include <vector>

struct Chunks {
    static inline const glm::vec3 SCENARIO_START_OFFSET{0.0f};
    static inline const glm::vec3 CHUNK_BETWEEN_OFFSET{0.0f};
    static inline const glm::vec3 CHUNK_START_OFFSET{0.0f};
    // Level L is generated from seed L + RandomSeedFudge.
    static constexpr int RandomSeedFudge = 360;
    static inline const std::string StarterChunk = "START";
    static inline const std::string FinalChunk = "END";
    // Empty: nothing is loaded between two middle chunks.
    static inline const std::string InBetweenChunk = "";
    static constexpr int IncreaseDifficultEveryXLevels = 5;

    // One list per difficulty, indexed by ScenarioDifficulty::Difficulty.
    static const std::array<std::vector<std::string>, 5>& ChunksByDifficulty();
    // Middle chunks of level indices 0..9; later levels use the last entry.
    static const std::array<int, 10>& ScenarioSizes();
    // Fixed middle chunks of level indices 0..8.
    static const std::vector<std::vector<std::string>>& LevelOverride();
    // The one middle chunk of level indices 0..6 in the simple mode.
    static const std::vector<std::string>& SimpleLevels();
    // Every chunk scene name the tables use, each once: the contract with the content.
    static std::vector<std::string> AllChunkNames();
};
