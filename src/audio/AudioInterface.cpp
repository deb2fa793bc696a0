/*
 * Resolves the scene's audio design data into live mixer objects and plays the automatic button
 * click. The mixer comes from the engine's audio system by asset, and snapshots are then looked up
 * on it by name. The click component reads the pointer late in the frame and reaches its clip
 * through the shared audio access, not through the design data directly.
 */
#include "audio/AudioInterface.h"

#include <spdlog/spdlog.h>

#include "core/Tessary.h"
#include "platform/audio/AudioSystem.h"
#include "platform/loop/Engine.h"
#include "platform/object/GameObject.h"
#include "platform/object/World.h"
#include "platform/ui/Button.h"

namespace VNAudio {

void AudioInterface::Reflect(engine::Reflector<AudioInterface>& r) {
    r.Field("m_audioMixer", &AudioInterface::m_audioMixer)
        .Field("m_allSnapshot", &AudioInterface::m_allSnapshot)
        .Field("m_noneSnapshot", &AudioInterface::m_noneSnapshot)
        .Field("m_musicSnapshot", &AudioInterface::m_musicSnapshot)
        .Field("m_sfxSnapshot", &AudioInterface::m_sfxSnapshot)
        .Field("m_audioSoundList", &AudioInterface::m_audioSoundList);
}

engine::AudioMixer* AudioInterface::GetAudioMixer() {
    if (!m_audioMixer) return nullptr;
    return &GetEngine().GetAudio().MixerFor(m_audioMixer.asset);
}

// Null means either that no mixer is set or that the name is not on it; just the second case is
// logged.
engine::AudioMixerSnapshot* AudioInterface::Snapshot(const std::string& name) {
    engine::AudioMixer* mixer = GetAudioMixer();
    engine::AudioMixerSnapshot* snapshot = mixer ? mixer->FindSnapshot(name) : nullptr;
    if (mixer && !snapshot) spdlog::warn("audio: the mixer '{}' has no snapshot '{}'", m_audioMixer.path, name);
    return snapshot;
}

void AudioAutoButton::LateUpdate() {
    VNCore::Tessary::AudioAccess* audio = VNCore::Tessary::Instance().Audio();
    if (!audio || !audio->SFXEnabled()) return;
    const AudioSoundList* list = audio->SoundList();
    if (!list || !list->AutoButton.HasClip()) return;
    const engine::Controls& controls = GetEngine().GetControls();
    if (!controls.GetPointerDown()) return;
    const engine::Button* pressed = controls.PressedButton();
    // The null test comes first because a press that hits no button has no object to read a tag
    // from.
    if (!pressed || pressed->GetGameObject().CompareTag(DONT_TRIGGER_AUTO_SOUND_TAG)) return;
    audio->PlayOneShotSFX(list->AutoButton, 1.0f, AudioManager::CHANNEL_SFX, 1.0f);
}

}  // namespace VNAudio
