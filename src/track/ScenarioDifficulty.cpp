/*
 * Binds the per-level difficulty records to named content fields, gives the difficulty names their
 * enum values and checks the bound numbers. Reflect on the outer type reaches the records through
 * Levels, and each record then binds its own fields. Validate reads the filled records and reports
 * through the context without changing them.
 */
#include "track/ScenarioDifficulty.h"

#include <spdlog/fmt/fmt.h>

void ScenarioDifficulty::LevelDifficulty::Reflect(engine::Reflector<LevelDifficulty>& r) {
    r.Field("m_chunkDifficulties", &LevelDifficulty::m_chunkDifficulties)
        .Field("m_playerSpeed", &LevelDifficulty::m_playerSpeed)
        .Field("m_aiSpeed", &LevelDifficulty::m_aiSpeed)
        .Field("m_obstacleRangeMin", &LevelDifficulty::m_obstacleRangeMin)
        .Field("m_obstacleRangeMax", &LevelDifficulty::m_obstacleRangeMax);
}

void ScenarioDifficulty::Reflect(engine::Reflector<ScenarioDifficulty>& r) {
    r.Field("Levels", &ScenarioDifficulty::Levels);
}

std::span<const std::pair<std::string_view, ScenarioDifficulty::Difficulty>>
engine::EnumTraits<ScenarioDifficulty::Difficulty>::Entries() {
    // Static storage keeps the returned span valid after the call.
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
    // Units per second: a runner faster than this crosses a whole chunk in one frame.
    constexpr float MAX_SPEED = 1000.0f;
    // Obstacles are about a unit deep; closer than this they overlap, and a gap near zero makes
    // the placement walk the track in millions of steps.
    constexpr float MIN_GAP = 1.0f;
    constexpr float MAX_GAP = 100000.0f;
    auto speed = [&](const char* name, float value) {
        // Written as a negated range test so that NaN, for which both comparisons are false, is
        // refused as well.
        if (!(value > 0.0f && value <= MAX_SPEED))
            ctx.Child(name, [&] { ctx.Fail(fmt::format("expected a speed above 0 and at most 1000, got {}", value)); });
    };
    if (Levels.size() < MIN_LEVELS)
        ctx.Child("Levels",
                  [&] { ctx.Fail("expected at least 20 level records, found " + std::to_string(Levels.size())); });
    for (size_t i = 0; i < Levels.size(); ++i) {
        const LevelDifficulty& level = Levels[i];
        // The child name carries the index, so the fourth record is checked as Levels/3.
        ctx.Child("Levels/" + std::to_string(i), [&] {
            speed("m_playerSpeed", level.m_playerSpeed);
            speed("m_aiSpeed", level.m_aiSpeed);
            if (!(level.m_obstacleRangeMin >= MIN_GAP))
                ctx.Child("m_obstacleRangeMin", [&] { ctx.Fail("expected a gap of at least 1"); });
            // Equal bounds pass and give a fixed gap: 10 and 10 is accepted, 20 and 10 is not.
            if (!(level.m_obstacleRangeMax >= level.m_obstacleRangeMin))
                ctx.Child("m_obstacleRangeMax", [&] { ctx.Fail("expected a gap not below m_obstacleRangeMin"); });
            // With the test above, this also bounds the minimum, since it may not exceed the
            // maximum.
            if (!(level.m_obstacleRangeMax <= MAX_GAP))
                ctx.Child("m_obstacleRangeMax", [&] { ctx.Fail("expected a gap of at most 100000"); });
        });
    }
}
