// Built as a file of the game library would be, by the layer test only, which expects the
// last include to fail: the game's include root holds nothing of the program.
#include "app/Boot.h"
#include "platform/object/World.h"
#include "race/GameManager.h"
