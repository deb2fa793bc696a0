#pragma once
// GameScreenManager: the game's screens by identifier, forwarded to UI::ScreenManager.
// An identifier outside the table is refused (std::out_of_range) before anything changes.
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "platform/content/Reflection.h"
#include "ui/Screen.h"

class GameScreenManager {
public:
    enum class ScreenID {
        NONE = 0,
        START_SCREEN = 1,
        GAMEPLAY_SCREEN = 2,
        LEVEL_COMPLETE = 3,
        GAME_OVER = 4,
        LEVEL_SELECT = 5,
        SHOP = 6
    };

    // Template paths by identifier; "NONE" names no template.
    static inline const std::array<std::string, 7> ScreenNames = {
        "NONE",
        "Prefabs/Screens/StartScreen",
        "Prefabs/Screens/GameScreen",
        "Prefabs/Screens/LevelCompleteScreen",
        "Prefabs/Screens/GameOverScreen",
        "Prefabs/Screens/LevelSelectScreen",
        "Prefabs/Screens/ShopScreen",
    };

    static const std::string& GetScreenName(ScreenID screen);
    static UI::Screen* PushScreen(ScreenID screen, bool pushBehind = false);
    static UI::Screen* ReplaceScreen(ScreenID screen, bool pushBehind = false);
    static void PopScreen();

    // Shows the race's screens from now on: the start screen when the race's manager is set up,
    // a new race's first screen when its level is built, the game-over and level-complete
    // screens once the player's crash or finish has played out. Once a process is enough; a
    // second call changes nothing.
    static void FollowTheRace();
};

template <>
struct engine::EnumTraits<GameScreenManager::ScreenID> {
    static std::span<const std::pair<std::string_view, GameScreenManager::ScreenID>> Entries();
};
