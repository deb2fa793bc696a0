/*
 * Checks that an animator controller loads from JSON into layers, states and transitions, and that
 * bad content is refused with the file and JSON path at fault. GOOD is the valid text the tests
 * start from; most failures come from changing one fragment of it, so a rejection can only be due
 * to that change. The last test goes through a template instead, to show that a controller is
 * checked when the template loads, before anything is built from it.
 */
#include <gtest/gtest.h>

#include "platform/animation/AnimationTestSupport.h"

namespace {

using animtest::AnimationFixture;

using AnimatorControllerTest = AnimationFixture;

// Some things here are deliberate: the events are written latest first to test the sorting, and
// Hit leaves out loop and speed to test their defaults. Fragments of this text are search keys in
// the tests below, so its spacing matters as well.
const std::string GOOD = R"({ "layers": [ { "name": "Base", "defaultState": "Idle",
  "states": [
    { "name": "Idle", "length": 1, "loop": true,
      "tracks": [ { "path": "Body/Arm", "property": "localPosition", "x": { "keys": [[0, 0], [1, 1]] } },
                  { "path": "Body/Hat", "property": "active", "curve": { "keys": [[0, 1]] } } ],
      "events": [ { "time": 0.75, "operation": "AnimProbe.Ping" }, { "time": 0.25, "operation": "AnimProbe.Ping" } ] },
    { "name": "Hit", "length": 0.5 } ],
  "transitions": [ { "from": "*", "to": "Hit", "trigger": "Crash" },
                   { "from": "Hit", "to": "Idle", "exitTime": 1 } ] } ] })";

TEST_F(AnimatorControllerTest, LoadsAsADataAsset) {
    WriteContent("Animations/Good.json", GOOD);
    auto controller = GetEngine().GetResources().LoadAsset<engine::AnimatorController>("Animations/Good");
    ASSERT_EQ(controller->layers.size(), 1u);
    const engine::AnimatorLayer& layer = controller->layers[0];
    EXPECT_EQ(layer.defaultState, "Idle");
    // FindState gives null for a name the layer lacks, so this check has to stop the test before
    // the pointer is used.
    ASSERT_NE(layer.FindState("Hit"), nullptr);
    EXPECT_FALSE(layer.FindState("Hit")->loop);
    EXPECT_EQ(layer.FindState("Hit")->speed, 1.0f);
    const engine::AnimatorState& idle = *layer.FindState("Idle");
    EXPECT_EQ(idle.tracks[1].property, engine::AnimatedProperty::Active);
    ASSERT_EQ(idle.events.size(), 2u);
    EXPECT_LT(idle.events[0].time, idle.events[1].time);  // put in time order
    // The exit time is optional and records whether it was given, so a transition without one can
    // be told from one with any number.
    EXPECT_TRUE(layer.transitions[1].exitTime.present);
    EXPECT_FALSE(layer.transitions[0].exitTime.present);
    // The result is the index of the layer holding the state, or -1 when no layer has it.
    EXPECT_EQ(controller->LayerOf("Hit"), 0);
    EXPECT_EQ(controller->LayerOf("Nope"), -1);
}

// Each case breaks one rule. Among them: a transition needs a trigger, a bool or an exit time; a
// state that does not loop cannot have an exit time beyond 1; an event must lie within its state's
// length; an active track takes a single curve, not an axis; and "*" cannot name a state, because
// transitions use it for any state.
TEST_F(AnimatorControllerTest, BadContentFailsWithFileAndPath) {
    struct Case {
        const char* from;  // replaced once in GOOD; null: the whole file is `to`
        const char* to;
        const char* path;
    };
    // Event indices in the paths count after sorting: the event at 0.75 is written first but
    // reported as events/1, behind the one at 0.25.
    const Case cases[] = {
        {R"("to": "Hit")", R"("to": "Nowhere")", "/layers/0/transitions/0/to"},
        {R"("from": "Hit")", R"("from": "Gone")", "/layers/0/transitions/1/from"},
        {R"(, "exitTime": 1 })", R"( })", "/layers/0/transitions/1"},
        {R"("exitTime": 1)", R"("exitTime": 1.5)", "/layers/0/transitions/1/exitTime"},
        {R"("time": 0.75, "operation": "AnimProbe.Ping")", R"("time": 0.75, "operation": "AnimProbe.Pong")",
         "/layers/0/states/0/events/1/operation"},
        {R"("time": 0.75)", R"("time": 2)", "/layers/0/states/0/events/1/time"},
        {R"("length": 0.5)", R"("length": 0)", "/layers/0/states/1/length"},
        {R"("length": 0.5)", R"("length": 0.5, "speed": -1)", "/layers/0/states/1/speed"},
        {R"("name": "Hit")", R"("name": "Idle")", "/layers/0/states/1/name"},
        {R"("defaultState": "Idle")", R"("defaultState": "Walk")", "/layers/0/defaultState"},
        {R"("property": "localPosition")", R"("property": "colour")", "/layers/0/states/0/tracks/0/property"},
        {R"("property": "localPosition")", R"("property": "active")", "/layers/0/states/0/tracks/0"},
        {R"("x": { "keys": [[0, 0], [1, 1]] })", R"("x": { "keys": [[0, 0], [1]] })",
         "/layers/0/states/0/tracks/0/x/keys/1"},
        {R"("curve": { "keys": [[0, 1]] })", R"("curve": { "keys": [] })", "/layers/0/states/0/tracks/1/curve"},
        {R"("loop": true,)", R"("loop": "yes",)", "/layers/0/states/0/loop"},
        {R"("name": "Base",)", R"("name": "Base", "blend": 1,)", "/layers/0/blend"},
        {nullptr, R"({ "layers": [] })", "/layers"},
        {nullptr, R"({ "layers": [ { "states": [ { "name": "*", "length": 1 } ] } ] })", "/layers/0/states/0/name"},
    };
    int n = 0;
    for (const Case& c : cases) {
        std::string text = c.from ? GOOD : c.to;
        if (c.from) {
            size_t at = text.find(c.from);
            // Without this check, an edit to GOOD could leave a case replacing nothing, and its
            // failure would point at the loader instead of the test.
            ASSERT_NE(at, std::string::npos) << c.from;
            text.replace(at, std::string(c.from).size(), c.to);
        }
        // Each case writes and loads a name of its own, so none can be answered with another's
        // content.
        std::string name = "Animations/Bad" + std::to_string(n++);
        WriteContent(name + ".json", text);
        try {
            GetEngine().GetResources().LoadAsset<engine::AnimatorController>(name);
            ADD_FAILURE() << c.to << " was accepted";
        } catch (const engine::ContentError& e) {
            EXPECT_EQ(e.JsonPath(), c.path) << c.to << ": " << e.what();
            // Only the end of the path is fixed here; the folder in front of it depends on the
            // scratch content root.
            EXPECT_NE(e.File().find(name + ".json"), std::string::npos) << e.File();
        }
    }
}

TEST_F(AnimatorControllerTest, TemplateWithABadControllerFailsToLoad) {
    std::string bad = GOOD;
    // 11 is the length of the fragment "to": "Hit" with its quotes, so exactly that text is
    // replaced.
    bad.replace(bad.find(R"("to": "Hit")"), 11, R"("to": "Nope")");
    WriteContent("Animations/Broken.json", bad);
    WriteContent("Prefabs/UsesBroken.json",
                 R"({ "name": "R", "components": [ { "type": "Animator", "controller": "Animations/Broken" } ] })");
    WriteContent("Prefabs/UsesMissing.json",
                 R"({ "name": "R", "components": [ { "type": "UIAnimator", "controller": "Animations/Absent" } ] })");
    try {
        // The controller file exists but is wrong inside, so the error names that file and the
        // place in it, not the template that refers to it.
        GetEngine().GetResources().LoadTemplate("Prefabs/UsesBroken");
        ADD_FAILURE() << "a template with a broken controller loaded";
    } catch (const engine::ContentError& e) {
        EXPECT_NE(e.File().find("Broken.json"), std::string::npos) << e.what();
        EXPECT_EQ(e.JsonPath(), "/layers/0/transitions/0/to");
    }
    try {
        // Here there is no controller file to point into, so the error names the template and the
        // field holding the reference. This case uses UIAnimator, so both component types have
        // their controller field checked.
        GetEngine().GetResources().LoadTemplate("Prefabs/UsesMissing");
        ADD_FAILURE() << "a template with a missing controller loaded";
    } catch (const engine::ContentError& e) {
        EXPECT_NE(e.File().find("UsesMissing.json"), std::string::npos) << e.what();
        EXPECT_EQ(e.JsonPath(), "/components/0/controller");
    }
}

}  // namespace
