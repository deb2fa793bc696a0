/*
 * Ties the animation records to their content keys, looks up states by name, and checks the rules
 * that no single field can check alone. Each Reflect lists key and member pairs, while a state has
 * its own reader, which also sorts its events. Validate then walks a filled controller from layers
 * to states to transitions, wrapping each step in a Child call that names the key or index being
 * checked. It changes nothing in the controller. FindState serves both these checks and LayerOf.
 */
#include "platform/animation/AnimatorController.h"

#include <algorithm>
#include <set>

#include "platform/content/ComponentRegistry.h"

namespace engine {

// The strings are the keys that content files use, so renaming one breaks existing files, while
// renaming a member does not.
void AnimationTrack::Reflect(Reflector<AnimationTrack>& r) {
    r.Field("path", &AnimationTrack::path)
        .Field("property", &AnimationTrack::property)
        .Field("x", &AnimationTrack::x)
        .Field("y", &AnimationTrack::y)
        .Field("z", &AnimationTrack::z)
        .Field("curve", &AnimationTrack::curve);
}

void AnimationEvent::Reflect(Reflector<AnimationEvent>& r) {
    r.Field("time", &AnimationEvent::time).Field("operation", &AnimationEvent::operation);
}

void AnimatorState::Reflect(Reflector<AnimatorState>& r) {
    r.Field("name", &AnimatorState::name)
        .Field("length", &AnimatorState::length)
        .Field("loop", &AnimatorState::loop)
        .Field("speed", &AnimatorState::speed)
        .Field("tracks", &AnimatorState::tracks)
        .Field("events", &AnimatorState::events);
}

void FieldCodec<AnimatorState>::Read(const ContentValue& j, AnimatorState& out, BindContext& ctx) {
    if (!j.is_object()) ctx.Fail("expected a state: {\"name\", \"length\", \"loop\", \"tracks\", \"events\"}");
    ReadFields(RecordInfo<AnimatorState>(), &out, j, ctx);
    // The sort is stable, so events sharing a time keep their written order: times 0.5, 0.2, 0.5
    // become 0.2, then the two at 0.5 as listed.
    std::stable_sort(out.events.begin(), out.events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
}

// The member behind "bool" needs another name because bool is a C++ keyword.
void AnimatorTransition::Reflect(Reflector<AnimatorTransition>& r) {
    r.Field("from", &AnimatorTransition::from)
        .Field("to", &AnimatorTransition::to)
        .Field("trigger", &AnimatorTransition::trigger)
        .Field("bool", &AnimatorTransition::boolean)
        .Field("value", &AnimatorTransition::value)
        .Field("exitTime", &AnimatorTransition::exitTime);
}

// Linear search by exact name. The pointer refers into `states`, so it dangles once that vector is
// changed or destroyed.
const AnimatorState* AnimatorLayer::FindState(const std::string& state) const {
    for (const AnimatorState& s : states)
        if (s.name == state) return &s;
    return nullptr;
}

void AnimatorLayer::Reflect(Reflector<AnimatorLayer>& r) {
    r.Field("name", &AnimatorLayer::name)
        .Field("defaultState", &AnimatorLayer::defaultState)
        .Field("states", &AnimatorLayer::states)
        .Field("transitions", &AnimatorLayer::transitions);
}

// Names need to be unique only within a layer, so one name may sit in several; the lowest index
// wins.
int AnimatorController::LayerOf(const std::string& state) const {
    for (size_t i = 0; i < layers.size(); ++i)
        if (layers[i].FindState(state)) return static_cast<int>(i);
    return -1;
}

void AnimatorController::Reflect(Reflector<AnimatorController>& r) {
    r.Field("layers", &AnimatorController::layers);
}

namespace {

// The property decides which curves may hold keys: a single number uses `curve`, a vector uses x,
// y and z. One axis is enough, so a rotation track with only x passes.
void ValidateTrack(const AnimationTrack& track, BindContext& ctx) {
    bool anyAxis = !track.x.Empty() || !track.y.Empty() || !track.z.Empty();
    if (track.property == AnimatedProperty::Active || track.property == AnimatedProperty::Alpha) {
        if (anyAxis) ctx.Fail("expected only \"curve\" on an \"active\" or \"alpha\" track, not x, y or z");
        if (track.curve.Empty()) ctx.Child("curve", [&] { ctx.Fail("expected a curve with at least one key"); });
    } else {
        if (!track.curve.Empty()) ctx.Child("curve", [&] { ctx.Fail("expected x, y or z curves on this property"); });
        if (!anyAxis) ctx.Fail("expected at least one of the curves x, y, z with keys");
    }
}

void ValidateState(const AnimatorState& state, BindContext& ctx) {
    if (state.name.empty()) ctx.Child("name", [&] { ctx.Fail("expected a state name"); });
    // "*" is what a transition writes in "from" to mean any state, so a state of that name could
    // not be told apart from it.
    if (state.name == AnimatorController::ANY_STATE)
        ctx.Child("name", [&] { ctx.Fail("expected a state name other than \"*\""); });
    if (state.length <= 0.0f) ctx.Child("length", [&] { ctx.Fail("expected a length in seconds above 0"); });
    if (state.speed < 0.0f) ctx.Child("speed", [&] { ctx.Fail("expected a speed of 0 or more"); });
    ctx.Child("tracks", [&] {
        for (size_t i = 0; i < state.tracks.size(); ++i)
            ctx.Child(std::to_string(i), [&] { ValidateTrack(state.tracks[i], ctx); });
    });
    ctx.Child("events", [&] {
        for (size_t i = 0; i < state.events.size(); ++i)
            ctx.Child(std::to_string(i), [&] {
                const AnimationEvent& e = state.events[i];
                // Both ends are allowed: in a state of length 1.0, events at 0 and 1.0 pass and
                // one at 1.2 fails.
                if (e.time < 0.0f || e.time > state.length)
                    ctx.Child("time", [&] { ctx.Fail("expected a time between 0 and the state's length"); });
                // Looks in the global registry, so operations must be registered before a
                // controller is validated.
                if (!ComponentRegistry::Global().HasOperation(e.operation))
                    ctx.Child("operation", [&] {
                        ctx.Fail("expected a registered operation \"Type.Operation\", got '" + e.operation + "'");
                    });
            });
    });
}

void ValidateTransition(const AnimatorLayer& layer, const AnimatorTransition& t, BindContext& ctx) {
    // Stays null for "*", where the source, and so whether it loops, is not known in advance.
    const AnimatorState* from = nullptr;
    if (t.from != AnimatorController::ANY_STATE) {
        from = layer.FindState(t.from);
        if (!from)
            ctx.Child("from", [&] { ctx.Fail("expected a state of this layer or \"*\", got '" + t.from + "'"); });
    }
    // "*" is no valid target, since no state may bear that name.
    if (!layer.FindState(t.to))
        ctx.Child("to", [&] { ctx.Fail("expected a state of this layer, got '" + t.to + "'"); });
    // One condition is enough. "value" does not count as one, because it only qualifies "bool".
    if (t.trigger.empty() && t.boolean.empty() && !t.exitTime.present)
        ctx.Fail("expected a condition: \"trigger\", \"bool\" or \"exitTime\"");
    // Presence is tested rather than the number, as 0 is a valid exit time. From a non-looping
    // state 1.5 is refused; from a looping state or "*" it passes, with 1.0e9 as a bound far
    // beyond practical use.
    if (t.exitTime.present) {
        // A non-looping state holds at its end, so a later exit time would never come.
        float highest = from && !from->loop ? 1.0f : 1.0e9f;
        if (t.exitTime.value < 0.0f || t.exitTime.value > highest)
            ctx.Child("exitTime", [&] {
                ctx.Fail(from && !from->loop ? "expected a normalized time between 0 and 1"
                                             : "expected a normalized time of 0 or more");
            });
    }
}

}  // namespace

void AnimatorController::Validate(BindContext& ctx) const {
    ctx.Child("layers", [&] {
        if (layers.empty()) ctx.Fail("expected at least one layer");
        for (size_t li = 0; li < layers.size(); ++li) {
            const AnimatorLayer& layer = layers[li];
            ctx.Child(std::to_string(li), [&] {
                ctx.Child("states", [&] {
                    // Created afresh for each layer, which limits the uniqueness rule to that
                    // layer.
                    std::set<std::string> names;
                    for (size_t si = 0; si < layer.states.size(); ++si)
                        ctx.Child(std::to_string(si), [&] {
                            ValidateState(layer.states[si], ctx);
                            // insert reports false for a name already in the set, so the later of
                            // two duplicates is the one reported.
                            if (!names.insert(layer.states[si].name).second)
                                ctx.Child("name", [&] {
                                    ctx.Fail("expected a state name unique in its layer, '" + layer.states[si].name +
                                             "' is used twice");
                                });
                        });
                });
                // An empty default is accepted and means that the layer starts in no state.
                if (!layer.defaultState.empty() && !layer.FindState(layer.defaultState))
                    ctx.Child("defaultState",
                              [&] { ctx.Fail("expected a state of this layer, got '" + layer.defaultState + "'"); });
                // Names are looked up in the layer's full state list, so the order of states does
                // not matter, but a transition cannot reach into another layer.
                ctx.Child("transitions", [&] {
                    for (size_t ti = 0; ti < layer.transitions.size(); ++ti)
                        ctx.Child(std::to_string(ti), [&] { ValidateTransition(layer, layer.transitions[ti], ctx); });
                });
            });
        }
    });
}

}  // namespace engine
