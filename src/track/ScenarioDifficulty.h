#pragma once
// The designers' difficulty plan: one record per level index (content/Tables/ScenarioDifficulty).
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/content/Reflection.h"

struct ScenarioDifficulty {
    enum Difficulty : int {
        DIFFICULTY_EASY = 0,
        DIFFICULTY_EASY_MEDIUM = 1,
        DIFFICULTY_MEDIUM = 2,
        DIFFICULTY_MEDIUM_HARD = 3,
        DIFFICULTY_HARD = 4,
    };

    struct LevelDifficulty {
        // One entry per middle chunk; read only by the difficulty-override generation mode.
        std::vector<Difficulty> m_chunkDifficulties;
        float m_playerSpeed = 10.0f;
        float m_aiSpeed = 8.0f;
        // Gaps between consecutive obstacles along the track, in world units.
        float m_obstacleRangeMin = 10.0f;
        float m_obstacleRangeMax = 20.0f;

        static void Reflect(engine::Reflector<LevelDifficulty>& r);
    };

    std::vector<LevelDifficulty> Levels;

    static void Reflect(engine::Reflector<ScenarioDifficulty>& r);
    // The race needs at least 20 levels (the loop-back replays the last 20), positive
    // obstacle gaps with min <= max (each obstacle step must advance) and positive speeds.
    void Validate(engine::BindContext& ctx) const;
};

template <>
struct engine::EnumTraits<ScenarioDifficulty::Difficulty> {
    static std::span<const std::pair<std::string_view, ScenarioDifficulty::Difficulty>> Entries();
};
