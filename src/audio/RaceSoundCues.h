#pragma once
// RaceSoundCues: the race's sounds and music as designer data, bound to the race events.
//
// Menu music plays from the start and after every race; race music from the start signal.
// Countdown beeps follow the countdown event at the designer's times (real seconds, as the
// countdown animation runs), "go" comes with the start. Lane changes and shoves are read off
// the player's runner late in the frame, so no race code knows about sound. Every cue goes
// through the facade on the effects channel, so the switches and snapshots apply to all.
// A lane change is heard on the side it goes to; the music ducks under a shove and a crash,
// so the moments that matter stand out of the mix.
#include <vector>

#include "audio/AudioManager.h"
#include "audio/PlayerMoments.h"
#include "platform/loop/Routine.h"
#include "platform/object/Component.h"

namespace VNAudio {

class RaceSoundCues : public engine::Component {
public:
    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

    void GameplayEvents_RaceCountdownEvent();
    void GameplayEvents_RaceStartedEvent();
    void GameplayEvents_PhotoFinishEvent();
    void GameplayEvents_LevelComplete();
    void GameplayEvents_GameOver();

    static void Reflect(engine::Reflector<RaceSoundCues>& r);

private:
    // Loops a sound-list entry on the music channel, replacing what played there.
    void PlayMusic(AudioClipReference AudioSoundList::*entry);
    void Cue(const AudioClipReference& clip, float pan = 0.0f);
    // Lowers the music group to `gain` at once (or keeps it lower, if it already is), holds it
    // `holdSeconds`, then lets it back up; stepped late in every frame in real seconds, with no
    // routine, so a shove in a steady race allocates nothing.
    void DuckMusic(float gain, float holdSeconds);
    void StepDuck(float realDelta);
    static void SetMusicDuck(float gain);
    // The cue and its times are this component's own fields, which outlive its routines: held
    // by reference, a routine started mid-race copies no strings.
    engine::Routine CuesAt(const AudioClipReference& clip, const std::vector<float>& times);

    AudioClipReference m_countdownBeep;
    std::vector<float> m_countdownBeepTimes;
    AudioClipReference m_go;
    AudioClipReference m_laneChange;
    AudioClipReference m_shove;
    AudioClipReference m_crash;
    AudioClipReference m_photoFinish;
    AudioClipReference m_confettiPop;
    std::vector<float> m_confettiPopTimes;
    AudioClipReference m_fanfare;
    // How far the music ducks (a gain), how long it stays down under a shove and a crash, and
    // how long it takes to come back (real seconds: the photo finish runs in slow motion).
    // A lane change and a shove come often and briefly, so their ducks are shallow; a crash
    // ends the race.
    float m_laneChangeDuckGain = 0.6f;
    float m_laneChangeDuckSeconds = 0.1f;
    float m_shoveDuckGain = 0.7f;
    float m_shoveDuckSeconds = 0.15f;
    float m_crashDuckGain = 0.3f;
    float m_crashDuckSeconds = 1.2f;
    float m_duckReleaseSeconds = 0.5f;
    // Where a lane change is heard: this far towards the lane's side (1 = hard left or right).
    float m_laneChangePan = 0.35f;
    float m_duck = 1.0f;          // the music group's duck gain now
    float m_duckFloor = 1.0f;     // where the running duck went down to
    float m_duckHoldLeft = 0.0f;  // real seconds before it lets the music back up

    PlayerMoments m_moments;
};

}  // namespace VNAudio
