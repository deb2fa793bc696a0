#include "core/ReducedMotion.h"

#include "core/StoredKeys.h"
#include "core/Tessary.h"
#include "platform/device/ReducedMotion.h"

bool ReducedMotion::IsOn() {
    return VNCore::Varnel::GetBool(StoredKeys::REDUCE_MOTION, engine::DevicePrefersReducedMotion());
}

void ReducedMotion::Set(bool on) {
    VNCore::Varnel::SetBool(StoredKeys::REDUCE_MOTION, on);
}
