#include "platform/animation/Animator.h"

#include "platform/loop/Engine.h"

namespace engine {

Animator::LayerState& Animator::Layer(int layer) {
    if (layer < 0) layer = 0;
    if (static_cast<size_t>(layer) >= m_layers.size()) m_layers.resize(static_cast<size_t>(layer) + 1);
    return m_layers[static_cast<size_t>(layer)];
}

void Animator::Play(const std::string& state, int layer, float normalizedTime) {
    LayerState& l = Layer(layer);
    l.state = state;
    l.time = 0.0f;
    l.normalizedStart = normalizedTime;
}

const std::string& Animator::CurrentState(int layer) const {
    static const std::string none;
    if (layer < 0 || static_cast<size_t>(layer) >= m_layers.size()) return layer == 0 ? m_defaultState : none;
    return m_layers[static_cast<size_t>(layer)].state;
}

float Animator::StateTime(int layer) const {
    return layer >= 0 && static_cast<size_t>(layer) < m_layers.size() ? m_layers[static_cast<size_t>(layer)].time : 0.0f;
}

float Animator::StartNormalizedTime(int layer) const {
    return layer >= 0 && static_cast<size_t>(layer) < m_layers.size()
               ? m_layers[static_cast<size_t>(layer)].normalizedStart
               : 0.0f;
}

bool Animator::GetBool(const std::string& name) const {
    auto it = m_bools.find(name);
    return it != m_bools.end() && it->second;
}

bool Animator::IsTriggerSet(const std::string& name) const {
    auto it = m_triggers.find(name);
    return it != m_triggers.end() && it->second;
}

void Animator::Update() {
    float dt = GetWorld().GetEngine().GetTime().DeltaTime();
    for (LayerState& l : m_layers) l.time += dt;
}

void Animator::Reflect(Reflector<Animator>& r) { r.Field("defaultState", &Animator::m_defaultState); }

}  // namespace engine
