/*
 * Passes race events on to a timer widget as start and pause calls, subscribing on Awake and
 * unsubscribing on destruction.
 */
#include "ui/RaceClock.h"

#include "core/GameplayEvents.h"

void RaceClock::Awake() {
    // A timer given by the content wins over one on this object; with neither, the handlers do
    // nothing.
    if (!m_timer) m_timer = GetComponent<VNGameplay::TimerWidget>();
    GameplayEvents::RaceStartedEvent.Subscribe(BasicDelegate::Of<&RaceClock::GameplayEvents_RaceStartedEvent>(this));
    GameplayEvents::PhotoFinishEvent.Subscribe(BasicDelegate::Of<&RaceClock::GameplayEvents_RaceEndedEvent>(this));
    GameplayEvents::GameOver.Subscribe(BasicDelegate::Of<&RaceClock::GameplayEvents_RaceEndedEvent>(this));
}

void RaceClock::OnDestroy() {
    // Built from the same method and object as in Awake, so it names the same subscription.
    GameplayEvents::RaceStartedEvent.Unsubscribe(BasicDelegate::Of<&RaceClock::GameplayEvents_RaceStartedEvent>(this));
    GameplayEvents::PhotoFinishEvent.Unsubscribe(BasicDelegate::Of<&RaceClock::GameplayEvents_RaceEndedEvent>(this));
    GameplayEvents::GameOver.Unsubscribe(BasicDelegate::Of<&RaceClock::GameplayEvents_RaceEndedEvent>(this));
}

void RaceClock::GameplayEvents_RaceStartedEvent() {
    if (m_timer) m_timer->StartTimer();
}

void RaceClock::GameplayEvents_RaceEndedEvent() {
    if (m_timer) m_timer->PauseTimer();
}
