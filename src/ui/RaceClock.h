#pragma once
// RaceClock: runs the gameplay screen's race timer from the race events: it starts with the
// race and stops at the photo finish or a crash, so the label shows how long the run took.
#include "platform/content/Reflection.h"
#include "platform/object/Component.h"
#include "ui/UIUtilities.h"

class RaceClock : public engine::Component {
public:
    void Awake() override;
    void OnDestroy() override;
    void GameplayEvents_RaceStartedEvent();
    void GameplayEvents_RaceEndedEvent();
    static void Reflect(engine::Reflector<RaceClock>& r) { r.Field("m_timer", &RaceClock::m_timer); }

private:
    engine::Ref<VNGameplay::TimerWidget> m_timer;
};
