#pragma once
// AnimatorController: the designer data an Animator or UIAnimator plays, a data asset under
// content/ ("Animations/Runner").
//
//   { "layers": [ { "name": "Base", "defaultState": "Idle",
//       "states": [ { "name": "Idle", "length": 1.0, "loop": true, "speed": 1,
//           "tracks": [ { "path": "Spine/Arm", "property": "localRotation",
//                         "x": { "keys": [[0, 0], [0.5, 30], [1, 0]] } },
//                       { "path": "Hat", "property": "active", "curve": { "keys": [[0, 1]] } } ],
//           "events": [ { "time": 0.5, "operation": "Runner.Footstep" } ] } ],
//       "transitions": [ { "from": "*", "to": "Fall", "trigger": "Crash" },
//                        { "from": "Idle", "to": "Run", "bool": "Running", "value": true },
//                        { "from": "Fall", "to": "Idle", "exitTime": 1.0 } ] } ] }
//
// A track's path names an object below the animating object ("" is that object itself).
// Rotation curves are Euler degrees; axes without a curve keep the object's current value.
// "active" reads its "curve": above 0.5 is active.
#include <memory>
#include <string>
#include <vector>

#include "platform/animation/AnimationCurve.h"
#include "platform/content/Reflection.h"

namespace engine {

// Alpha sets the opacity of the target's Image and Text (a fade), leaving their colour.
enum class AnimatedProperty { LocalPosition, LocalRotation, LocalScale, Active, Alpha };

template <>
struct EnumTraits<AnimatedProperty> {
    static std::span<const std::pair<std::string_view, AnimatedProperty>> Entries() {
        static constexpr std::pair<std::string_view, AnimatedProperty> entries[] = {
            {"localPosition", AnimatedProperty::LocalPosition},
            {"localRotation", AnimatedProperty::LocalRotation},
            {"localScale", AnimatedProperty::LocalScale},
            {"active", AnimatedProperty::Active},
            {"alpha", AnimatedProperty::Alpha}};
        return entries;
    }
};

// A number that content may leave out; absent differs from every value it could hold.
struct OptionalNumber {
    bool present = false;
    float value = 0.0f;
};

template <>
struct FieldCodec<OptionalNumber> {
    static void Read(const ContentValue& j, OptionalNumber& out, BindContext& ctx) {
        FieldCodec<float>::Read(j, out.value, ctx);
        out.present = true;
    }
};

struct AnimationTrack {
    std::string path;
    AnimatedProperty property = AnimatedProperty::LocalPosition;
    AnimationCurve x, y, z;  // an empty curve leaves its axis alone
    AnimationCurve curve;    // "active" only

    static void Reflect(Reflector<AnimationTrack>& r);
};

struct AnimationEvent {
    float time = 0.0f;      // seconds into the state
    std::string operation;  // "Type.Operation" on the animating object

    static void Reflect(Reflector<AnimationEvent>& r);
};

struct AnimatorState {
    std::string name;
    float length = 0.0f;  // seconds
    bool loop = false;
    float speed = 1.0f;
    std::vector<AnimationTrack> tracks;
    std::vector<AnimationEvent> events;  // in time order once loaded

    static void Reflect(Reflector<AnimatorState>& r);
};

// Read like any record, then the events are put in time order, so that a frame crossing
// several of them calls them in the order they happen.
template <>
struct FieldCodec<AnimatorState> {
    static void Read(const ContentValue& j, AnimatorState& out, BindContext& ctx);
};

struct AnimatorTransition {
    std::string from;  // a state of the layer, or "*" for any state
    std::string to;
    std::string trigger;      // empty: no trigger needed
    std::string boolean;      // content key "bool"; empty: no bool needed
    bool value = true;        // the value the bool must have
    OptionalNumber exitTime;  // normalized time of the source state

    static void Reflect(Reflector<AnimatorTransition>& r);
};

struct AnimatorLayer {
    std::string name;
    std::string defaultState;  // empty: the layer starts in no state
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;

    const AnimatorState* FindState(const std::string& state) const;
    static void Reflect(Reflector<AnimatorLayer>& r);
};

struct AnimatorController {
    static constexpr const char* ANY_STATE = "*";

    std::vector<AnimatorLayer> layers;

    // The layer index holding `state` (the first one), or -1.
    int LayerOf(const std::string& state) const;
    static void Reflect(Reflector<AnimatorController>& r);
    // Rules spanning fields: names that must exist, lengths, registered event operations.
    void Validate(BindContext& ctx) const;
};

}  // namespace engine
