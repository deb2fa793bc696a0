#pragma once
// A headless engine over a scratch content folder, with the animation components and a probe
// component whose operations animation events call. Each Spawn writes a controller and a
// template that uses it, and builds the template between frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/animation/AnimationComponents.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/animation/UIAnimator.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/Template.h"
#include "platform/object/EngineTestSupport.h"

namespace animtest {

// Records the frames its operations ran in; PlayNext switches the animator beside it.
class AnimProbe : public engine::Component {
public:
    void Ping() { pingFrames.push_back(GetWorld().GetEngine().GetTime().FrameCount()); }
    void PlayNext() {
        ++playNextCalls;
        GetComponent<engine::Animator>()->Play(next);
    }
    static void Reflect(engine::Reflector<AnimProbe>& r) {
        r.Operation("Ping", &AnimProbe::Ping).Operation("PlayNext", &AnimProbe::PlayNext);
    }

    std::vector<int> pingFrames;
    int playNextCalls = 0;
    std::string next;
};

class AnimationFixture : public enginetest::EngineFixture {
protected:
    void SetUp() override {
        engine::RegisterAnimationComponents();
        engine::ComponentRegistry::Global().Register<AnimProbe>("AnimProbe");
        MakeEngine();
    }

    // Seconds into a state played between frames, after `ticks` frames: its first frame shows
    // the start and each later one advances by the fixed step.
    static double StateSeconds(int ticks) { return (ticks - 1) * double(engine::Time::HEADLESS_STEP); }

    // Writes `controller` and a template "Root" { components, AnimProbe } with the children
    // Body/Arm (rotated 90° about y) and Body/Hat; returns the built root.
    engine::GameObject& Spawn(const std::string& controller, const std::string& component = "Animator",
                              const std::string& extraFields = "") {
        std::string name = "Rig" + std::to_string(m_spawned++);
        WriteContent("Animations/" + name + ".json", controller);
        WriteContent("Prefabs/" + name + ".json", R"({ "name": "Root", "components": [
              { "type": ")" + component + R"(", "controller": "Animations/)" +
                                                      name + "\"" + extraFields + R"( },
              { "type": "AnimProbe" } ],
            "children": [ { "name": "Body", "children": [
              { "name": "Arm", "transform": { "position": [0, 5, 7], "rotation": [0, 90, 0] } },
              { "name": "Hat" } ] } ] })");
        auto& resources = GetEngine().GetResources();
        return engine::Instantiate(GetWorld(), *resources.LoadTemplate("Prefabs/" + name), nullptr, nullptr, nullptr,
                                   &resources);
    }

    static engine::Transform& Arm(engine::GameObject& root) { return *root.GetTransform().Find("Body/Arm"); }
    static AnimProbe& Probe(engine::GameObject& root) { return *root.GetComponent<AnimProbe>(); }
    void Ticks(int n) { GetEngine().TickFrames(n); }

    int m_spawned = 0;
};

// A one-layer controller with the given states and transitions (JSON array bodies).
inline std::string Controller(const std::string& defaultState, const std::string& states,
                              const std::string& transitions = "") {
    return R"({ "layers": [ { "name": "Base", "defaultState": ")" + defaultState + R"(", "states": [ )" + states +
           R"( ], "transitions": [ )" + transitions + " ] } ] }";
}

// A state moving Body/Arm along x from 0 to `distance` at constant speed over `length` s.
inline std::string MoveState(const std::string& name, double length, bool loop, double distance,
                             const std::string& events = "") {
    double slope = distance / length;
    return R"({ "name": ")" + name + R"(", "length": )" + std::to_string(length) + R"(, "loop": )" +
           (loop ? "true" : "false") + R"(, "tracks": [ { "path": "Body/Arm",
             "property": "localPosition", "x": { "keys": [[0, 0, )" +
           std::to_string(slope) + ", " + std::to_string(slope) + "], [" + std::to_string(length) + ", " +
           std::to_string(distance) + ", " + std::to_string(slope) + ", " + std::to_string(slope) +
           R"(]] } } ], "events": [ )" + events + " ] }";
}

inline std::string PlainState(const std::string& name, double length, bool loop) {
    return R"({ "name": ")" + name + R"(", "length": )" + std::to_string(length) + R"(, "loop": )" +
           (loop ? "true" : "false") + " }";
}

}  // namespace animtest
