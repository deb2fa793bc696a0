/*
 * Turns a screen's back and backdrop controls into a pop of the screen manager's stack, and
 * supplies the name table for ScreenID. Both handlers go through one helper, which tests that a
 * manager runs and that a screen lies beneath before it asks for the pop.
 */
#include "ui/Screen.h"

#include <spdlog/spdlog.h>

#include "ui/ScreenManager.h"

namespace UI {

namespace {
// PopScreen throws when the stack holds fewer than two screens, so the count is tested first and a
// press on the last screen ends in a log line.
void PopFromControl() {
    ScreenManager* manager = ScreenManager::Instance();
    if (!manager) {
        spdlog::warn("a screen control asked for a pop while no screen manager runs");
        return;
    }
    // The last screen has nothing to go back to; a back press there is not a fault.
    if (manager->GetScreenStackCount() < 2) {
        spdlog::info("back from the last screen ignored");
        return;
    }
    manager->PopScreen();
}
}  // namespace

void Screen::OnBackPressed() {
    PopFromControl();
}

void Screen::OnBlackClicked() {
    PopFromControl();
}

}  // namespace UI

std::span<const std::pair<std::string_view, UI::ScreenID>> engine::EnumTraits<UI::ScreenID>::Entries() {
    using UI::ScreenID;
    // Static storage keeps the returned span valid after the call.
    static constexpr std::pair<std::string_view, ScreenID> entries[] = {
        {"NONE", ScreenID::NONE},
        {"START_SCREEN", ScreenID::START_SCREEN},
        {"GAMEPLAY_SCREEN", ScreenID::GAMEPLAY_SCREEN},
        {"SHOP_SCREEN", ScreenID::SHOP_SCREEN},
        {"CHALLENGES_SCREEN", ScreenID::CHALLENGES_SCREEN},
        {"ENDLESS_CUP_SELECTION_SCREEN", ScreenID::ENDLESS_CUP_SELECTION_SCREEN},
        {"CHALLENGES_MAP_SCREEN", ScreenID::CHALLENGES_MAP_SCREEN},
        {"XP_REWARD_SCREEN", ScreenID::XP_REWARD_SCREEN},
        {"RESULT_SCREEN", ScreenID::RESULT_SCREEN},
        {"MULTIPLAYER_LOBBY", ScreenID::MULTIPLAYER_LOBBY},
        {"MULTIPLAYER_GAMEPLAY_SCREEN", ScreenID::MULTIPLAYER_GAMEPLAY_SCREEN},
        {"MULTIPLAYER_GAMEOVER_SCREEN", ScreenID::MULTIPLAYER_GAMEOVER_SCREEN},
        {"NUM", ScreenID::NUM},
    };
    return entries;
}
