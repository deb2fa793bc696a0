#pragma once
// RoutineRunner: the core's shared manager whose only task is to run routines that must outlive
// whoever started them (a volume ramp asked for by a screen that then closes).
#include "core/MonoSingleton.h"
#include "platform/content/Reflection.h"

namespace VNCore {

class RoutineRunner : public MonoSingleton<RoutineRunner> {
public:
    static void Reflect(engine::Reflector<RoutineRunner>&) {}
};

}  // namespace VNCore
