#include "platform/animation/UIAnimator.h"

#include <algorithm>

#include "platform/loop/Engine.h"

namespace engine {

void UIAnimator::Bind() {
    if (m_bound) return;
    m_bound = true;
    m_player.SetTimeSource(AnimationPlayer::TimeSource::Unscaled);
    m_player.SetController(m_controller.asset);
    m_player.SetFinishedListener([this](int layer, uint64_t run) { OnStateFinished(layer, run); });
    // A layer with a default state plays it from the start (a countdown); others wait for a
    // PlayAnimation.
    m_player.EnterDefaultStates("");
}

void UIAnimator::PlayAnimation(const std::string& name, std::function<void()> onFinished, float startTime,
                               bool checkIsPlayingFirst) {
    Bind();
    if (checkIsPlayingFirst && m_player.IsPlaying(name)) return;
    int layer = m_controller.asset ? std::max(0, m_controller.asset->LayerOf(name)) : 0;
    uint64_t run = m_player.Play(name, layer, startTime);
    // Whatever waited on this layer's previous state will not see it end.
    std::erase_if(m_pending, [layer](const PendingFinish& p) { return p.layer == layer; });
    if (run != 0 && onFinished) m_pending.push_back({layer, run, std::move(onFinished)});
}

void UIAnimator::OnStateFinished(int layer, uint64_t run) {
    auto it = std::find_if(m_pending.begin(), m_pending.end(),
                           [&](const PendingFinish& p) { return p.layer == layer && p.run == run; });
    if (it == m_pending.end()) return;
    // Taken out before the call: the callback may well play the next state.
    std::function<void()> callback = std::move(it->callback);
    m_pending.erase(it);
    callback();
}

void UIAnimator::SetController(std::shared_ptr<const AnimatorController> controller) {
    m_controller.asset = std::move(controller);
    m_controller.path.clear();
    if (m_bound) m_player.SetController(m_controller.asset);
}

void UIAnimator::Update() {
    Bind();
    m_player.Step(GetGameObject(), GetEngine().GetTime());
}

void UIAnimator::Reflect(Reflector<UIAnimator>& r) {
    r.Field("controller", &UIAnimator::m_controller);
}

}  // namespace engine
