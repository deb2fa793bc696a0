// Lane changes and shoves: the body slides sideways under the root, which the follower keeps
// on the centre spline; every request first probes towards the other lane and throws an
// opponent it finds there.
#include "core/GameplayEvents.h"
#include "platform/loop/Engine.h"
#include "platform/object/GameObject.h"
#include "racers/Runner.h"

void Runner::SetTrigger(const char* trigger) {
    if (m_animator) m_animator->SetTrigger(trigger);
}

void Runner::ChangeLanesAndShove() {
    StartLaneChange(true);
}

void Runner::ChangeLanes() {
    StartLaneChange(false);
}

void Runner::StartLaneChange(bool shove) {
    // The probe runs on every request, also on one the slide in progress refuses.
    CheckLaneSide();
    if (m_changeLanes) return;
    if (m_inRightLane) {
        if (shove) ShoveLeft();
        DodgeLeft();
        m_inRightLane = false;
    } else {
        if (shove) ShoveRight();
        DodgeRight();
        m_inRightLane = true;
    }
    m_changeLanes = StartRoutine(ChangeLanesSmooth());
}

void Runner::CheckLaneSide() {
    Runner* beside = RunnerOnShoveRay();
    if (!beside) return;
    beside->ThrowRagdoll();
    if (m_isPlayer) GameplayEvents::SendOpponentShovedEvent();
}

engine::Routine Runner::ChangeLanesSmooth() {
    const float time = LANE_CHANGE_SECONDS;
    float timer = 0.0f;
    engine::GameObject* target = m_inRightLane ? m_rightLane.Get() : m_leftLane.Get();
    if (!m_floppyBoy || !target) {
        m_changeLanes = {};
        co_return;
    }
    const glm::vec3 startPos = m_floppyBoy->GetTransform().LocalPosition();
    const glm::vec3 endPos = target->GetTransform().LocalPosition();
    const engine::Time& clock = GetEngine().GetTime();
    for (;;) {
        if (timer >= time) {
            m_changeLanes = {};
            co_return;
        }
        timer += clock.DeltaTime();
        float blend = std::clamp(m_curve.Evaluate(timer / time), 0.0f, 1.0f);
        if (m_floppyBoy) m_floppyBoy->GetTransform().SetLocalPosition(startPos + (endPos - startPos) * blend);
        co_await engine::NextFrame{};
    }
}
