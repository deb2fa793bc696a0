/*
 * Plays the race's cues and switches its music in answer to race events, and polls PlayerMoments
 * late in the frame for lane changes and shoves. Timed cues run as routines that wait between
 * entries of a list. Music ducking is plain state instead: DuckMusic lowers the gain and sets a
 * hold, and StepDuck, run from LateUpdate, counts the hold down and then raises the gain. Both
 * write it to the mixer group of the music channel.
 */
#include "audio/RaceSoundCues.h"

#include <algorithm>

#include "audio/AudioChannel.h"
#include "core/GameplayEvents.h"
#include "core/Tessary.h"
#include "platform/audio/AudioMixer.h"
#include "platform/loop/Engine.h"
#include "race/GameManager.h"
#include "racers/Runner.h"

namespace VNAudio {

using VNCore::Varnel;

void RaceSoundCues::Reflect(engine::Reflector<RaceSoundCues>& r) {
    r.Field("m_countdownBeep", &RaceSoundCues::m_countdownBeep)
        .Field("m_countdownBeepTimes", &RaceSoundCues::m_countdownBeepTimes)
        .Field("m_go", &RaceSoundCues::m_go)
        .Field("m_laneChange", &RaceSoundCues::m_laneChange)
        .Field("m_shove", &RaceSoundCues::m_shove)
        .Field("m_crash", &RaceSoundCues::m_crash)
        .Field("m_photoFinish", &RaceSoundCues::m_photoFinish)
        .Field("m_confettiPop", &RaceSoundCues::m_confettiPop)
        .Field("m_confettiPopTimes", &RaceSoundCues::m_confettiPopTimes)
        .Field("m_fanfare", &RaceSoundCues::m_fanfare)
        .Field("m_laneChangeDuckGain", &RaceSoundCues::m_laneChangeDuckGain)
        .Field("m_laneChangeDuckSeconds", &RaceSoundCues::m_laneChangeDuckSeconds)
        .Field("m_shoveDuckGain", &RaceSoundCues::m_shoveDuckGain)
        .Field("m_shoveDuckSeconds", &RaceSoundCues::m_shoveDuckSeconds)
        .Field("m_crashDuckGain", &RaceSoundCues::m_crashDuckGain)
        .Field("m_crashDuckSeconds", &RaceSoundCues::m_crashDuckSeconds)
        .Field("m_duckReleaseSeconds", &RaceSoundCues::m_duckReleaseSeconds)
        .Field("m_laneChangePan", &RaceSoundCues::m_laneChangePan);
}

void RaceSoundCues::Awake() {
    GameplayEvents::RaceCountdownEvent.Subscribe(
        BasicDelegate::Of<&RaceSoundCues::GameplayEvents_RaceCountdownEvent>(this));
    GameplayEvents::RaceStartedEvent.Subscribe(
        BasicDelegate::Of<&RaceSoundCues::GameplayEvents_RaceStartedEvent>(this));
    GameplayEvents::PhotoFinishEvent.Subscribe(
        BasicDelegate::Of<&RaceSoundCues::GameplayEvents_PhotoFinishEvent>(this));
    GameplayEvents::LevelComplete.Subscribe(BasicDelegate::Of<&RaceSoundCues::GameplayEvents_LevelComplete>(this));
    GameplayEvents::GameOver.Subscribe(BasicDelegate::Of<&RaceSoundCues::GameplayEvents_GameOver>(this));
}

// Each Unsubscribe must name the same method and object as its Subscribe in Awake, or the event
// would keep a handler on a destroyed component.
void RaceSoundCues::OnDestroy() {
    GameplayEvents::RaceCountdownEvent.Unsubscribe(
        BasicDelegate::Of<&RaceSoundCues::GameplayEvents_RaceCountdownEvent>(this));
    GameplayEvents::RaceStartedEvent.Unsubscribe(
        BasicDelegate::Of<&RaceSoundCues::GameplayEvents_RaceStartedEvent>(this));
    GameplayEvents::PhotoFinishEvent.Unsubscribe(
        BasicDelegate::Of<&RaceSoundCues::GameplayEvents_PhotoFinishEvent>(this));
    GameplayEvents::LevelComplete.Unsubscribe(BasicDelegate::Of<&RaceSoundCues::GameplayEvents_LevelComplete>(this));
    GameplayEvents::GameOver.Unsubscribe(BasicDelegate::Of<&RaceSoundCues::GameplayEvents_GameOver>(this));
    // The duck's routine ends with this component; the music must not stay down.
    SetMusicDuck(1.0f);
}

void RaceSoundCues::Start() {
    PlayMusic(&AudioSoundList::MusicMenu);
}

void RaceSoundCues::PlayMusic(AudioClipReference AudioSoundList::*entry) {
    VNCore::Tessary::AudioAccess* audio = VNCore::Tessary::Instance().Audio();
    // With no audio or no sound list, the call does nothing and whatever was playing goes on.
    if (const AudioSoundList* list = audio ? audio->SoundList() : nullptr)
        Varnel::PlayMusic(list->*entry, 0, true, true, {}, AudioManager::CHANNEL_MUSIC);
}

void RaceSoundCues::Cue(const AudioClipReference& clip, float pan) {
    // The exact comparison is sound because 0 is the default argument, not a computed value. A
    // panned cue needs the manager itself, whose longer PlayOneShot overload takes the pan.
    if (pan == 0.0f) {
        Varnel::PlayOneShotSFX(clip, 1.0f, AudioManager::CHANNEL_SFX);
        return;
    }
    VNCore::Tessary::AudioAccess* audio = VNCore::Tessary::Instance().Audio();
    if (AudioManager* manager = audio ? audio->Manager() : nullptr)
        manager->PlayOneShot(clip, AudioManager::CHANNEL_SFX, 1.0f, 1.0f, pan);
}

void RaceSoundCues::SetMusicDuck(float gain) {
    VNCore::Tessary::AudioAccess* audio = VNCore::Tessary::Instance().Audio();
    AudioManager* manager = audio ? audio->Manager() : nullptr;
    // GetChannel throws on a missing channel, so the count is checked first: with a single
    // channel, 1 > 1 is false and the duck is skipped.
    const bool hasMusic = manager && manager->ChannelCount() > static_cast<size_t>(AudioManager::CHANNEL_MUSIC);
    AudioChannel* music = hasMusic ? manager->GetChannel(AudioManager::CHANNEL_MUSIC) : nullptr;
    if (engine::AudioMixerGroup* group = music ? music->GetAudioMixerGroup() : nullptr) group->SetDuck(gain);
}

void RaceSoundCues::DuckMusic(float gain, float holdSeconds) {
    // Overlapping ducks merge into the lower gain and the longer hold. A shove at 0.7 for 0.15 s
    // during a crash duck at 0.3 with 0.9 s left changes neither value.
    m_duck = std::min(m_duck, gain);
    // The release speed is worked out from this level, so it must be taken after the minimum
    // above.
    m_duckFloor = m_duck;
    m_duckHoldLeft = std::max(m_duckHoldLeft, holdSeconds);
    SetMusicDuck(m_duck);
}

void RaceSoundCues::StepDuck(float realDelta) {
    // At full gain there is nothing to release, so idle frames leave the mixer alone.
    if (m_duck >= 1.0f) return;
    if (m_duckHoldLeft > 0.0f) {
        // The frame that uses up the hold returns here too; the release begins on the next one.
        m_duckHoldLeft -= realDelta;
        return;
    }
    // Keeps the division below away from zero when the designer sets no release time.
    const float release = std::max(m_duckReleaseSeconds, 1e-3f);
    // A straight climb that takes the release time from the floor to 1. With a floor of 0.3, 0.5 s
    // of release and a 0.1 s frame, a step adds 0.7 * 0.1 / 0.5 = 0.14, so the first gives 0.44
    // and the fifth reaches 1.
    m_duck = std::min(1.0f, m_duck + (1.0f - m_duckFloor) * realDelta / release);
    SetMusicDuck(m_duck);
}

engine::Routine RaceSoundCues::CuesAt(const AudioClipReference& clip, const std::vector<float>& times) {
    float at = 0.0f;
    for (float t : times) {
        // Times count from the start of the routine, in ascending order, so the wait is the gap to
        // the previous one: 0.5, 1.5 and 2.5 wait 0.5, 1 and 1 seconds. Equal times play together,
        // without a wait.
        if (t > at) co_await engine::WaitRealSeconds{t - at};
        at = t;
        Cue(clip);
    }
}

void RaceSoundCues::GameplayEvents_RaceCountdownEvent() {
    // Ends beeps still pending from an earlier countdown, and leftover confetti pops as well,
    // before the new series starts.
    StopAllRoutines();
    StartRoutine(CuesAt(m_countdownBeep, m_countdownBeepTimes));
}

void RaceSoundCues::GameplayEvents_RaceStartedEvent() {
    Cue(m_go);
    PlayMusic(&AudioSoundList::MusicMain);
    m_moments.Reset();
}

void RaceSoundCues::GameplayEvents_PhotoFinishEvent() {
    Cue(m_photoFinish);
    StartRoutine(CuesAt(m_confettiPop, m_confettiPopTimes));
}

void RaceSoundCues::GameplayEvents_LevelComplete() {
    Cue(m_fanfare);
    PlayMusic(&AudioSoundList::MusicMenu);
}

void RaceSoundCues::GameplayEvents_GameOver() {
    Cue(m_crash);
    PlayMusic(&AudioSoundList::MusicMenu);
    // The duck sits on the mixer group, not on the clip, so it lowers the menu music started just
    // above.
    DuckMusic(m_crashDuckGain, m_crashDuckSeconds);
}

void RaceSoundCues::LateUpdate() {
    // Runs before the ducks requested below, so a new one is not shortened by the frame that
    // starts it.
    StepDuck(GetEngine().GetTime().UnscaledDeltaTime());
    const PlayerMoments::Seen seen = m_moments.Look(GameManager::InstanceIfAny());
    if (seen.laneChangeStarted) {
        // With the default pan a change to the right plays at 0.35 and one to the left at -0.35.
        Cue(m_laneChange, seen.towardsRight ? m_laneChangePan : -m_laneChangePan);
        DuckMusic(m_laneChangeDuckGain, m_laneChangeDuckSeconds);
    }
    if (seen.opponentThrown) {
        Cue(m_shove);
        // A lane change and a shove in one frame combine: with the defaults the gain stays at 0.6
        // and the hold grows from 0.1 to 0.15 s.
        DuckMusic(m_shoveDuckGain, m_shoveDuckSeconds);
    }
}

}  // namespace VNAudio
