// The control for the engine's failing probes: the same first include, from the same library,
// builds. So those probes fail at the header they reach up for, not at the setup.
#include "platform/object/World.h"

namespace {
[[maybe_unused]] engine::World* const NO_WORLD = nullptr;
}
