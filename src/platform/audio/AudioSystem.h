#pragma once
// AudioSystem: the engine's sound output, one per engine.
//
// With a device (EngineOptions::audio) it plays through OpenAL, to the system's output or to a
// loopback device that a test renders step by step; without one (a server, CI, `sim`, every
// test that does not ask) it keeps the same state silently: sources still start,
// count as playing for their clip's length (by the engine's unscaled clock) and end, so game
// code behaves the same either way. A device that cannot be opened leaves the system silent
// with one warning; the game goes on.
//
// Voices are the pool of device sources that sound plays on: a source's main clip takes one,
// and every one-shot takes one more. When the pool is full the oldest one-shot gives its voice
// up. Only this folder's .cpp files see OpenAL.
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioOutput.h"
#include "platform/object/Ref.h"

namespace engine {

class AudioSource;
class Time;
class World;

class AudioSystem {
public:
    using VoiceId = uint32_t;  // 0: no voice

    AudioSystem(AudioOutput output, const Time& time);
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    bool HasDevice() const;

    // The loopback device's format: stereo, interleaved left then right, 32-bit float (full
    // scale ±1, never dithered), at this rate.
    static constexpr int LOOPBACK_RATE = 44100;
    static constexpr int LOOPBACK_CHANNELS = 2;
    // Mixes the next `frames` sample frames of a loopback device into `out` (frames ×
    // LOOPBACK_CHANNELS floats; false, and nothing written, on any other output). Changes made
    // before the call are heard from its first sample on.
    bool RenderLoopback(float* out, int frames);
    // The live mixer of a mixer asset; the same one for every call with the same asset.
    AudioMixer& MixerFor(const std::shared_ptr<const AudioMixerData>& data);

    // The gain of the whole output (the listener's), set by the mixer asset (the last one made
    // wins; a game has one).
    void SetOutputGain(float gain);
    float OutputGain() const { return m_outputGain; }
    // Silences (or restores) everything at once, whatever the mixer says: for focus loss.
    void SetMuted(bool muted);
    bool IsMuted() const { return m_muted; }

    // Plays a clip once at full volume from a temporary object at `position`, outside every
    // mixer group, and destroys the object when the clip has ended.
    void PlayClipAtPoint(World& world, const AudioClipPtr& clip, glm::vec3 position, float volume = 1.0f);
    // Temporary objects of PlayClipAtPoint still sounding.
    size_t TemporaryObjects() const { return m_temporaries.size(); }

    // Once per frame: starts delayed sources whose time has come, ends finished ones, advances
    // mixer transitions and removes finished temporary objects.
    void Update(World& world, float realDelta);
    // Recomputes every source's output gain (after a mixer change).
    void ApplyGains();

    double Now() const;

    // ---- for AudioSource --------------------------------------------------------------------
    // `pan` places a mono clip from hard left (-1) through the middle (0) to hard right (1),
    // at an equal loudness; a stereo clip plays as it was recorded.
    VoiceId StartVoice(const AudioClip& clip, float gain, float pitch, bool loop, bool oneShot, float pan = 0.0f);
    void SetVoice(VoiceId voice, float gain, float pitch, bool loop);
    void PauseVoice(VoiceId voice, bool paused);
    void StopVoice(VoiceId voice);
    // Playing or paused on the device; false for 0 or a voice that was taken back.
    bool VoiceAlive(VoiceId voice) const;
    bool VoicePlaying(VoiceId voice) const;
    void Register(AudioSource& source);
    void Unregister(AudioSource& source);

private:
    struct Device;
    const Time& m_time;
    std::unique_ptr<Device> m_device;
    std::vector<AudioSource*> m_sources;
    std::map<const AudioMixerData*, std::pair<std::shared_ptr<const AudioMixerData>, std::unique_ptr<AudioMixer>>>
        m_mixers;
    std::vector<Ref<AudioSource>> m_temporaries;
    bool m_muted = false;
    float m_outputGain = 1.0f;
};

}  // namespace engine
