/*
 * Turns race events and the player's moments into vibration. Photo finish, level completion and
 * game over trigger directly from their events, while lane changes and shoves are polled late in
 * the frame through PlayerMoments, which the race start resets.
 */
#include "audio/RaceHaptics.h"

#include "audio/SimpleHaptics.h"
#include "core/GameplayEvents.h"
#include "race/GameManager.h"

namespace VNAudio {

using Haptics = VNGameplay::SimpleHaptics;

void RaceHaptics::Awake() {
    GameplayEvents::RaceStartedEvent.Subscribe(BasicDelegate::Of<&RaceHaptics::GameplayEvents_RaceStartedEvent>(this));
    GameplayEvents::PhotoFinishEvent.Subscribe(BasicDelegate::Of<&RaceHaptics::GameplayEvents_PhotoFinishEvent>(this));
    GameplayEvents::LevelComplete.Subscribe(BasicDelegate::Of<&RaceHaptics::GameplayEvents_LevelComplete>(this));
    GameplayEvents::GameOver.Subscribe(BasicDelegate::Of<&RaceHaptics::GameplayEvents_GameOver>(this));
}

// Mirrors Awake pair by pair, with the same method and object. A subscription left behind would
// let an event call into a destroyed component.
void RaceHaptics::OnDestroy() {
    GameplayEvents::RaceStartedEvent.Unsubscribe(
        BasicDelegate::Of<&RaceHaptics::GameplayEvents_RaceStartedEvent>(this));
    GameplayEvents::PhotoFinishEvent.Unsubscribe(
        BasicDelegate::Of<&RaceHaptics::GameplayEvents_PhotoFinishEvent>(this));
    GameplayEvents::LevelComplete.Unsubscribe(BasicDelegate::Of<&RaceHaptics::GameplayEvents_LevelComplete>(this));
    GameplayEvents::GameOver.Unsubscribe(BasicDelegate::Of<&RaceHaptics::GameplayEvents_GameOver>(this));
}

void RaceHaptics::GameplayEvents_RaceStartedEvent() {
    // The next race counts thrown opponents from zero again.
    m_moments.Reset();
}

void RaceHaptics::GameplayEvents_PhotoFinishEvent() {
    Haptics::Trigger(Haptics::Type::HEAVU);
}

void RaceHaptics::GameplayEvents_LevelComplete() {
    Haptics::Trigger(Haptics::Type::SUCCESS);
}

void RaceHaptics::GameplayEvents_GameOver() {
    Haptics::Trigger(Haptics::Type::FAIL);
}

void RaceHaptics::LateUpdate() {
    // Look compares and then stores, so call it once a frame: a second call would find nothing
    // new. Without a game it returns an empty result, and nothing triggers.
    const PlayerMoments::Seen seen = m_moments.Look(GameManager::InstanceIfAny());
    if (seen.laneChangeStarted) Haptics::Trigger(Haptics::Type::SELECTION);
    if (seen.opponentThrown) Haptics::Trigger(Haptics::Type::MEDIUM);
}

}  // namespace VNAudio
