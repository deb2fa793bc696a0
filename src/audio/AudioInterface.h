#pragma once
// AudioInterface: the scene's designer data for the audio manager: the mixer asset, the names
// of its four snapshots and the sound list.
#include <string>

#include "audio/AudioManager.h"
#include "core/GameAudio.h"
#include "platform/audio/AudioMixer.h"
#include "platform/content/ResourceStore.h"
#include "platform/object/Component.h"

namespace VNAudio {

class AudioInterface : public VNCore::AudioDesign, public AudioManager::IDelegate {
public:
    engine::AudioMixer* GetAudioMixer() override;
    engine::AudioMixerSnapshot* GetAllSnapshot() override { return Snapshot(m_allSnapshot); }
    engine::AudioMixerSnapshot* GetNoneSnapshot() override { return Snapshot(m_noneSnapshot); }
    engine::AudioMixerSnapshot* GetMusicSnapshot() override { return Snapshot(m_musicSnapshot); }
    engine::AudioMixerSnapshot* GetSFXSnapshot() override { return Snapshot(m_sfxSnapshot); }
    const AudioSoundList* GetAudioSoundList() override { return m_audioSoundList.asset.get(); }

    static void Reflect(engine::Reflector<AudioInterface>& r);

private:
    engine::AudioMixerSnapshot* Snapshot(const std::string& name);

    engine::AssetRef<engine::AudioMixerData> m_audioMixer;
    std::string m_allSnapshot;
    std::string m_noneSnapshot;
    std::string m_musicSnapshot;
    std::string m_sfxSnapshot;
    engine::AssetRef<AudioSoundList> m_audioSoundList;
};

// Late in every frame: the click of a selectable control the pointer went down on, unless the
// control is tagged DONT_TRIGGER_AUTO_SOUND_TAG or effects are off.
class AudioAutoButton : public engine::Component {
public:
    static constexpr const char* DONT_TRIGGER_AUTO_SOUND_TAG = "DontTriggerAutoButtonSound";
    void LateUpdate() override;
    static void Reflect(engine::Reflector<AudioAutoButton>&) {}
};

}  // namespace VNAudio
