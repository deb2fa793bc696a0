#pragma once
#include <cstdint>

// STATE_PLAY while the race runs; STATE_MENU in menus, the countdown, the result screens and
// while a tutorial prompt holds the race.
enum GameStates : int32_t {
    STATE_MENU = 0,
    STATE_PLAY = 1,
};
