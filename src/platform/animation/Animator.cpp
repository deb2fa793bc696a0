#include "platform/animation/Animator.h"

#include "platform/loop/Engine.h"

namespace engine {

void Animator::EnterDefaultStates() {
    if (m_defaultsEntered) return;
    m_defaultsEntered = true;
    m_player.SetController(m_controller.asset);
    m_player.EnterDefaultStates(m_defaultState);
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
    if (m_defaultsEntered) m_player.SetController(m_controller.asset);
}

void Animator::Awake() { EnterDefaultStates(); }

void Animator::Update() {
    EnterDefaultStates();
    m_player.Step(GetGameObject(), GetWorld().GetEngine().GetTime());
}

void Animator::Reflect(Reflector<Animator>& r) {
    r.Field("controller", &Animator::m_controller).Field("defaultState", &Animator::m_defaultState);
}

}  // namespace engine
