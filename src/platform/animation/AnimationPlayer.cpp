/*
 * Plays controller states on an object and its children, with one slot per layer. Play only
 * records the state and marks it fresh; the next Step finds its track targets, writes the pose,
 * fires events, reports the end and looks for a transition, in that order. Object hooks, events
 * and the finished listener may call back into the player in the middle of this, so the work on a
 * layer goes on after such a call only if its run number and the controller are still the same.
 */
#include "platform/animation/AnimationPlayer.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

#include "platform/content/ComponentRegistry.h"
#include "platform/loop/Time.h"
#include "platform/object/GameObject.h"
#include "platform/ui/Graphics.h"

namespace engine {

namespace {
// Seconds; absorbs the rounding of summed frame steps, so that a state of 1 s reaches its end
// (and an event at 1 s fires) after 60 steps of 1/60 s.
constexpr double EPSILON = 1e-5;
// A frame that spans more loops than this (a tiny state, a long stall) fires the events of
// the last ones only.
constexpr long MAX_LOOPS_PER_STEP = 16;

// Turns a normalized start into seconds. For a length of 4 s, 2.25 starts a loop at 1 s, since
// whole loops drop out, and a one-shot at its end, 4 s. NaN and infinity count as 0.
double StartSeconds(const AnimatorState* state, float normalized) {
    if (!state) return 0.0;
    double n = std::isfinite(normalized) ? normalized : 0.0;
    if (state->loop) {
        n -= std::floor(n);
    } else {
        n = std::clamp(n, 0.0, 1.0);
    }
    return n * state->length;
}
}  // namespace

glm::vec3 ToEulerDegrees(const glm::quat& rotation) {
    // EulerDegrees builds Ry * Rx * Rz; glm matrices are indexed [column][row].
    glm::mat3 m = glm::mat3_cast(glm::normalize(rotation));
    // This element is the sine of x. Rounding can push it just past 1, where asin would return
    // NaN.
    float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
    float x = std::asin(sx), y, z;
    if (std::abs(sx) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Looking straight up or down, y and z turn about the same axis: give it all to y.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    return glm::degrees(glm::vec3(x, y, z));
}

void AnimationPlayer::SetController(std::shared_ptr<const AnimatorController> controller) {
    // The run numbers and finished flags stay: a one-shot that already ended does not report its
    // end again. Clearing the targets and setting fresh makes the next step look up the new
    // tracks' objects.
    m_controller = std::move(controller);
    MakeRoomForStates();
    for (size_t i = 0; i < m_layers.size(); ++i) {
        LayerState& l = m_layers[i];
        if (l.state.empty()) continue;
        l.data = FindState(i, l.state);
        l.targets.clear();
        l.fresh = true;
        // The new state may be shorter: 3.5 s into a loop that now lasts 2 s becomes 1.5 s, while
        // a one-shot moves to its end.
        if (l.data && l.time > l.data->length)
            l.time = l.data->loop ? std::fmod(l.time, l.data->length) : l.data->length;
    }
}

// Every layer of the controller gets its slot now, with room for the longest state name and
// the most tracks any of its states has: entering a state for the first time mid-race (the
// camera's photo finish) then finds everything in place instead of growing it in the frame.
void AnimationPlayer::MakeRoomForStates() {
    if (!m_controller) return;
    const size_t layers = std::min(m_controller->layers.size(), static_cast<size_t>(MAX_LAYERS));
    // Grows only: layers beyond the new controller's keep their slot and state name.
    if (m_layers.size() < layers) m_layers.resize(layers);
    for (size_t i = 0; i < layers; ++i) {
        size_t name = 0, tracks = 0;
        for (const AnimatorState& state : m_controller->layers[i].states) {
            name = std::max(name, state.name.size());
            tracks = std::max(tracks, state.tracks.size());
        }
        m_layers[i].state.reserve(name);
        m_layers[i].targets.reserve(tracks);
    }
}

void AnimationPlayer::EnterDefaultStates(const std::string& layer0) {
    if (!m_controller) {
        // The layer keeps the name without data, and SetController looks it up once there is a
        // controller.
        if (!layer0.empty()) Play(layer0, 0, 0.0f);
        return;
    }
    for (size_t i = 0; i < m_controller->layers.size() && i < static_cast<size_t>(MAX_LAYERS); ++i) {
        const std::string& name = i == 0 && !layer0.empty() ? layer0 : m_controller->layers[i].defaultState;
        if (!name.empty()) Play(name, static_cast<int>(i), 0.0f);
    }
}

const AnimatorState* AnimationPlayer::FindState(size_t layer, const std::string& state) {
    // No warning here, since a state may be requested before the controller is set.
    if (!m_controller) return nullptr;
    const AnimatorState* found =
        layer < m_controller->layers.size() ? m_controller->layers[layer].FindState(state) : nullptr;
    if (!found)
        WarnOnce("state|" + std::to_string(layer) + "|" + state,
                 "animation state '" + state + "' is not in layer " + std::to_string(layer) + " of the controller");
    return found;
}

uint64_t AnimationPlayer::Play(const std::string& state, int layer, float normalizedTime) {
    if (layer < 0 || layer >= MAX_LAYERS) {
        WarnOnce("layer|" + std::to_string(layer), "animation layer " + std::to_string(layer) + " is out of range");
        return 0;
    }
    if (static_cast<size_t>(layer) >= m_layers.size()) m_layers.resize(static_cast<size_t>(layer) + 1);
    LayerState& l = m_layers[static_cast<size_t>(layer)];
    l.state = state;
    l.data = FindState(static_cast<size_t>(layer), state);
    l.normalizedStart = std::isfinite(normalizedTime) ? normalizedTime : 0.0f;
    l.time = StartSeconds(l.data, l.normalizedStart);
    // Starts level with time, so the part skipped by a late start counts towards exit times.
    l.elapsed = l.time;
    l.fresh = true;
    l.finished = false;
    l.targets.clear();
    // Replaying the current state counts as a new run too. The first run is 1, which leaves 0 free
    // to mean a refused layer.
    return ++l.run;
}

const AnimationPlayer::LayerState* AnimationPlayer::Layer(int layer) const {
    return layer >= 0 && static_cast<size_t>(layer) < m_layers.size() ? &m_layers[static_cast<size_t>(layer)] : nullptr;
}

bool AnimationPlayer::IsPlaying(const std::string& state) const {
    // A state the controller lacks still counts as playing until its first step marks it finished.
    for (const LayerState& l : m_layers)
        if (!l.state.empty() && l.state == state && !l.finished) return true;
    return false;
}

bool AnimationPlayer::GetBool(const std::string& name) const {
    auto it = m_bools.find(name);
    return it != m_bools.end() && it->second;
}

bool AnimationPlayer::IsTriggerSet(const std::string& name) const {
    auto it = m_triggers.find(name);
    return it != m_triggers.end() && it->second;
}

void AnimationPlayer::WarnOnce(const std::string& key, const std::string& message) {
    // Keys are kept for the player's lifetime, so a problem met every frame logs one line, even
    // across controller changes.
    if (m_warned.insert(key).second) spdlog::warn("{}", message);
}

void AnimationPlayer::Step(GameObject& owner, const Time& time) {
    // Held for the whole step: an event may swap the controller under the states being read.
    std::shared_ptr<const AnimatorController> keep = m_controller;
    double delta = m_timeSource == TimeSource::Scaled ? time.DeltaTime() : time.UnscaledDeltaTime();
    // The size is read on each pass, so a layer added by an event during the loop is still stepped
    // in this frame.
    for (size_t i = 0; i < m_layers.size(); ++i) StepLayer(owner, i, delta, true);
}

bool AnimationPlayer::Unchanged(size_t index, uint64_t run, const AnimatorController* controller) const {
    // Compares the run rather than the state name: an event that plays the same state again must
    // stop the old step as well.
    return index < m_layers.size() && m_layers[index].run == run && m_controller.get() == controller;
}

void AnimationPlayer::ResolveTargets(GameObject& owner, LayerState& layer) {
    // One entry per track, in track order, because ApplyTracks uses the same index for both. The
    // lookup happens on a fresh step only; an object that appears at a path later is not picked up
    // until the state is entered again or the controller is set.
    layer.targets.assign(layer.data->tracks.size(), Ref<GameObject>());
    for (size_t t = 0; t < layer.data->tracks.size(); ++t) {
        const std::string& path = layer.data->tracks[t].path;
        Transform* target = path.empty() ? &owner.GetTransform() : owner.GetTransform().Find(path);
        if (target)
            layer.targets[t] = &target->GetGameObject();
        else
            WarnOnce("path|" + layer.data->name + "|" + path, "animation state '" + layer.data->name + "' on '" +
                                                                  owner.Name() + "': no object at track path '" + path +
                                                                  "'; the track is skipped");
    }
}

bool AnimationPlayer::ApplyTracks(size_t index, uint64_t run, double sampleTime) {
    const AnimatorController* controller = m_controller.get();
    const AnimatorState& state = *m_layers[index].data;
    float t = static_cast<float>(sampleTime);
    for (size_t i = 0; i < state.tracks.size(); ++i) {
        GameObject* target = m_layers[index].targets[i].Get();
        // The target was found when the state was entered and may have been destroyed since.
        if (!target || target->IsDestroyed()) continue;
        const AnimationTrack& track = state.tracks[i];
        Transform& transform = target->GetTransform();
        // An axis without a curve keeps its present value, so a track with only y leaves x and z
        // to other code.
        auto axes = [&](glm::vec3 v) {
            if (!track.x.Empty()) v.x = track.x.Evaluate(t);
            if (!track.y.Empty()) v.y = track.y.Evaluate(t);
            if (!track.z.Empty()) v.z = track.z.Evaluate(t);
            return v;
        };
        switch (track.property) {
            case AnimatedProperty::LocalPosition:
                transform.SetLocalPosition(axes(transform.LocalPosition()));
                break;
            case AnimatedProperty::LocalScale:
                transform.SetLocalScale(axes(transform.LocalScale()));
                break;
            case AnimatedProperty::LocalRotation: {
                // The present angles are needed only to fill in an axis without a curve; with all
                // three given, the conversion is skipped.
                bool all = !track.x.Empty() && !track.y.Empty() && !track.z.Empty();
                glm::vec3 current = all ? glm::vec3(0.0f) : ToEulerDegrees(transform.LocalRotation());
                transform.SetLocalRotation(EulerDegrees(axes(current)));
                break;
            }
            case AnimatedProperty::Alpha: {
                const float alpha = std::clamp(track.curve.Evaluate(t), 0.0f, 1.0f);
                if (Image* image = target->GetComponent<Image>()) image->color.a = alpha;
                if (Text* text = target->GetComponent<Text>()) text->color.a = alpha;
                break;
            }
            case AnimatedProperty::Active: {
                bool active = track.curve.Evaluate(t) > 0.5f;
                if (target->ActiveSelf() != active) {
                    target->SetActive(active);
                    // Its OnEnable/OnDisable hooks may have played another state here.
                    if (!Unchanged(index, run, controller)) return false;
                }
                break;
            }
        }
    }
    return true;
}

bool AnimationPlayer::FireEvents(GameObject& owner, size_t index, uint64_t run, double from, double to) {
    const AnimatorController* controller = m_controller.get();
    const AnimatorState& state = *m_layers[index].data;
    // Events fire in the window after from, up to and including to, both in seconds. In a 1 s loop
    // stepping from 0.9 to 1.1, an event at 0 fires as loop 1's, at 1.0.
    if (state.events.empty() || to <= from) return true;
    double length = state.length;
    long firstLoop = 0, lastLoop = 0;
    if (state.loop) {
        // On entry at 0, from lies just below zero and its floor is -1. Without the lower bound,
        // an event at the very end of the loop would fire on entry.
        firstLoop = std::max(0L, static_cast<long>(std::floor(from / length)));
        lastLoop = static_cast<long>(std::floor(to / length));
        firstLoop = std::max(firstLoop, lastLoop - MAX_LOOPS_PER_STEP + 1);
    }
    for (long loop = firstLoop; loop <= lastLoop; ++loop) {
        for (const AnimationEvent& event : state.events) {
            double at = event.time + static_cast<double>(loop) * length;
            if (at <= from || at > to) continue;
            if (!ComponentRegistry::Global().Invoke(owner, event.operation))
                WarnOnce("event|" + event.operation, "animation event " + event.operation + " on '" + owner.Name() +
                                                         "': the object has no such component");
            if (!Unchanged(index, run, controller)) return false;
        }
    }
    return true;
}

void AnimationPlayer::StepLayer(GameObject& owner, size_t index, double delta, bool takeTransitions) {
    const AnimatorController* controller = m_controller.get();
    LayerState& l = m_layers[index];
    if (l.state.empty()) return;
    uint64_t run = l.run;
    if (!l.data) {
        // Nothing to play: over as soon as it begins, so that code waiting for its end goes on.
        if (l.fresh) {
            l.fresh = false;
            l.finished = true;
            if (m_finishedListener) m_finishedListener(static_cast<int>(index), run);
        }
        // Returns ahead of the transitions, so not even an any-state one leaves a missing state;
        // it takes Play or a new controller.
        return;
    }
    const AnimatorState& state = *l.data;
    double length = state.length;
    bool first = l.fresh;
    double previous = l.time;
    double current = previous;
    if (first) {
        ResolveTargets(owner, l);
        l.fresh = false;
    } else {
        current += delta * state.speed;
    }
    // Time past the end of a one-shot is dropped, not carried into the next state.
    if (!state.loop) current = std::min(current, length);
    l.time = state.loop ? std::fmod(current, length) : current;
    double elapsedBefore = l.elapsed;
    l.elapsed += current - previous;
    double elapsedNow = l.elapsed;

    const double shown = !m_still ? l.time : state.loop ? 0.0 : length;
    if (!ApplyTracks(index, run, shown)) return;
    // The entry window opens just before the start so that an event there fires. Later windows
    // open where the last one closed, so no event is lost or fired twice between them.
    double from = first ? previous - EPSILON : previous + EPSILON;
    double to = current + EPSILON;
    if (!FireEvents(owner, index, run, from, to)) return;

    // Indexed afresh instead of through l: a hook or event may have played a state on a new layer,
    // and growing m_layers would leave l dangling. The finished flag limits the listener to one
    // call per run.
    if (!state.loop && !m_layers[index].finished && to >= length) {
        m_layers[index].finished = true;
        if (m_finishedListener) {
            m_finishedListener(static_cast<int>(index), run);
            if (!Unchanged(index, run, controller)) return;
        }
    }
    if (!takeTransitions || !controller || index >= controller->layers.size()) return;

    const std::string& name = m_layers[index].state;
    // The first transition in list order whose conditions all hold wins. One with no trigger,
    // boolean or exit time is taken at once.
    for (const AnimatorTransition& t : controller->layers[index].transitions) {
        // An any-state transition into the current state would restart it every frame.
        if (t.from == AnimatorController::ANY_STATE ? name == t.to : name != t.from) continue;
        if (!t.trigger.empty() && !IsTriggerSet(t.trigger)) continue;
        if (!t.boolean.empty() && GetBool(t.boolean) != t.value) continue;
        if (t.exitTime.present) {
            // A loop reaches it at the exit time and at each loop after, a one-shot from then on.
            double e = t.exitTime.value;
            double fromN = (elapsedBefore + (first ? -EPSILON : EPSILON)) / length;
            double toN = (elapsedNow + EPSILON) / length;
            // With an exit time of 0.25, a loop going from 1.2 to 1.3 passes: 1.05 and 0.95 have
            // different floors. An exit time of 1.5 waits for the second loop because of the first
            // test.
            bool reached = toN >= e && (!state.loop || std::floor(toN - e) > std::floor(fromN - e));
            if (!reached) continue;
        }
        // Only the transition taken uses up its trigger. Triggers are shared by the layers, so
        // later layers no longer see it in this frame. Resetting before the new state is stepped
        // keeps a trigger that its events set again.
        if (!t.trigger.empty()) ResetTrigger(t.trigger);
        Play(t.to, static_cast<int>(index), 0.0f);
        // A step of zero seconds shows the new state's start and fires its start events in this
        // frame. Passing false allows one transition per layer and step, so states that lead to
        // each other cannot recurse forever.
        StepLayer(owner, index, 0.0, false);
        return;
    }
}

}  // namespace engine
