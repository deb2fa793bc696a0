#include "audio/SimpleHaptics.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "audio/SoundToggleWidget.h"
#include "core/Tessary.h"
#include "platform/haptics/Vibration.h"
#include "platform/loop/Engine.h"

namespace VNGameplay {

SimpleHaptics::State& SimpleHaptics::S() {
    // Class state lives for one run: a new engine starts from the class's initial values.
    static State s_state;
    static uint64_t s_epoch = 0;
    uint64_t epoch = engine::Engine::HasCurrent() ? engine::Engine::Current().Epoch() : 0;
    if (epoch != s_epoch) {
        s_state = State{};
        s_epoch = epoch;
    }
    return s_state;
}

bool SimpleHaptics::Enabled() {
    State& s = S();
    if (!s.loadedEnabled) {
        s.loadedEnabled = true;
        s.enabled = VNCore::Varnel::GetBool(HAPTICS_KEY, true);
        SupportCheck();
    }
    return s.supported && s.enabled;
}

void SimpleHaptics::SetEnabled(bool enabled) {
    S().enabled = enabled;
    VNCore::Varnel::SetBool(HAPTICS_KEY, enabled);
}

bool SimpleHaptics::StoredSwitch() {
    return VNCore::Varnel::GetBool(HAPTICS_KEY, true);
}

void SimpleHaptics::SupportCheck() {
    State& s = S();
    if (s.supported || s.supportCheckDone) return;
    s.supported = DeviceSupportsHaptic();
    s.supportCheckDone = true;
}

bool SimpleHaptics::DeviceSupportsHaptic() {
    return engine::CanVibrate();
}

void SimpleHaptics::Trigger(Type type, int, float) {
    if (!Enabled()) return;
    // Milliseconds of buzz: taps of feedback short, the failures long enough to tell apart.
    int ms = 20;
    switch (type) {
        case Type::SELECTION:
            ms = 10;
            break;
        case Type::LIGHT:
            ms = 15;
            break;
        case Type::MEDIUM:
            ms = 25;
            break;
        case Type::HEAVU:
            ms = 40;
            break;
        case Type::NOTIFICATION:
        case Type::SUCCESS:
            ms = 30;
            break;
        case Type::WARNING:
            ms = 50;
            break;
        case Type::FAIL:
            ms = 80;
            break;
        case Type::BURST:
            ms = 20;
            break;
    }
    engine::Vibrate(ms);
}

engine::Routine SimpleHaptics::PlayFireworksHaptics(int hapticBurstAmount, float timeBetweenHaptics) {
    // A generator of its own, so the bursts never shift the race's seeded sequence.
    std::mt19937 generator{std::random_device{}()};
    std::uniform_real_distribution<float> r(0.0f, 1.0f);
    for (int i = 0; i < hapticBurstAmount; ++i) {
        // The distribution may round up to 1 itself; the interval is [0, 1).
        float fraction = std::min(r(generator), std::nextafter(1.0f, 0.0f));
        co_await engine::WaitSeconds{timeBetweenHaptics * fraction};
    }
}

void Analytics::Awake() {
#if !defined(__ANDROID__)
    GetEngine().GetTime().SetTargetFrameRate(SettingsFrameRate());
#endif
}

}  // namespace VNGameplay
