#pragma once
// BaseBehaviour: the core's base for its own components; the engine's Component as it is.
#include "platform/object/Component.h"

namespace VNCore {
class BaseBehaviour : public engine::Component {};
}  // namespace VNCore
