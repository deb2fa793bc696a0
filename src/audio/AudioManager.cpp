/*
 * Builds one persistent channel object per mixer group and routes play, stop, volume and pause
 * calls to them by channel number. Initialise comes first: it stores the delegate, fills the
 * channel list, loads the two saved switches and applies the matching snapshot. The switches act
 * on the mix alone, through UpdateChannels, and are written back after a change. Playing and
 * stopping tolerate a channel that is not in the list, while the direct accessors throw.
 */
#include "audio/AudioManager.h"

#include <spdlog/fmt/fmt.h>

#include "audio/AudioChannel.h"
#include "core/RoutineRunner.h"
#include "core/Tessary.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/loop/Engine.h"
#include "platform/object/GameObject.h"
#include "platform/object/World.h"

namespace VNAudio {

void AudioSoundList::Reflect(engine::Reflector<AudioSoundList>& r) {
    r.Field("ButtonPositive", &AudioSoundList::ButtonPositive)
        .Field("ButtonNegative", &AudioSoundList::ButtonNegative)
        .Field("AutoButton", &AudioSoundList::AutoButton)
        .Field("Talk", &AudioSoundList::Talk)
        .Field("NewRecord", &AudioSoundList::NewRecord)
        .Field("MusicMain", &AudioSoundList::MusicMain)
        .Field("MusicMenu", &AudioSoundList::MusicMenu);
}

void AudioManager::Initialise(IDelegate* del) {
    m_delegate = del;
    // On a fresh manager without a delegate the channel list stays empty and both switches stay
    // on, so later plays take the world-origin fallback.
    if (!m_delegate) return;
    PopulateChannels();
    m_musicEnabled = VNCore::Varnel::GetBool(MUSIC_KEY, true);
    m_sfxEnabled = VNCore::Varnel::GetBool(SFX_KEY, true);
    // Must follow the two reads above, since the snapshot is chosen from those fields.
    UpdateChannels();
}

void AudioManager::SetMusicEnabled(bool enabled) {
    m_musicEnabled = enabled;
    UpdateChannels();
    SaveAudioSettings();
}

void AudioManager::SetSFXEnabled(bool enabled) {
    m_sfxEnabled = enabled;
    UpdateChannels();
    SaveAudioSettings();
}

const AudioSoundList* AudioManager::SoundList() const {
    return m_delegate ? m_delegate->GetAudioSoundList() : nullptr;
}

void AudioManager::UpdateChannels() {
    if (!m_delegate) return;
    // The two switches select one of four snapshots: music on with effects off gives the music
    // snapshot, both off gives the none snapshot.
    engine::AudioMixerSnapshot* snapshot =
        m_musicEnabled ? (m_sfxEnabled ? m_delegate->GetAllSnapshot() : m_delegate->GetMusicSnapshot())
                       : (m_sfxEnabled ? m_delegate->GetSFXSnapshot() : m_delegate->GetNoneSnapshot());
    // A zero transition time switches at once. When the snapshot was not found, the current mix
    // stays as it is.
    if (snapshot) snapshot->TransitionTo(0.0f);
}

void AudioManager::SaveAudioSettings() {
    VNCore::Varnel::SetBool(MUSIC_KEY, m_musicEnabled);
    VNCore::Varnel::SetBool(SFX_KEY, m_sfxEnabled);
}

void AudioManager::PopulateChannels() {
    m_channels.clear();
    engine::AudioMixer* mixer = m_delegate ? m_delegate->GetAudioMixer() : nullptr;
    if (!mixer) return;
    engine::World& world = engine::Engine::Current().GetWorld();
    std::vector<engine::AudioMixerGroup*> groups = mixer->FindMatchingGroups("");
    for (size_t i = 0; i < groups.size(); ++i) {
        engine::GameObject& object = world.CreateGameObject(fmt::format("{0} Channel ({1})", groups[i]->Name(), i));
        AudioChannel& channel = object.AddComponent<AudioChannel>();
        // The manager keeps references to these channels across scene loads, so their objects must
        // not go with the scene.
        world.DontDestroyOnLoad(object);
        channel.Init(groups[i]);
        // Position in this list is the channel number: the group at index 1 becomes the channel
        // that CHANNEL_MUSIC addresses. Skipping a group here would shift the later numbers.
        m_channels.emplace_back(channel);
    }
}

// Leaves both switches untouched, so a later UpdateChannels restores the player's own choice.
void AudioManager::MuteForAds() {
    if (engine::AudioMixerSnapshot* none = m_delegate ? m_delegate->GetNoneSnapshot() : nullptr)
        none->TransitionTo(0.0f);
}

void AudioManager::Play(const AudioClipReference& clipRef, int channel, uint64_t delay, bool force, bool looping,
                        Callback callback, float pitch) {
    // CHANNEL_ONESHOT is -1, fails this test and so takes the fallback. The fallback passes on the
    // clip alone: delay, looping, callback and pitch apply just to listed channels.
    if (InList(channel))
        m_channels[channel]->Play(clipRef, delay, force, looping, std::move(callback), pitch);
    else
        PlayClipAtPoint(clipRef, glm::vec3(0.0f));
}

void AudioManager::PlayOneShot(const AudioClipReference& clip, int channel, float volume, float pitch) {
    PlayOneShot(clip, channel, volume, pitch, 0.0f);
}

void AudioManager::PlayOneShot(const AudioClipReference& clip, int channel, float volume, float pitch, float pan) {
    if (InList(channel))
        m_channels[channel]->PlayOneShot(clip, volume, pitch, pan);
    else
        PlayClipAtPoint(clip, glm::vec3(0.0f));
}

void AudioManager::PlayClipAtPoint(const AudioClipReference& clip, glm::vec3 position) {
    if (!clip.HasClip()) return;
    engine::Engine& engine = engine::Engine::Current();
    engine.GetAudio().PlayClipAtPoint(engine.GetWorld(), clip.audioClip.clip, position);
}

void AudioManager::Stop(int channel) {
    if (InList(channel)) m_channels[channel]->Stop();
}

void AudioManager::SetLooping(int channel, bool looping) {
    // The checked at() throws std::out_of_range for a bad channel; a negative number converts to a
    // huge index and throws too. The same holds for the other accessors below.
    m_channels.at(channel)->SetLooping(looping);
}
AudioChannel* AudioManager::GetChannel(int channel) {
    return m_channels.at(channel).Get();
}
engine::AudioSource* AudioManager::GetAudioSourceForChannel(int channel) {
    return m_channels.at(channel)->GetAudioSource();
}

void AudioManager::SetChannelVolumeInTime(int channel, float volume, float time) {
    engine::AudioSource* source = GetAudioSourceForChannel(channel);
    if (!source) return;
    // A zero or negative time needs no fade, so the volume is set directly and no routine starts.
    if (time <= 0.0f) {
        source->SetVolume(volume);
        return;
    }
    // The fade runs over later frames, so it is given an engine::Ref to the source instead of the
    // raw pointer.
    if (VNCore::RoutineRunner* runner = VNCore::RoutineRunner::Instance())
        runner->StartRoutine(SetVolumeInTime(engine::Ref<engine::AudioSource>(*source), volume, time));
}

void AudioManager::PauseChannel(int channel, float time) {
    m_channels.at(channel)->Pause(time);
}
void AudioManager::UnpauseChannel(int channel, float time) {
    m_channels.at(channel)->Unpause(time);
}

}  // namespace VNAudio
