#include "track/ScenarioDifficulty.h"

void ScenarioDifficulty::LevelDifficulty::Reflect(engine::Reflector<LevelDifficulty>& r) {
    r.Field("m_chunkDifficulties", &LevelDifficulty::m_chunkDifficulties)
        .Field("m_playerSpeed", &LevelDifficulty::m_playerSpeed)
        .Field("m_aiSpeed", &LevelDifficulty::m_aiSpeed)
        .Field("m_obstacleRangeMin", &LevelDifficulty::m_obstacleRangeMin)
        .Field("m_obstacleRangeMax", &LevelDifficulty::m_obstacleRangeMax);
}

void ScenarioDifficulty::Reflect(engine::Reflector<ScenarioDifficulty>& r) { r.Field("Levels", &ScenarioDifficulty::Levels); }

std::span<const std::pair<std::string_view, ScenarioDifficulty::Difficulty>>
engine::EnumTraits<ScenarioDifficulty::Difficulty>::Entries() {
    static constexpr std::pair<std::string_view, ScenarioDifficulty::Difficulty> entries[] = {
        {"DIFFICULTY_EASY", ScenarioDifficulty::DIFFICULTY_EASY},
        {"DIFFICULTY_EASY_MEDIUM", ScenarioDifficulty::DIFFICULTY_EASY_MEDIUM},
        {"DIFFICULTY_MEDIUM", ScenarioDifficulty::DIFFICULTY_MEDIUM},
        {"DIFFICULTY_MEDIUM_HARD", ScenarioDifficulty::DIFFICULTY_MEDIUM_HARD},
        {"DIFFICULTY_HARD", ScenarioDifficulty::DIFFICULTY_HARD},
    };
    return entries;
}

void ScenarioDifficulty::Validate(engine::BindContext& ctx) const {
    constexpr size_t MIN_LEVELS = 20;
    if (Levels.size() < MIN_LEVELS)
        ctx.Child("Levels", [&] { ctx.Fail("expected at least 20 level records, found " + std::to_string(Levels.size())); });
    for (size_t i = 0; i < Levels.size(); ++i) {
        const LevelDifficulty& level = Levels[i];
        ctx.Child("Levels/" + std::to_string(i), [&] {
            if (!(level.m_playerSpeed > 0.0f))
                ctx.Child("m_playerSpeed", [&] { ctx.Fail("expected a speed above 0"); });
            if (!(level.m_obstacleRangeMin > 0.0f))
                ctx.Child("m_obstacleRangeMin", [&] { ctx.Fail("expected a gap above 0"); });
            if (level.m_obstacleRangeMax < level.m_obstacleRangeMin)
                ctx.Child("m_obstacleRangeMax", [&] { ctx.Fail("expected a gap not below m_obstacleRangeMin"); });
        });
    }
}
