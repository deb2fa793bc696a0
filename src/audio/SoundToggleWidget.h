#pragma once
// On/off switches for screens. SoundToggleWidget switches music and effects together,
// following the music switch; SettingsToggle switches one setting (music, sound, vibration,
// the battery saver or reduce motion) on its own. Both show `m_on` while their setting is on and `m_off` while it is
// off.
#include "platform/content/Reflection.h"
#include "platform/object/Component.h"
#include "platform/object/Ref.h"

namespace VNGameplay {

class SoundToggleWidget : public engine::Component {
public:
    void Start() override { UpdateVisuals(); }
    void UpdateVisuals();
    void OnMusicTooglePressed();
    static void Reflect(engine::Reflector<SoundToggleWidget>& r);

private:
    engine::Ref<engine::GameObject> m_on;
    engine::Ref<engine::GameObject> m_off;
};

enum class Setting { MUSIC, SOUND, VIBRATION, BATTERY_SAVER, REDUCE_MOTION };

// The settings the player can switch, each read and written through the core facade (music,
// sound, the battery saver, reduce motion) or the haptics switch (vibration), so every way of
// changing them agrees. The battery saver takes effect at once, on the engine's target frame
// rate; reduce motion from what moves next (core/ReducedMotion.h).
bool GetSetting(Setting setting);
void SetSetting(Setting setting, bool on);
// Whether switching the setting does anything on this device: vibration needs a motor.
bool SettingOnThisDevice(Setting setting);

// Frames a second shown with the battery saver on, and without it.
inline constexpr int BATTERY_SAVER_FRAME_RATE = 30;
inline constexpr int FULL_FRAME_RATE = 60;
// The target frame rate the battery saver setting asks for.
int SettingsFrameRate();

class SettingsToggle : public engine::Component {
public:
    // Shown right from the panel's first frame, not one frame later.
    void Awake() override { UpdateVisuals(); }
    void Start() override { UpdateVisuals(); }
    void UpdateVisuals();
    void Toggle();
    bool OnThisDevice() const { return SettingOnThisDevice(m_setting); }
    static void Reflect(engine::Reflector<SettingsToggle>& r);

private:
    Setting m_setting = Setting::MUSIC;
    engine::Ref<engine::GameObject> m_on;
    engine::Ref<engine::GameObject> m_off;
};

}  // namespace VNGameplay

template <>
struct engine::EnumTraits<VNGameplay::Setting> {
    static std::span<const std::pair<std::string_view, VNGameplay::Setting>> Entries() {
        static constexpr std::pair<std::string_view, VNGameplay::Setting> entries[] = {
            {"MUSIC", VNGameplay::Setting::MUSIC},
            {"SOUND", VNGameplay::Setting::SOUND},
            {"VIBRATION", VNGameplay::Setting::VIBRATION},
            {"BATTERY_SAVER", VNGameplay::Setting::BATTERY_SAVER},
            {"REDUCE_MOTION", VNGameplay::Setting::REDUCE_MOTION}};
        return entries;
    }
};
