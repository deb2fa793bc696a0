/*
 * Plays clips through OpenAL on a fixed pool of voices, and keeps the registered sources and the
 * live mixers in step. Callers hold a voice by an id that goes stale when its slot is stopped or
 * reused, and calls with a stale id or 0 do nothing. If no device opens, m_device stays null and
 * StartVoice returns 0, which leaves the sources to follow the clock. Each Update moves the
 * mixers, then advances the sources, then destroys temporary objects whose clip has ended.
 */
#include "platform/audio/AudioSystem.h"

#include <AL/al.h>
#include <AL/alc.h>
#if __has_include(<AL/alext.h>)
#include <AL/alext.h>
#endif

#include <fcntl.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/audio/AudioSource.h"
#include "platform/loop/Time.h"
#include "platform/object/GameObject.h"
#include "platform/object/World.h"

namespace engine {

namespace {

// The sound libraries report a missing device in lines of their own on stderr (nine of them
// for ALSA without a card) before the game's one warning says the same; they are kept off
// stderr while the device is opened.
#ifndef __EMSCRIPTEN__
class QuietStderr {
public:
    // Works on the file descriptor, because the libraries write there without going through this
    // code. The flush first sends out text already buffered, which would otherwise be lost. The
    // redirection holds for the whole process, so other threads' stderr output is dropped
    // meanwhile too.
    QuietStderr() {
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        // If either descriptor could not be had, stderr stays as it is.
        if (m_saved >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
        if (null >= 0) ::close(null);
    }
    ~QuietStderr() {
        // Whatever was buffered during the redirection goes to /dev/null before the real stderr
        // comes back.
        std::fflush(stderr);
        if (m_saved >= 0) {
            ::dup2(m_saved, STDERR_FILENO);
            ::close(m_saved);
        }
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int m_saved = -1;
};
#else
// The browser's audio writes nothing to a terminal.
struct QuietStderr {
    QuietStderr() {}  // user-provided, so a guard that does nothing is not an unused variable
};
#endif

// Enough for music, a few channels and a burst of overlapping cues; OpenAL Soft offers 256.
constexpr size_t VOICES = 48;
// OpenAL takes only a pitch above zero. AudioSource uses the same floor of 0.01 when it works out
// times by the clock.
constexpr float MIN_PITCH = 0.01f;
constexpr float MAX_PITCH = 8.0f;
constexpr ALCint MIX_REFRESH_HZ = 120;
}  // namespace

// Owns the OpenAL device, its context, the voice slots and one buffer per clip. The destructor
// also cleans up after an opening that failed halfway, since it checks each handle.
struct AudioSystem::Device {
    struct Voice {
        ALuint source = 0;
        // Raised at each start in this slot and carried in the id, which is how an older id is
        // told apart.
        uint32_t generation = 1;
        bool inUse = false;
        bool oneShot = false;
        // Taken from the device's running count; the smallest value marks the oldest sound.
        uint64_t startedOrder = 0;
    };
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
#ifdef ALC_SOFT_loopback
    LPALCRENDERSAMPLESSOFT render = nullptr;  // set on a loopback device only
#endif
    std::vector<Voice> voices;
    // Keyed by the clip's address, which relies on clips staying in memory as long as the device.
    // A value of 0 marks a clip that the device refused.
    std::map<const AudioClip*, ALuint> buffers;
    uint64_t order = 0;

    ~Device() {
        // Sources go before buffers, because OpenAL won't delete a buffer that a source still
        // holds. The context is released before it is destroyed, and the device closes last.
        for (Voice& v : voices)
            if (v.source) {
                alSourceStop(v.source);
                alDeleteSources(1, &v.source);
            }
        for (auto& [clip, buffer] : buffers) alDeleteBuffers(1, &buffer);
        alcMakeContextCurrent(nullptr);
        if (context) alcDestroyContext(context);
        if (device) alcCloseDevice(device);
    }

    bool OpenDefault() {
        {
            // The inner block ends the redirection before the warning below is logged.
            QuietStderr quiet;
            device = alcOpenDevice(nullptr);
        }
        if (!device) {
            spdlog::warn("audio: no sound device could be opened; the game runs on in silence");
            return false;
        }
        // Mixing updates 120 times a second, so a change made in a frame (a click, the silence
        // on focus loss) reaches the output within that frame's time rather than a 20-ms period
        // later.
        const ALCint attributes[] = {ALC_REFRESH, MIX_REFRESH_HZ, 0};
        context = alcCreateContext(device, attributes);
        // The browser's OpenAL refuses any refresh hint; its own mixing period serves there.
        if (!context) context = alcCreateContext(device, nullptr);
        return MakeCurrent();
    }

    bool OpenLoopback() {
#ifdef ALC_SOFT_loopback
        // The extension is asked for without a device, since its open function is what makes the
        // device. Both functions must be found before it is used.
        if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
            auto open =
                reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
            render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
            device = open && render ? open(nullptr) : nullptr;
        }
        if (device) {
            const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                         ALC_STEREO_SOFT,
                                         ALC_FORMAT_TYPE_SOFT,
                                         ALC_FLOAT_SOFT,
                                         ALC_FREQUENCY,
                                         LOOPBACK_RATE,
                                         0};
            context = alcCreateContext(device, attributes);
            if (MakeCurrent()) return true;
        }
        render = nullptr;
#endif
        spdlog::warn("audio: this OpenAL has no loopback device; the game runs on in silence");
        return false;
    }

    bool MakeCurrent() {
        if (context && alcMakeContextCurrent(context)) return true;
        spdlog::warn("audio: the sound device gave no context; the game runs on in silence");
        return false;
    }

    // The low 8 bits hold the slot plus one, so an id is never 0 and up to 255 slots fit; the
    // generation sits above them. Slot 2 on its first start has generation 2, which gives 2 * 256
    // + 3 = 515.
    static VoiceId Id(size_t index, uint32_t generation) {
        return static_cast<VoiceId>((generation << 8) | (index + 1));
    }
    Voice* Find(VoiceId id) {
        if (id == 0) return nullptr;
        // Low bits of 0 wrap round to a huge index, which the size check turns away.
        size_t index = (id & 0xFF) - 1;
        if (index >= voices.size()) return nullptr;
        Voice& v = voices[index];
        return (v.inUse && Id(index, v.generation) == id) ? &v : nullptr;
    }

    ALuint BufferFor(const AudioClip& clip) {
        auto it = buffers.find(&clip);
        if (it != buffers.end()) return it->second;
        ALuint buffer = 0;
        // Clears any earlier error, so the check below speaks for these calls only.
        alGetError();
        alGenBuffers(1, &buffer);
        // For a clip not yet decoded, Samples() decodes here, so its first play on a device bears
        // that cost.
        alBufferData(buffer, clip.Channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, clip.Samples().data(),
                     static_cast<ALsizei>(clip.Samples().size() * sizeof(int16_t)), clip.SampleRate());
        if (alGetError() != AL_NO_ERROR) {
            spdlog::warn("audio: the device refused the sound '{}': it stays silent", clip.Name());
            alDeleteBuffers(1, &buffer);
            buffer = 0;
        }
        // A refusal is stored as well, so it is warned about once and not tried again.
        buffers[&clip] = buffer;
        return buffer;
    }

    bool Alive(Voice& v) {
        ALint state = AL_STOPPED;
        alGetSourcei(v.source, AL_SOURCE_STATE, &state);
        // A paused voice counts as alive; VoicePlaying is the stricter test.
        return state == AL_PLAYING || state == AL_PAUSED;
    }
};

AudioSystem::AudioSystem(AudioOutput output, const Time& time) : m_time(time) {
    if (output == AudioOutput::Silent) return;
    auto device = std::make_unique<Device>();
    if (!(output == AudioOutput::Loopback ? device->OpenLoopback() : device->OpenDefault())) return;
    // Every sound is heard as if at the listener: the game's sources are not placed in space.
    alListener3f(AL_POSITION, 0.0f, 0.0f, 0.0f);
    alListenerf(AL_GAIN, 1.0f);
    device->voices.resize(VOICES);
    // Set only once the device is ready, so a non-null m_device means a current context and a full
    // set of slots.
    m_device = std::move(device);
}

bool AudioSystem::RenderLoopback(float* out, int frames) {
#ifdef ALC_SOFT_loopback
    if (!m_device || !m_device->render || frames <= 0) return false;
    // Writes interleaved stereo floats at LOOPBACK_RATE, so `out` needs room for two per frame:
    // 480 frames take 960 floats.
    m_device->render(m_device->device, out, frames);
    return true;
#else
    (void)out, (void)frames;
    return false;
#endif
}

AudioSystem::~AudioSystem() {
    // The sources give up their voices while the device still exists.
    for (AudioSource* s : m_sources) s->Stop();
}

bool AudioSystem::HasDevice() const {
    return m_device != nullptr;
}

double AudioSystem::Now() const {
    return m_time.UnscaledTime();
}

AudioMixer& AudioSystem::MixerFor(const std::shared_ptr<const AudioMixerData>& data) {
    auto& entry = m_mixers[data.get()];
    // Building a mixer also sets the system's output gain, so the mixer built last decides it.
    if (!entry.second) entry = {data, std::make_unique<AudioMixer>(*this, *data)};
    return *entry.second;
}

void AudioSystem::SetMuted(bool muted) {
    m_muted = muted;
    // The listener's gain silences all voices together, and unmuting brings back the stored output
    // gain.
    if (m_device) alListenerf(AL_GAIN, muted ? 0.0f : m_outputGain);
    ApplyGains();
}

void AudioSystem::SetOutputGain(float gain) {
    m_outputGain = std::max(0.0f, gain);
    // While muted the gain is only stored; SetMuted(false) applies it.
    if (m_device && !m_muted) alListenerf(AL_GAIN, m_outputGain);
}

void AudioSystem::ApplyGains() {
    for (AudioSource* s : m_sources) s->RefreshOutput();
}

void AudioSystem::Register(AudioSource& source) {
    // A source listed twice would be advanced twice in each update.
    if (std::find(m_sources.begin(), m_sources.end(), &source) == m_sources.end()) m_sources.push_back(&source);
}

void AudioSystem::Unregister(AudioSource& source) {
    std::erase(m_sources, &source);
}

void AudioSystem::PlayClipAtPoint(World& world, const AudioClipPtr& clip, glm::vec3 position, float volume) {
    if (!clip) return;
    GameObject& object = world.CreateGameObject("One shot audio");
    object.GetTransform().SetPosition(position);
    AudioSource& source = object.AddComponent<AudioSource>();
    source.SetClip(clip);
    source.SetVolume(volume);
    source.Play();
    // Update watches this reference and destroys the object when the clip is over.
    m_temporaries.emplace_back(source);
}

void AudioSystem::Update(World& world, float realDelta) {
    // Mixers move first, so a clip that begins in Advance starts with this update's gains.
    for (auto& [data, mixer] : m_mixers) mixer.second->Update(realDelta);
    double now = Now();
    // Advancing never registers or unregisters a source, so the list holds still; no copy, so
    // a steady frame allocates nothing here.
    for (AudioSource* s : m_sources) s->Advance(now);
    std::erase_if(m_temporaries, [&](const Ref<AudioSource>& t) {
        AudioSource* s = t.Get();
        // The object was destroyed elsewhere, so only the entry has to go.
        if (!s) return true;
        if (s->IsPlaying()) return false;
        world.Destroy(s->GetGameObject());
        return true;
    });
}

AudioSystem::VoiceId AudioSystem::StartVoice(const AudioClip& clip, float gain, float pitch, bool loop, bool oneShot,
                                             float pan) {
    // A result of 0 means no sound: no device, a refused clip, or a pool filled with clips. The
    // other voice calls accept it and do nothing.
    if (!m_device) return 0;
    Device& d = *m_device;
    ALuint buffer = d.BufferFor(clip);
    if (!buffer) return 0;
    size_t chosen = d.voices.size();
    for (size_t i = 0; i < d.voices.size() && chosen == d.voices.size(); ++i) {
        Device::Voice& v = d.voices[i];
        // Takes the first slot that is free or whose one-shot has ended. A finished clip keeps its
        // slot until its source calls StopVoice.
        if (!v.inUse || (v.source && !d.Alive(v) && v.oneShot)) chosen = i;
    }
    if (chosen == d.voices.size()) {
        // Full: the oldest one-shot makes room; a clip is never cut for another.
        uint64_t oldest = UINT64_MAX;
        for (size_t i = 0; i < d.voices.size(); ++i)
            if (d.voices[i].oneShot && d.voices[i].startedOrder < oldest) {
                oldest = d.voices[i].startedOrder;
                chosen = i;
            }
        if (chosen == d.voices.size()) return 0;
    }
    Device::Voice& v = d.voices[chosen];
    if (!v.source) {
        // The OpenAL source is made on the slot's first use and kept for later sounds.
        alGenSources(1, &v.source);
        alSourcei(v.source, AL_SOURCE_RELATIVE, AL_TRUE);
    }
    // OpenAL refuses a new buffer on a source that is playing or paused.
    alSourceStop(v.source);
    // On the unit circle round the listener, ahead, so the distance (and with it the gain)
    // stays the same wherever the sound is panned; a source at the listener has no direction.
    const float side = std::clamp(pan, -1.0f, 1.0f);
    // A pan of 0.6 gives (0.6, 0, -0.8), whose length is 1.
    alSource3f(v.source, AL_POSITION, side, 0.0f, -std::sqrt(1.0f - side * side));
    alSourcei(v.source, AL_BUFFER, static_cast<ALint>(buffer));
    // The id of the slot's former sound goes stale here, so its owner can't stop or change the new
    // one.
    ++v.generation;
    v.inUse = true;
    v.oneShot = oneShot;
    v.startedOrder = ++d.order;
    VoiceId id = Device::Id(chosen, v.generation & 0xFFFFFF);
    // The stored generation is cut to the same 24 bits as the id, or Find would no longer match
    // them after a wrap.
    v.generation &= 0xFFFFFF;
    // Gain and pitch are set before playing, so the first samples mixed already have them.
    SetVoice(id, gain, pitch, loop);
    alSourcePlay(v.source);
    return id;
}

void AudioSystem::SetVoice(VoiceId voice, float gain, float pitch, bool loop) {
    if (!m_device) return;
    Device::Voice* v = m_device->Find(voice);
    if (!v) return;
    alSourcef(v->source, AL_GAIN, std::max(0.0f, gain));
    // Direction is dropped, as a pitch below zero is not allowed: -2 plays like 2, and 0 becomes
    // 0.01.
    alSourcef(v->source, AL_PITCH, std::clamp(std::abs(pitch), MIN_PITCH, MAX_PITCH));
    alSourcei(v->source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

// Playing a paused source resumes it, but playing one that already sounds starts it over, so
// resume only after a pause, as AudioSource::UnPause does.
void AudioSystem::PauseVoice(VoiceId voice, bool paused) {
    if (!m_device) return;
    Device::Voice* v = m_device->Find(voice);
    if (!v) return;
    if (paused)
        alSourcePause(v->source);
    else
        alSourcePlay(v->source);
}

void AudioSystem::StopVoice(VoiceId voice) {
    if (!m_device) return;
    Device::Voice* v = m_device->Find(voice);
    if (!v) return;
    alSourceStop(v->source);
    // Find skips slots not in use, so the id is dead from here on. The OpenAL source stays with
    // the slot.
    v->inUse = false;
}

bool AudioSystem::VoiceAlive(VoiceId voice) const {
    if (!m_device) return false;
    Device::Voice* v = m_device->Find(voice);
    return v && m_device->Alive(*v);
}

bool AudioSystem::VoicePlaying(VoiceId voice) const {
    if (!m_device) return false;
    Device::Voice* v = m_device->Find(voice);
    if (!v) return false;
    ALint state = AL_STOPPED;
    alGetSourcei(v->source, AL_SOURCE_STATE, &state);
    // Unlike in VoiceAlive, a paused voice gives false.
    return state == AL_PLAYING;
}

}  // namespace engine
