/*
 * Starts the game on a daily or a sent race instead of the player's own level, and times the taps
 * of a sent one. StartOneOff returns a hook that runs on the bound scene before it wakes;
 * StartsOnReplay then tells whether the sent race was taken up. When the level is built,
 * ReplayFrames turns the race's own frame numbers into those of the running engine.
 */
#include "app/OneOffStart.h"

#include "core/Tessary.h"
#include "platform/loop/Engine.h"
#include "platform/object/GameObject.h"
#include "race/GameManager.h"
#include "race/RaceRecorder.h"
#include "track/ScenarioManager.h"
#include "ui/GameScreenManager.h"
#include "ui/ScreenManager.h"

namespace lanerush {

void StoreReplayLessons(const SharedRace& replay) {
    RaceRecorder::StoreLessons(replay.lessons);
}

engine::SceneManager::BeforeAwake StartOneOff(const OneOffStart& start, std::function<void(GameManager&)> withManager) {
    return [start, withManager = std::move(withManager)](const std::vector<engine::GameObject*>& roots) {
        // Stays -1 when no root holds a table, and then no level from 0 up is below it. This
        // search has a loop of its own because the table may sit under another root than the game
        // manager.
        int levels = -1;
        for (engine::GameObject* root : roots)
            if (auto* scenarios = root->GetComponentInChildren<VNGameplay::ScenarioManager>(true))
                if (const ScenarioDifficulty* table = scenarios->ScenarioDifficulty())
                    levels = static_cast<int>(table->Levels.size());
        for (engine::GameObject* root : roots) {
            GameManager* game = root->GetComponentInChildren<GameManager>(true);
            if (!game) continue;
            if (withManager) withManager(*game);
            // A level the table does not have is not raced at all (StartsOnReplay says so).
            if (start.replay && start.replay->level < levels) {
                GameManager::OneOffRace race;
                race.kind = GameManager::OneOffRace::Kind::Sent;
                race.level = start.replay->level;
                race.seed = start.replay->seed;
                race.draws = start.replay->draws;
                if (start.replay->kind == SharedRace::Kind::Daily) race.day = start.replay->day;
                game->SetOneOff(race);
            } else if (start.dailyDay) {
                game->SetOneOff(GameManager::DailyRace(*start.dailyDay));
            }
        }
    };
}

bool StartsOnReplay(const GameManager& game, const SharedRace& replay) {
    return game.OneOff() && game.LevelBeingRaced() == replay.level;
}

void ShowReplayStart(const SharedRace& replay) {
    if (replay.startPress == 0)
        UI::ScreenManager::Instance()->ReplaceAllScreens(
            GameScreenManager::GetScreenName(GameScreenManager::ScreenID::GAMEPLAY_SCREEN));
}

std::vector<int> RaceTapsOf(const SharedRace& replay) {
    std::vector<int> heard;
    // With the start press at 30, taps at 12 and 30 are dropped and 45 is kept.
    for (int tap : replay.taps)
        if (tap > replay.startPress) heard.push_back(tap);
    return heard;
}

void ReplayFrames::LevelBuilt(const SharedRace& replay) {
    if (builtFrame >= 0) return;
    builtFrame = engine::Engine::Current().GetTime().FrameCount();
    // Built at frame 100, a tap at 45 is due at 145 and a start press at 30 is due at 130. A start
    // press of 0 marks a retry, which adds none.
    for (int tap : RaceTapsOf(replay)) taps.push_back(builtFrame + tap);
    if (replay.startPress > 0) presses.push_back(builtFrame + replay.startPress);
    ShowReplayStart(replay);
}

}  // namespace lanerush
