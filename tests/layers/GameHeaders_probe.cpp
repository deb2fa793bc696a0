// The control for the game's failing probe: the same first includes, from the same library,
// build. So that probe fails at the program's header, not at the setup.
#include "platform/object/World.h"
#include "race/GameManager.h"

namespace {
[[maybe_unused]] GameManager* const NO_GAME = nullptr;
}
