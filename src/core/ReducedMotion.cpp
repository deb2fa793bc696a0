#include "core/ReducedMotion.h"

#include <cstdint>

#include "core/StoredKeys.h"
#include "core/Tessary.h"
#include "platform/device/ReducedMotion.h"
#include "platform/loop/Engine.h"

namespace {

constexpr int NOT_SET = -1;

// The stored switch, read once a run: it is asked every frame, and a frame of the race may not
// allocate, which a read of the store does. NOT_SET until the player sets it.
struct Stored {
    bool loaded = false;
    int value = NOT_SET;
};

Stored& ThisRun() {
    // A new engine starts from nothing read, as a relaunch would.
    static Stored s_stored;
    static uint64_t s_epoch = 0;
    const uint64_t epoch = engine::Engine::HasCurrent() ? engine::Engine::Current().Epoch() : 0;
    if (epoch != s_epoch) {
        s_stored = Stored{};
        s_epoch = epoch;
    }
    return s_stored;
}

}  // namespace

bool ReducedMotion::IsOn() {
    Stored& stored = ThisRun();
    // Before the core services start the store cannot answer; it is asked again later.
    if (!stored.loaded && VNCore::Tessary::Instance().Core()) {
        stored.loaded = true;
        stored.value = VNCore::Varnel::GetInt(StoredKeys::REDUCE_MOTION, NOT_SET);
    }
    if (stored.value == NOT_SET) return engine::DevicePrefersReducedMotion();
    return stored.value == 1;
}

void ReducedMotion::Set(bool on) {
    Stored& stored = ThisRun();
    stored.loaded = true;
    stored.value = on ? 1 : 0;
    VNCore::Varnel::SetBool(StoredKeys::REDUCE_MOTION, on);
}
