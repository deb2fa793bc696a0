#include "ui/GameScreenManager.h"

#include <stdexcept>

#include "core/GameplayEvents.h"
#include "race/GameManager.h"
#include "ui/RaceScreens.h"
#include "ui/ScreenManager.h"

namespace {
UI::ScreenManager& Manager() {
    UI::ScreenManager* manager = UI::ScreenManager::Instance();
    if (!manager) throw std::logic_error("no screen manager: no engine is running, or it is shutting down");
    return *manager;
}
using ScreenID = GameScreenManager::ScreenID;

engine::Canvas* RaceCanvas() {
    GameManager* game = GameManager::InstanceIfAny();
    return game ? game->GetCanvas() : nullptr;
}

void ShowStartScreen() {
    engine::Canvas* canvas = RaceCanvas();
    if (!canvas) return;
    UI::ScreenManager::Instance()->SetRootCanvas(canvas);
    GameScreenManager::PushScreen(ScreenID::START_SCREEN, false);
}

void ShowFirstScreenOfRace() {
    if (!RaceCanvas()) return;
    // A new race's first screen takes the place of every screen of the last one: pushed
    // over them, the level-complete and game-over screens piled up under the canvas, one
    // per race, for the whole session.
    const ScreenID id = GameManager::Instance()->IsNewLevel() ? ScreenID::START_SCREEN : ScreenID::GAMEPLAY_SCREEN;
    UI::ScreenManager* screens = UI::ScreenManager::Instance();
    // A start screen that stood over the level's build and was pressed meanwhile (or is being
    // pressed) stays, to start the race: a new one in its place would drop the press, or see
    // only its release.
    if (id == ScreenID::START_SCREEN && screens && screens->GetScreenStackCount() == 1)
        if (auto* start = dynamic_cast<StartScreen*>(screens->GetCurrentScreen()); start && start->HoldsAPress()) {
            start->LevelBuilt();
            return;
        }
    if (screens && screens->GetScreenStackCount() > 0)
        screens->ReplaceAllScreens(GameScreenManager::GetScreenName(id));
    else
        GameScreenManager::PushScreen(id, false);
}

void ShowGameOverScreen() {
    GameScreenManager::ReplaceScreen(ScreenID::GAME_OVER, false);
}

void ShowLevelCompleteScreen() {
    GameScreenManager::ReplaceScreen(ScreenID::LEVEL_COMPLETE, false);
}

// The events outlive every run, so the listener is taken off before it goes on: one each.
template <void (*Show)()>
void Follow(GameEvent& event) {
    event.Unsubscribe(BasicDelegate::Of<Show>());
    event.Subscribe(BasicDelegate::Of<Show>());
}

}  // namespace

void GameScreenManager::FollowTheRace() {
    Follow<&ShowStartScreen>(GameplayEvents::GameSceneReady);
    Follow<&ShowFirstScreenOfRace>(GameplayEvents::LevelBuilt);
    Follow<&ShowGameOverScreen>(GameplayEvents::GameOverScreenDue);
    Follow<&ShowLevelCompleteScreen>(GameplayEvents::LevelCompleteScreenDue);
}

const std::string& GameScreenManager::GetScreenName(ScreenID screen) {
    int index = static_cast<int>(screen);
    // The cast allows any integer, so both ends are checked before indexing. NONE has a table
    // entry and passes; its text "NONE" goes on as the path.
    if (index < 0 || index >= static_cast<int>(ScreenNames.size()))
        throw std::out_of_range("no game screen has the identifier " + std::to_string(index));
    return ScreenNames[index];
}

UI::Screen* GameScreenManager::PushScreen(ScreenID screen, bool pushBehind) {
    const std::string& name = GetScreenName(screen);
    return Manager().PushScreen(name, pushBehind);
}

UI::Screen* GameScreenManager::ReplaceScreen(ScreenID screen, bool pushBehind) {
    const std::string& name = GetScreenName(screen);
    return Manager().ReplaceScreen(name, pushBehind);
}

void GameScreenManager::PopScreen() {
    Manager().PopScreen();
}

std::span<const std::pair<std::string_view, GameScreenManager::ScreenID>>
engine::EnumTraits<GameScreenManager::ScreenID>::Entries() {
    using ID = GameScreenManager::ScreenID;
    static constexpr std::pair<std::string_view, ID> entries[] = {
        {"NONE", ID::NONE},
        {"START_SCREEN", ID::START_SCREEN},
        {"GAMEPLAY_SCREEN", ID::GAMEPLAY_SCREEN},
        {"LEVEL_COMPLETE", ID::LEVEL_COMPLETE},
        {"GAME_OVER", ID::GAME_OVER},
        {"LEVEL_SELECT", ID::LEVEL_SELECT},
        {"SHOP", ID::SHOP},
    };
    return entries;
}
