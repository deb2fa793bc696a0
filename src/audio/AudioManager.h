#pragma once
// VNAudio: clips played on numbered channels, one per mixer group, and the music and effects
// switches realised as mixer snapshots.
//
// Channel i plays into mixer group i (the designer orders them master, music, effects). A
// channel number outside the list plays the sound once at the world origin instead. The two
// switches never stop or skip playback: silence comes only from the snapshot, so callbacks of
// clips that end still run with everything switched off.
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "core/GameAudio.h"
#include "core/StoredKeys.h"
#include "platform/audio/AudioClip.h"
#include "platform/content/Reflection.h"
#include "platform/object/Ref.h"

namespace engine {
class AudioMixer;
class AudioMixerSnapshot;
class AudioSource;
}  // namespace engine

namespace VNAudio {

class AudioChannel;

struct AudioClipReference {
    engine::AudioClipRef audioClip;
    float volume = 1.0f;
    bool HasClip() const { return static_cast<bool>(audioClip); }
    static void Reflect(engine::Reflector<AudioClipReference>& r) {
        r.Field("audioClip", &AudioClipReference::audioClip).Field("volume", &AudioClipReference::volume);
    }
};

struct AudioSoundList {
    AudioClipReference ButtonPositive, ButtonNegative, AutoButton, Talk, NewRecord, MusicMain, MusicMenu;
    static void Reflect(engine::Reflector<AudioSoundList>& r);
};

class AudioManager : public VNCore::GameAudio {
public:
    static constexpr int CHANNEL_ONESHOT = -1;
    static constexpr int CHANNEL_MASTER = 0;
    static constexpr int CHANNEL_MUSIC = 1;
    static constexpr int CHANNEL_SFX = 2;
    static constexpr const char* MUSIC_KEY = StoredKeys::MUSIC_ENABLED;
    static constexpr const char* SFX_KEY = StoredKeys::SFX_ENABLED;

    using Callback = std::function<void()>;

    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        virtual engine::AudioMixer* GetAudioMixer() = 0;
        virtual engine::AudioMixerSnapshot* GetAllSnapshot() = 0;
        virtual engine::AudioMixerSnapshot* GetNoneSnapshot() = 0;
        virtual engine::AudioMixerSnapshot* GetMusicSnapshot() = 0;
        virtual engine::AudioMixerSnapshot* GetSFXSnapshot() = 0;
        virtual const AudioSoundList* GetAudioSoundList() = 0;
    };

    // With a delegate: builds the channels, reads both switches (defaults on) and applies them.
    void Initialise(IDelegate* del);

    bool MusicEnabled() const override { return m_musicEnabled; }
    bool SFXEnabled() const override { return m_sfxEnabled; }
    // Each stores the value, reapplies the snapshot and saves both switches, even when the
    // value does not change.
    void SetMusicEnabled(bool enabled) override;
    void SetSFXEnabled(bool enabled) override;
    void SetMusicEnable(bool enabled) { SetMusicEnabled(enabled); }
    // The delegate's sound list (the AudioSoundList property); null without a delegate.
    const AudioSoundList* SoundList() const override;
    AudioManager* Manager() override { return this; }

    void UpdateChannels() override;
    void SaveAudioSettings();
    void PopulateChannels();
    void MuteForAds() override;
    void HandleAdStartedShow() { MuteForAds(); }
    void HandleAdShown(const std::string&) { UpdateChannels(); }
    void HandleAdFailedShow() { UpdateChannels(); }

    void Play(const AudioClipReference& clipRef, int channel, uint64_t delay = 0, bool force = false,
              bool looping = false, Callback callback = {}, float pitch = 1.0f) override;
    void PlayOneShot(const AudioClipReference& clip, int channel, float volume = 1.0f, float pitch = 1.0f) override;
    // A one-shot heard from hard left (-1) through the middle (0) to hard right (1).
    void PlayOneShot(const AudioClipReference& clip, int channel, float volume, float pitch, float pan);
    void PlayClipAtPoint(const AudioClipReference& clip, glm::vec3 position);
    void Stop(int channel);
    // These index the list directly: the caller passes a valid channel.
    void SetLooping(int channel, bool looping);
    AudioChannel* GetChannel(int channel);
    engine::AudioSource* GetAudioSourceForChannel(int channel);
    void SetChannelVolumeInTime(int channel, float volume, float time);
    void PauseChannel(int channel, float time);
    void UnpauseChannel(int channel, float time);

    size_t ChannelCount() const { return m_channels.size(); }

private:
    bool InList(int channel) const {
        return channel >= 0 && static_cast<size_t>(channel) < m_channels.size() && m_channels[channel];
    }

    IDelegate* m_delegate = nullptr;
    std::vector<engine::Ref<AudioChannel>> m_channels;
    bool m_sfxEnabled = true;
    bool m_musicEnabled = true;
};

}  // namespace VNAudio
