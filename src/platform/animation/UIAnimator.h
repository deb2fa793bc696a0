#pragma once
// UIAnimator: plays the states of an AnimatorController for screens and widgets, in unscaled
// time, so that menus keep moving while the game is paused or slowed. It starts in no state;
// each state plays when asked, and the caller may be told when a non-looping one ends.
//
// Content: { "type": "UIAnimator", "controller": "Animations/StartScreen" }.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/animation/AnimationPlayer.h"
#include "platform/animation/AnimatorController.h"
#include "platform/content/ResourceStore.h"
#include "platform/object/Component.h"

namespace engine {

class UIAnimator : public Component {
public:
    // Plays `name` on the first controller layer that has it, from `startTime` (normalized,
    // 0..1 of its length). `onFinished` runs once when a non-looping state reaches its end, in
    // a later frame; it is dropped if another state replaces this one first. A state the
    // controller lacks (or no controller) counts as finished at the next frame. With
    // `checkIsPlayingFirst`, a call for a state that is already playing does nothing.
    void PlayAnimation(const std::string& name, std::function<void()> onFinished = {}, float startTime = 0,
                       bool checkIsPlayingFirst = false);
    bool IsPlaying(const std::string& name) const { return m_player.IsPlaying(name); }

    void SetBool(const std::string& name, bool value) { m_player.SetBool(name, value); }
    void SetTrigger(const std::string& name) { m_player.SetTrigger(name); }
    void ResetTrigger(const std::string& name) { m_player.ResetTrigger(name); }

    // Each state shows one pose while its time runs on (AnimationPlayer::SetStill).
    void SetStill(bool still) { m_player.SetStill(still); }
    bool IsStill() const { return m_player.IsStill(); }

    void SetController(std::shared_ptr<const AnimatorController> controller);
    const AnimatorController* Controller() const { return m_controller.asset.get(); }

    void Update() override;
    static void Reflect(Reflector<UIAnimator>& r);

private:
    struct PendingFinish {
        int layer;
        uint64_t run;
        std::function<void()> callback;
    };
    void Bind();
    void OnStateFinished(int layer, uint64_t run);

    AssetRef<AnimatorController> m_controller;
    AnimationPlayer m_player;
    std::vector<PendingFinish> m_pending;
    bool m_bound = false;
};

}  // namespace engine
