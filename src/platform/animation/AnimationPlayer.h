#pragma once
// AnimationPlayer: the evaluation core that Animator and UIAnimator share. It keeps the state
// of each layer of a controller and, once per frame, advances the states, writes the tracks to
// the objects they name, calls the events that were passed and takes the transitions whose
// conditions hold.
//
// Timing: a state entered by Play shows its start on its first evaluation (the next Step) and
// advances from the Step after that; a state entered by a transition shows its start in the
// frame of the transition. Events at a time t fire in the Step whose advance passes t, the
// state's start included on entry; a looping state fires them again each loop.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/animation/AnimatorController.h"
#include "platform/object/Ref.h"

namespace engine {

class GameObject;
class Time;

class AnimationPlayer {
public:
    enum class TimeSource { Scaled, Unscaled };
    // Called when a non-looping state reaches its end, or when a state the controller lacks
    // is first stepped (it has nothing to play, so it is over at once).
    using FinishedListener = std::function<void(int layer, uint64_t run)>;
    // Layers above this are refused: a layer index is designer or game input.
    static constexpr int MAX_LAYERS = 32;

    struct LayerState {
        std::string state;  // as requested, even if the controller lacks it
        const AnimatorState* data = nullptr;
        double time = 0.0;     // seconds into the state; within one loop for looping states
        double elapsed = 0.0;  // the same, counting every loop: exit times past 1 wait for later loops
        float normalizedStart = 0.0f;
        bool fresh = false;                    // entered and not yet evaluated
        bool finished = false;                 // reached the end of a non-looping state
        uint64_t run = 0;                      // grows with every entry, so a replay tells apart from the run before
        std::vector<Ref<GameObject>> targets;  // one per track; empty where the path named nothing
    };

    // Still: every state shows one pose, a one-shot the one it ends on (a cut instead of a
    // move) and a loop the one it starts from (at rest). Its time, events, end and transitions
    // run as before, so whatever waits on them happens at the same moment.
    void SetStill(bool still) { m_still = still; }
    bool IsStill() const { return m_still; }
    void SetTimeSource(TimeSource source) { m_timeSource = source; }
    TimeSource GetTimeSource() const { return m_timeSource; }
    void SetFinishedListener(FinishedListener listener) { m_finishedListener = std::move(listener); }

    // States keep their names and times; each is looked up again in the new controller.
    void SetController(std::shared_ptr<const AnimatorController> controller);
    const AnimatorController* Controller() const { return m_controller.get(); }

    // Enters each controller layer's default state; a non-empty `layer0` replaces the first
    // layer's. Without a controller only `layer0` is entered, on layer 0.
    void EnterDefaultStates(const std::string& layer0);
    // Enters `state` on `layer` at `normalizedTime` of its length; returns the run number, or
    // 0 when the layer is refused.
    uint64_t Play(const std::string& state, int layer, float normalizedTime);
    // One frame for every layer, with `time`'s delta of the chosen source.
    void Step(GameObject& owner, const Time& time);

    const LayerState* Layer(int layer) const;
    int LayerCount() const { return static_cast<int>(m_layers.size()); }
    // `state` is current on some layer and, if it does not loop, has not reached its end. A
    // layer in no state (empty name) plays nothing.
    bool IsPlaying(const std::string& state) const;

    void SetBool(const std::string& name, bool value) { m_bools[name] = value; }
    bool GetBool(const std::string& name) const;
    void SetTrigger(const std::string& name) { m_triggers[name] = true; }
    void ResetTrigger(const std::string& name) { m_triggers[name] = false; }
    bool IsTriggerSet(const std::string& name) const;

private:
    void StepLayer(GameObject& owner, size_t index, double delta, bool takeTransitions);
    // False once the layer was replaced (or the controller changed) by a call made from
    // inside the step: an event, a finished listener, an object switched on or off.
    bool Unchanged(size_t index, uint64_t run, const AnimatorController* controller) const;
    bool ApplyTracks(size_t index, uint64_t run, double sampleTime);
    bool FireEvents(GameObject& owner, size_t index, uint64_t run, double from, double to);
    void ResolveTargets(GameObject& owner, LayerState& layer);
    void MakeRoomForStates();
    const AnimatorState* FindState(size_t layer, const std::string& state);
    void WarnOnce(const std::string& key, const std::string& message);

    std::shared_ptr<const AnimatorController> m_controller;
    std::vector<LayerState> m_layers;
    std::map<std::string, bool> m_bools;
    std::map<std::string, bool> m_triggers;
    std::set<std::string> m_warned;
    FinishedListener m_finishedListener;
    TimeSource m_timeSource = TimeSource::Scaled;
    bool m_still = false;
};

// Unity-style Euler degrees (z, then x, then y) of a rotation; the inverse of EulerDegrees.
glm::vec3 ToEulerDegrees(const glm::quat& rotation);

}  // namespace engine
