#include "ui/GameScreenManager.h"

#include <stdexcept>

#include "ui/ScreenManager.h"

namespace {
UI::ScreenManager& Manager() {
    UI::ScreenManager* manager = UI::ScreenManager::Instance();
    if (!manager) throw std::logic_error("no screen manager: no engine is running, or it is shutting down");
    return *manager;
}
}  // namespace

const std::string& GameScreenManager::GetScreenName(ScreenID screen) {
    int index = static_cast<int>(screen);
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
