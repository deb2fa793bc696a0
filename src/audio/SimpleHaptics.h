#pragma once
// SimpleHaptics: the stored haptics switch, the support gate and the celebration burst.
//
// Haptics are the device's vibration (engine::Vibrate): a phone's browser has it, a desktop
// does not, and there Enabled reads false whatever the switch says and triggering has no
// effect. The switch itself is stored (StoredKeys::HAPTICS, 1 = on, anything else = off) and
// read once, on the first read of Enabled in a run.
#include <map>

#include "core/StoredKeys.h"
#include "platform/content/Reflection.h"
#include "platform/loop/Routine.h"
#include "platform/object/Component.h"

namespace VNGameplay {

class HapticFeedback {
public:
    explicit HapticFeedback(int id) : m_id(id) {}
    void Trigger() {}
    int Id() const { return m_id; }

private:
    int m_id;
};

class SimpleHaptics {
public:
    enum class Type {
        SELECTION = 0,
        LIGHT = 1,
        MEDIUM = 2,
        HEAVU = 3,
        NOTIFICATION = 4,
        SUCCESS = 5,
        WARNING = 6,
        FAIL = 7,
        BURST = 8
    };
    static constexpr const char* HAPTICS_KEY = StoredKeys::HAPTICS;

    static bool Enabled();
    static void SetEnabled(bool enabled);
    // What the player chose, regardless of support (what the settings show).
    static bool StoredSwitch();
    static void SupportCheck();
    static bool DeviceSupportsHaptic();
    // A short buzz of the type's length when haptics are enabled; nothing otherwise.
    static void Trigger(Type type, int = 0, float = 0.0f);
    // A routine for the caller to start: waits a random fraction of `timeBetweenHaptics`
    // (scaled seconds) `hapticBurstAmount` times.
    static engine::Routine PlayFireworksHaptics(int hapticBurstAmount, float timeBetweenHaptics);

private:
    struct State {
        std::map<Type, HapticFeedback> haptics;
        bool supported = false;
        bool enabled = true;
        bool supportCheckDone = false;
        bool loadedEnabled = false;
    };
    static State& S();
};

class AutoHaptic : public engine::Component {
public:
    static void Reflect(engine::Reflector<AutoHaptic>&) {}
};

// Start-up frame-rate rule: 60 frames a second everywhere but Android, or the battery saver's
// 30 where it is on.
class Analytics : public engine::Component {
public:
    void Awake() override;
    static void Reflect(engine::Reflector<Analytics>&) {}
};

}  // namespace VNGameplay
