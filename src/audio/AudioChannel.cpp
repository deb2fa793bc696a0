/*
 * Plays clips through one audio source that Init creates on the channel's own object. Play starts
 * a clip together with a routine that waits out the clip's length and then runs the stored
 * callback. Pausing acts at once or through a fade routine that changes the source's volume frame
 * by frame. Until Init has run there is no source, and the playback calls return without effect.
 */
#include "audio/AudioChannel.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSource.h"
#include "platform/loop/Engine.h"
#include "platform/object/GameObject.h"

namespace VNAudio {

namespace {
constexpr float APPROX = 1e-5f;
float DeltaTime() {
    return engine::Engine::Current().GetTime().DeltaTime();
}
}  // namespace

void AudioChannel::Init(engine::AudioMixerGroup* mixerGroup) {
    m_audioMixerGroup = mixerGroup;
    engine::AudioSource& source = GetGameObject().AddComponent<engine::AudioSource>();
    source.SetOutputGroup(mixerGroup);
    m_audioSource = source;
}

void AudioChannel::SetLooping(bool looping) {
    if (engine::AudioSource* s = m_audioSource.Get()) s->SetLoop(looping);
}

void AudioChannel::Play(const AudioClipReference& clipRef, uint64_t delay, bool force, bool looping, Callback callback,
                        float pitch) {
    engine::AudioSource* source = m_audioSource.Get();
    if (!clipRef.HasClip() || !source) return;
    // Without `force`, a busy channel keeps its clip, and the new callback is dropped with the
    // request.
    if (source->IsPlaying() && !force) return;
    source->SetClip(clipRef.audioClip.clip);
    source->SetPitch(pitch);
    m_callback = std::move(callback);
    source->SetVolume(m_baseVolume * clipRef.volume);
    source->SetLoop(looping);
    // Not cancelled by a later Play: each call yields one run of whatever callback is current.
    StartRoutine(OnClipEnd(clipRef.audioClip.clip->Length()));
    source->Play(delay);
}

engine::Routine AudioChannel::OnClipEnd(float seconds) {
    co_await engine::WaitSeconds{seconds};
    // Tests the callback current at this moment, which a later Play may have replaced.
    if (m_callback) {
        Callback callback = m_callback;  // the callback may play again and replace m_callback
        callback();
    }
}

void AudioChannel::PlayOneShot(const AudioClipReference& clipRef, float volume, float pitch, float pan) {
    engine::AudioSource* source = m_audioSource.Get();
    if (!clipRef.HasClip() || !source) return;
    source->PlayOneShot(clipRef.audioClip.clip, clipRef.volume * volume, pan);
    source->SetPitch(pitch);
}

void AudioChannel::Stop() {
    if (engine::AudioSource* s = m_audioSource.Get()) s->Stop();
}

void AudioChannel::Pause(float time) {
    SetPaused(true, time);
}
void AudioChannel::Unpause(float time) {
    SetPaused(false, time);
}

void AudioChannel::SetPaused(bool paused, float time) {
    m_channelPaused = paused;
    engine::AudioSource* source = m_audioSource.Get();
    if (!source) return;
    // A time of about zero switches at once, which also keeps Fade from dividing by zero.
    if (std::abs(time) < APPROX) {
        if (paused)
            source->Pause();
        else
            source->UnPause();
        return;
    }
    // Ends the earlier fade first, or both would write the volume each frame.
    if (m_pauseFn) StopRoutine(m_pauseFn);
    m_pauseFn = StartRoutine(Fade(paused ? 0.0f : m_baseVolume, time));
}

engine::Routine AudioChannel::Fade(float target, float seconds) {
    engine::AudioSource* source = m_audioSource.Get();
    if (!source) co_return;
    const float start = source->Volume();
    // A silent source is resumed before the volume rises, or the fade in would not be heard.
    if (start <= 0.0f && target > 0.0f) source->UnPause();
    const bool rising = target >= start;
    for (;;) {
        // Fetched again each frame, since the source may be destroyed while the routine waits.
        source = m_audioSource.Get();
        if (!source) co_return;
        float volume = source->Volume();
        // Comparing by direction catches a step that overshoots the target.
        if (std::abs(volume - target) < APPROX || (rising ? volume >= target : volume <= target)) {
            source->SetVolume(target);
            if (target <= 0.0f) source->Pause();
            co_return;
        }
        // Linear steps: from 1 to 0 over 2 seconds, a 0.5 second frame takes off 0.25.
        source->SetVolume(volume + (target - start) * DeltaTime() / seconds);
        co_await engine::NextFrame{};
    }
}

engine::Routine SetVolumeInTime(engine::Ref<engine::AudioSource> source, float volume, float time) {
    if (!source) co_return;
    const float initial = source->Volume();
    float timer = 0.0f;
    // With a time of 0 the loop is skipped, and the final volume is set directly.
    while (timer < time) {
        timer += DeltaTime();
        if (!source) co_return;
        source->SetVolume(initial + (volume - initial) * std::clamp(timer / time, 0.0f, 1.0f));
        co_await engine::NextFrame{};
    }
    if (source) source->SetVolume(volume);
}

}  // namespace VNAudio
