#pragma once
// Animator: plays the states of an AnimatorController per layer in scaled time, with the bool
// and trigger parameters that the game sets and that the controller's transitions read.
//
// Content: { "type": "Animator", "controller": "Animations/Runner", "defaultState": "Idle" }.
// "defaultState", if given, replaces the state the controller's first layer starts in. Without
// a controller the animator only records the states it is asked to play, so game code that
// checks state names works with no animation content at all.
#include <memory>
#include <string>

#include "platform/animation/AnimationPlayer.h"
#include "platform/animation/AnimatorController.h"
#include "platform/content/ResourceStore.h"
#include "platform/object/Component.h"

namespace engine {

class Animator : public Component {
public:
    // Plays `state` on `layer` from `normalizedTime` (0..1 of the state's length). A state the
    // controller lacks is still recorded as current (and logged once); it animates nothing.
    void Play(const std::string& state, int layer = 0, float normalizedTime = 0.0f);
    const std::string& CurrentState(int layer = 0) const;
    // Seconds into the current state (within the current loop for a looping state).
    float StateTime(int layer = 0) const;
    float StartNormalizedTime(int layer = 0) const;

    void SetBool(const std::string& name, bool value) { m_player.SetBool(name, value); }
    bool GetBool(const std::string& name) const { return m_player.GetBool(name); }
    // Stays set until a transition that needs it is taken, or until reset.
    void SetTrigger(const std::string& name) { m_player.SetTrigger(name); }
    void ResetTrigger(const std::string& name) { m_player.ResetTrigger(name); }
    bool IsTriggerSet(const std::string& name) const { return m_player.IsTriggerSet(name); }

    // Each state shows one pose while its time runs on (AnimationPlayer::SetStill).
    void SetStill(bool still) { m_player.SetStill(still); }
    bool IsStill() const { return m_player.IsStill(); }

    // For code that builds an animator without content; the layers keep their states.
    void SetController(std::shared_ptr<const AnimatorController> controller);
    const AnimatorController* Controller() const { return m_controller.asset.get(); }

    void Awake() override;
    void Update() override;
    static void Reflect(Reflector<Animator>& r);

private:
    // Game code may call Play before this animator's own Awake (a parent's Awake runs first),
    // so the default states are entered by whichever comes first.
    void EnterDefaultStates();
    void AddControllerParameters();

    AssetRef<AnimatorController> m_controller;
    std::string m_defaultState;
    AnimationPlayer m_player;
    bool m_defaultsEntered = false;
};

}  // namespace engine
