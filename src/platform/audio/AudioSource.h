#pragma once
// AudioSource: a component that plays one clip at a time (with pitch, volume, loop and an
// optional start delay) plus any number of overlapping one-shots, into a mixer group.
//
// A delayed play counts as playing from the call on. Pause keeps the position; UnPause goes
// on from it. Stop ends the clip and every one-shot. Volume, pitch and loop apply to the
// sounding clip at once; a one-shot keeps the pitch the source had when it started.
#include <cstdint>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSystem.h"
#include "platform/object/Component.h"

namespace engine {

class AudioMixerGroup;

class AudioSource : public Component {
public:
    // Delays are counted in frames of this rate, whatever the clip's own.
    static constexpr double DELAY_SAMPLE_RATE = 44100.0;

    ~AudioSource() override;

    const AudioClipPtr& Clip() const { return m_clip; }
    void SetClip(AudioClipPtr clip);
    float Volume() const { return m_volume; }
    void SetVolume(float volume);
    float Pitch() const { return m_pitch; }
    void SetPitch(float pitch);
    bool Loop() const { return m_loop; }
    void SetLoop(bool loop);
    AudioMixerGroup* OutputGroup() const { return m_group; }
    void SetOutputGroup(AudioMixerGroup* group);

    void Play(uint64_t delaySamples = 0);
    // `pan`: -1 hard left … 1 hard right (AudioSystem::StartVoice).
    void PlayOneShot(const AudioClipPtr& clip, float volumeScale = 1.0f, float pan = 0.0f);
    void Stop();
    void Pause();
    void UnPause();
    bool IsPlaying() const;
    // Started one-shots still sounding (on a device) or within their length (silent).
    int OneShotsPlaying() const;
    // How many one-shots this source has started since it was made.
    int OneShotsStarted() const { return m_oneShotsStarted; }
    // The gain this source sends to the output: volume × group chain (× 0 while muted).
    float OutputGain() const;

    // Called by the audio system.
    void Advance(double now);
    void RefreshOutput();
    void OnDestroy() override;

private:
    enum class State { Stopped, Scheduled, Playing, Paused };
    struct OneShot {
        AudioSystem::VoiceId voice = 0;
        double endsAt = 0.0;  // silent bookkeeping
        float volumeScale = 1.0f;
        float pitch = 1.0f;
    };
    AudioSystem& System() const;
    void EnsureRegistered();
    void Begin();
    double Position(double now) const;

    AudioClipPtr m_clip;
    float m_volume = 1.0f;
    float m_pitch = 1.0f;
    bool m_loop = false;
    AudioMixerGroup* m_group = nullptr;
    State m_state = State::Stopped;
    State m_pausedFrom = State::Stopped;
    double m_startAt = 0.0;    // when a scheduled clip begins
    double m_startedAt = 0.0;  // silent clock: when the clip (virtually) began
    double m_pausedAt = 0.0;
    AudioSystem::VoiceId m_voice = 0;
    std::vector<OneShot> m_oneShots;
    AudioSystem* m_registeredWith = nullptr;
    int m_oneShotsStarted = 0;
};

}  // namespace engine
