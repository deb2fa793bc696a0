/*
 * Tracks the play state of one clip and a list of one-shots, and asks the audio system for the
 * voices that sound them. The first Play or PlayOneShot registers the source; from then on the
 * system's Update calls Advance, which begins scheduled clips and retires finished sounds. With a
 * device the voices tell what is still sounding; without one the voice ids are 0 and the system's
 * clock decides. Setters that affect the sound go through RefreshOutput.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioMixer.h"
#include "platform/loop/Engine.h"
#include "platform/object/World.h"

namespace engine {

AudioSource::~AudioSource() {
    // The system's list holds plain pointers, so a source must leave it before its memory goes.
    if (m_registeredWith) m_registeredWith->Unregister(*this);
}

AudioSystem& AudioSource::System() const {
    return GetEngine().GetAudio();
}

void AudioSource::EnsureRegistered() {
    if (m_registeredWith) return;
    m_registeredWith = &System();
    m_registeredWith->Register(*this);
    // Room for the overlapping one-shots of a busy moment, made before any of them plays.
    constexpr size_t ONE_SHOTS = 8;
    m_oneShots.reserve(ONE_SHOTS);
}

void AudioSource::SetClip(AudioClipPtr clip) {
    if (clip == m_clip) return;
    // Changing the clip of a sounding source ends what it played, as a new Play would.
    if (m_state != State::Stopped) {
        if (m_voice) System().StopVoice(m_voice);
        m_voice = 0;
        m_state = State::Stopped;
    }
    m_clip = std::move(clip);
}

void AudioSource::SetVolume(float volume) {
    m_volume = std::clamp(volume, 0.0f, 1.0f);
    RefreshOutput();
}

void AudioSource::SetPitch(float pitch) {
    m_pitch = pitch;
    RefreshOutput();
}

void AudioSource::SetLoop(bool loop) {
    m_loop = loop;
    RefreshOutput();
}

void AudioSource::SetOutputGroup(AudioMixerGroup* group) {
    m_group = group;
    RefreshOutput();
}

float AudioSource::OutputGain() const {
    float gain = m_volume * (m_group ? m_group->EffectiveVolume() : 1.0f);
    if (m_registeredWith && m_registeredWith->IsMuted()) return 0.0f;
    return gain;
}

void AudioSource::RefreshOutput() {
    if (!m_registeredWith) return;
    if (m_voice) m_registeredWith->SetVoice(m_voice, OutputGain(), m_pitch, m_loop);
    float base = OutputGain();
    // One-shots keep their own scale and pitch and do not loop: a base of 0.5 and a scale of 0.8
    // give a gain of 0.4.
    for (const OneShot& s : m_oneShots)
        if (s.voice) m_registeredWith->SetVoice(s.voice, base * s.volumeScale, s.pitch, false);
}

void AudioSource::Play(uint64_t delaySamples) {
    EnsureRegistered();
    if (m_voice) System().StopVoice(m_voice);
    m_voice = 0;
    if (!m_clip) {
        m_state = State::Stopped;
        return;
    }
    double now = System().Now();
    // 22050 samples make 0.5 s. The clip begins in the first Advance at or after this time, so the
    // start falls on an update.
    m_startAt = now + static_cast<double>(delaySamples) / DELAY_SAMPLE_RATE;
    if (delaySamples == 0) {
        Begin();
    } else {
        m_state = State::Scheduled;
    }
}

void AudioSource::Begin() {
    m_state = State::Playing;
    m_startedAt = System().Now();
    // A device may give no voice (0); IsPlaying is then false and the next Advance sets the state
    // to Stopped.
    m_voice = m_clip ? System().StartVoice(*m_clip, OutputGain(), m_pitch, m_loop, false) : 0;
}

void AudioSource::PlayOneShot(const AudioClipPtr& clip, float volumeScale, float pan) {
    if (!clip) return;
    EnsureRegistered();
    OneShot shot;
    shot.volumeScale = std::max(0.0f, volumeScale);
    shot.pitch = m_pitch;
    // The floor keeps the division finite at pitch 0, and a negative pitch counts by its size. A 2
    // s clip at pitch 2 ends after 1 s.
    double speed = std::max(0.01, static_cast<double>(std::abs(m_pitch)));
    shot.endsAt = System().Now() + clip->Length() / speed;
    shot.voice = System().StartVoice(*clip, OutputGain() * shot.volumeScale, m_pitch, false, true, pan);
    m_oneShots.push_back(shot);
    ++m_oneShotsStarted;
}

void AudioSource::Stop() {
    if (m_registeredWith) {
        if (m_voice) m_registeredWith->StopVoice(m_voice);
        for (const OneShot& s : m_oneShots)
            if (s.voice) m_registeredWith->StopVoice(s.voice);
    }
    m_voice = 0;
    m_oneShots.clear();
    m_state = State::Stopped;
}

void AudioSource::Pause() {
    // A second Pause is ignored, so m_pausedFrom can't become Paused and UnPause has a state to
    // return to.
    if (m_state != State::Playing && m_state != State::Scheduled) return;
    m_pausedFrom = m_state;
    m_pausedAt = System().Now();
    m_state = State::Paused;
    if (m_voice) System().PauseVoice(m_voice, true);
}

void AudioSource::UnPause() {
    if (m_state != State::Paused) return;
    double paused = System().Now() - m_pausedAt;
    m_state = m_pausedFrom;
    // Both times move on by the length of the pause. A clip due at 10 s, paused from 8 to 11,
    // starts at 13.
    m_startAt += paused;
    m_startedAt += paused;
    if (m_voice) System().PauseVoice(m_voice, false);
}

double AudioSource::Position(double now) const {
    return (now - m_startedAt) * std::max(0.01, static_cast<double>(std::abs(m_pitch)));
}

bool AudioSource::IsPlaying() const {
    switch (m_state) {
        case State::Scheduled:
            return true;
        case State::Playing:
            if (!m_clip) return false;
            if (m_registeredWith && m_registeredWith->HasDevice()) return m_registeredWith->VoicePlaying(m_voice);
            return m_loop || Position(System().Now()) < m_clip->Length();
        default:
            return false;
    }
}

int AudioSource::OneShotsPlaying() const {
    if (!m_registeredWith) return 0;
    double now = m_registeredWith->Now();
    int n = 0;
    for (const OneShot& s : m_oneShots)
        n += m_registeredWith->HasDevice() ? m_registeredWith->VoiceAlive(s.voice) : (now < s.endsAt);
    return n;
}

void AudioSource::Advance(double now) {
    // This comes first so that a clip begun here is checked at once by the next step. A paused
    // source matches neither test and keeps its voice.
    if (m_state == State::Scheduled && now >= m_startAt) Begin();
    if (m_state == State::Playing && !IsPlaying()) {
        // Stopping a voice that has run out frees its slot; StartVoice does not take back a clip's
        // slot by itself.
        if (m_voice) m_registeredWith->StopVoice(m_voice);
        m_voice = 0;
        m_state = State::Stopped;
    }
    bool device = m_registeredWith->HasDevice();
    // Ended one-shots are dropped without StopVoice, since StartVoice reuses their slots.
    std::erase_if(m_oneShots,
                  [&](const OneShot& s) { return device ? !m_registeredWith->VoiceAlive(s.voice) : now >= s.endsAt; });
}

void AudioSource::OnDestroy() {
    // Stop must run while m_registeredWith is still set, or the voices would sound on. Clearing it
    // afterwards keeps the destructor from unregistering again.
    Stop();
    if (m_registeredWith) m_registeredWith->Unregister(*this);
    m_registeredWith = nullptr;
}

}  // namespace engine
