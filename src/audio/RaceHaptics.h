#pragma once
// RaceHaptics: what the player feels of the race, where the device has a motor and the
// vibration switch is on. A tick on each lane change, a bump when an opponent is shoved off,
// a firm one at the photo finish, a long buzz on a crash, a bright one on a completed level.
// Read off the race like the sound cues, so no race code knows about it.
#include "audio/PlayerMoments.h"
#include "platform/content/Reflection.h"
#include "platform/object/Component.h"

namespace VNAudio {

class RaceHaptics : public engine::Component {
public:
    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;

    void GameplayEvents_RaceStartedEvent();
    void GameplayEvents_PhotoFinishEvent();
    void GameplayEvents_LevelComplete();
    void GameplayEvents_GameOver();

    static void Reflect(engine::Reflector<RaceHaptics>&) {}

private:
    PlayerMoments m_moments;
};

}  // namespace VNAudio
