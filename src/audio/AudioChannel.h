#pragma once
// AudioChannel: one mixer group's player: a source on its own persistent object, a base volume,
// a callback for the end of the last clip played, and pause/unpause with a volume fade.
#include <cstdint>
#include <functional>

#include "audio/AudioManager.h"
#include "core/BaseBehaviour.h"
#include "platform/loop/Routine.h"
#include "platform/object/Ref.h"

namespace engine {
class AudioMixerGroup;
class AudioSource;
}  // namespace engine

namespace VNAudio {

class AudioChannel : public VNCore::BaseBehaviour {
public:
    using Callback = std::function<void()>;

    void Init(engine::AudioMixerGroup* mixerGroup);
    void SetVolume(float volume) { m_baseVolume = volume; }
    float GetVolume() const { return m_baseVolume; }
    bool GetChannelPaused() const { return m_channelPaused; }
    engine::AudioSource* GetAudioSource() const { return m_audioSource.Get(); }
    engine::AudioMixerGroup* GetAudioMixerGroup() const { return m_audioMixerGroup; }
    void SetLooping(bool looping);

    // Does nothing without a clip, or while a clip plays and `force` is false. Otherwise the
    // clip starts (after `delay` samples at 44.1 kHz) and, one clip length of scaled time
    // later, whatever callback is current then runs once.
    void Play(const AudioClipReference& clipRef, uint64_t delay, bool force, bool looping, Callback callback,
              float pitch);
    // `pan`: -1 hard left … 1 hard right, for a mono clip.
    void PlayOneShot(const AudioClipReference& clipRef, float volume, float pitch, float pan = 0.0f);
    void Stop();
    void Pause(float time);
    void Unpause(float time);

    static void Reflect(engine::Reflector<AudioChannel>&) {}

private:
    void SetPaused(bool paused, float time);
    engine::Routine OnClipEnd(float seconds);
    engine::Routine Fade(float target, float seconds);

    float m_baseVolume = 1.0f;
    engine::Ref<engine::AudioSource> m_audioSource;
    Callback m_callback;
    engine::AudioMixerGroup* m_audioMixerGroup = nullptr;
    bool m_channelPaused = false;
    engine::RoutineHandle m_pauseFn;
};

// The timed volume ramp of SetChannelVolumeInTime, run on the core's shared routine runner.
engine::Routine SetVolumeInTime(engine::Ref<engine::AudioSource> source, float volume, float time);

}  // namespace VNAudio
