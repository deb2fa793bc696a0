/*
 * Reads and writes the player's switches and keeps the on and off objects of two switch components
 * in step with them. A press reads the current value, writes its opposite and then draws from a
 * fresh read, so the picture follows the state that took hold, not the one asked for. The
 * components keep no copy of the value: a switch changed elsewhere shows here only after the next
 * UpdateVisuals.
 */
#include "audio/SoundToggleWidget.h"

#include "audio/SimpleHaptics.h"
#include "core/ReducedMotion.h"
#include "core/StoredKeys.h"
#include "core/Tessary.h"
#include "platform/device/PowerSaving.h"
#include "platform/loop/Engine.h"
#include "platform/object/GameObject.h"

namespace VNGameplay {

namespace {
// Each reference is checked on its own, so a switch with only one of the two objects still works.
void Show(const engine::Ref<engine::GameObject>& on, const engine::Ref<engine::GameObject>& off, bool value) {
    if (engine::GameObject* o = on.Get()) o->SetActive(value);
    if (engine::GameObject* o = off.Get()) o->SetActive(!value);
}
}  // namespace

void SoundToggleWidget::Reflect(engine::Reflector<SoundToggleWidget>& r) {
    r.Field("m_on", &SoundToggleWidget::m_on)
        .Field("m_off", &SoundToggleWidget::m_off)
        .Operation("OnMusicTooglePressed", &SoundToggleWidget::OnMusicTooglePressed);
}

void SoundToggleWidget::UpdateVisuals() {
    VNCore::Tessary::AudioAccess* audio = VNCore::Tessary::Instance().Audio();
    // Without audio the switch shows as off.
    Show(m_on, m_off, audio && audio->MusicEnabled());
}

void SoundToggleWidget::OnMusicTooglePressed() {
    if (VNCore::Tessary::AudioAccess* audio = VNCore::Tessary::Instance().Audio()) {
        // The music switch decides for both: with music on and effects off, a press turns both
        // off, and the next turns both on.
        bool v = !audio->MusicEnabled();
        audio->SetMusicEnabled(v);
        audio->SetSFXEnabled(v);
    }
    UpdateVisuals();
}

bool GetSetting(Setting setting) {
    VNCore::Tessary::AudioAccess* audio = VNCore::Tessary::Instance().Audio();
    switch (setting) {
        case Setting::MUSIC:
            return audio && audio->MusicEnabled();
        case Setting::SOUND:
            return audio && audio->SFXEnabled();
        case Setting::VIBRATION:
            return SimpleHaptics::StoredSwitch();
        case Setting::BATTERY_SAVER:
            // Until the player chooses, the device's own choice.
            return VNCore::Varnel::GetBool(StoredKeys::BATTERY_SAVER, engine::DeviceSavesPower());
        case Setting::REDUCE_MOTION:
            return ReducedMotion::IsOn();
    }
    return false;
}

// Asks about the motor, not SimpleHaptics::Enabled, so a player who turned vibration off still
// counts as having the setting and can turn it on again.
bool SettingOnThisDevice(Setting setting) {
    return setting != Setting::VIBRATION || SimpleHaptics::DeviceSupportsHaptic();
}

int SettingsFrameRate() {
    return GetSetting(Setting::BATTERY_SAVER) ? BATTERY_SAVER_FRAME_RATE : FULL_FRAME_RATE;
}

void SetSetting(Setting setting, bool on) {
    VNCore::Tessary::AudioAccess* audio = VNCore::Tessary::Instance().Audio();
    switch (setting) {
        case Setting::MUSIC:
            if (audio) audio->SetMusicEnabled(on);
            break;
        case Setting::SOUND:
            if (audio) audio->SetSFXEnabled(on);
            break;
        case Setting::VIBRATION:
            SimpleHaptics::SetEnabled(on);
            break;
        case Setting::BATTERY_SAVER:
            // The write must come before the frame rate: SettingsFrameRate reads the setting back,
            // so in the other order turning the saver on would apply the old 60 instead of 30.
            VNCore::Varnel::SetBool(StoredKeys::BATTERY_SAVER, on);
            // With no engine running the choice is only stored.
            if (engine::Engine::HasCurrent())
                engine::Engine::Current().GetTime().SetTargetFrameRate(SettingsFrameRate());
            break;
        case Setting::REDUCE_MOTION:
            ReducedMotion::Set(on);
            break;
    }
}

void SettingsToggle::Reflect(engine::Reflector<SettingsToggle>& r) {
    r.Field("m_setting", &SettingsToggle::m_setting)
        .Field("m_on", &SettingsToggle::m_on)
        .Field("m_off", &SettingsToggle::m_off)
        .Operation("Toggle", &SettingsToggle::Toggle);
}

void SettingsToggle::UpdateVisuals() {
    Show(m_on, m_off, GetSetting(m_setting));
}

void SettingsToggle::Toggle() {
    // With no audio, MUSIC and SOUND read as off and the write is dropped, so the switch stays
    // off.
    SetSetting(m_setting, !GetSetting(m_setting));
    // A switch the player touched is saved at once: settings must survive even a kill.
    VNCore::Varnel::Save();
    UpdateVisuals();
}

}  // namespace VNGameplay
