#include "audio/RaceSoundCues.h"

#include "core/GameplayEvents.h"
#include "core/Tessary.h"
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
        .Field("m_fanfare", &RaceSoundCues::m_fanfare);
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

void RaceSoundCues::OnDestroy() {
    GameplayEvents::RaceCountdownEvent.Unsubscribe(
        BasicDelegate::Of<&RaceSoundCues::GameplayEvents_RaceCountdownEvent>(this));
    GameplayEvents::RaceStartedEvent.Unsubscribe(
        BasicDelegate::Of<&RaceSoundCues::GameplayEvents_RaceStartedEvent>(this));
    GameplayEvents::PhotoFinishEvent.Unsubscribe(
        BasicDelegate::Of<&RaceSoundCues::GameplayEvents_PhotoFinishEvent>(this));
    GameplayEvents::LevelComplete.Unsubscribe(BasicDelegate::Of<&RaceSoundCues::GameplayEvents_LevelComplete>(this));
    GameplayEvents::GameOver.Unsubscribe(BasicDelegate::Of<&RaceSoundCues::GameplayEvents_GameOver>(this));
}

void RaceSoundCues::Start() {
    PlayMusic(&AudioSoundList::MusicMenu);
}

void RaceSoundCues::PlayMusic(AudioClipReference AudioSoundList::*entry) {
    VNCore::Tessary::AudioAccess* audio = VNCore::Tessary::Instance().Audio();
    if (const AudioSoundList* list = audio ? audio->SoundList() : nullptr)
        Varnel::PlayMusic(list->*entry, 0, true, true, {}, AudioManager::CHANNEL_MUSIC);
}

void RaceSoundCues::Cue(const AudioClipReference& clip) {
    Varnel::PlayOneShotSFX(clip, 1.0f, AudioManager::CHANNEL_SFX);
}

engine::Routine RaceSoundCues::CuesAt(const AudioClipReference& clip, const std::vector<float>& times) {
    float at = 0.0f;
    for (float t : times) {
        if (t > at) co_await engine::WaitRealSeconds{t - at};
        at = t;
        Cue(clip);
    }
}

void RaceSoundCues::GameplayEvents_RaceCountdownEvent() {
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
}

void RaceSoundCues::LateUpdate() {
    const PlayerMoments::Seen seen = m_moments.Look(GameManager::InstanceIfAny());
    if (seen.laneChangeStarted) Cue(m_laneChange);
    if (seen.opponentThrown) Cue(m_shove);
}

}  // namespace VNAudio
