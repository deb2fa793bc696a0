#include "platform/animation/Animator.h"

#include "platform/loop/Engine.h"

namespace engine {

void Animator::EnterDefaultStates() {
    if (m_defaultsEntered) return;
    m_defaultsEntered = true;
    m_player.SetController(m_controller.asset);
    AddControllerParameters();
    m_player.EnterDefaultStates(m_defaultState);
}

// Every parameter the controller's transitions read gets its entry now, unset, so setting one
// during a race finds it in place instead of growing the tables in the middle of a frame. An
// entry already given a value (before the controller was set) keeps it.
void Animator::AddControllerParameters() {
    const AnimatorController* controller = m_controller.asset.get();
    if (!controller) return;
    for (const AnimatorLayer& layer : controller->layers)
        for (const AnimatorTransition& t : layer.transitions) {
            if (!t.trigger.empty() && !m_player.IsTriggerSet(t.trigger)) m_player.ResetTrigger(t.trigger);
            if (!t.boolean.empty() && !m_player.GetBool(t.boolean)) m_player.SetBool(t.boolean, false);
        }
}

void Animator::Play(const std::string& state, int layer, float normalizedTime) {
    EnterDefaultStates();
    m_player.Play(state, layer, normalizedTime);
}

const std::string& Animator::CurrentState(int layer) const {
    static const std::string none;
    if (!m_defaultsEntered) {
        // What the first frame will enter.
        if (layer == 0 && !m_defaultState.empty()) return m_defaultState;
        const AnimatorController* c = m_controller.asset.get();
        return c && layer >= 0 && static_cast<size_t>(layer) < c->layers.size()
                   ? c->layers[static_cast<size_t>(layer)].defaultState
                   : none;
    }
    const AnimationPlayer::LayerState* l = m_player.Layer(layer);
    return l ? l->state : none;
}

float Animator::StateTime(int layer) const {
    const AnimationPlayer::LayerState* l = m_player.Layer(layer);
    return l ? static_cast<float>(l->time) : 0.0f;
}

float Animator::StartNormalizedTime(int layer) const {
    const AnimationPlayer::LayerState* l = m_player.Layer(layer);
    return l ? l->normalizedStart : 0.0f;
}

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    m_controller.asset = std::move(controller);
    m_controller.path.clear();
    if (!m_defaultsEntered) return;
    m_player.SetController(m_controller.asset);
    AddControllerParameters();
}

void Animator::Awake() {
    EnterDefaultStates();
}

void Animator::Update() {
    EnterDefaultStates();
    m_player.Step(GetGameObject(), GetEngine().GetTime());
}

void Animator::Reflect(Reflector<Animator>& r) {
    r.Field("controller", &Animator::m_controller).Field("defaultState", &Animator::m_defaultState);
}

}  // namespace engine
