/*
 * Builds small scene components from JSON written as scratch content and checks what each does:
 * palettes chosen by level, floors and balls coloured, objects removed on time, triggers, and
 * pooled confetti. A test writes the content a prefab names before it builds that prefab, then
 * steps frames of 1/60 second where time matters. A floor takes its palette from the manager and
 * the current level, so both are put in place before the floor is built. Faulty content is
 * expected to fail while its template loads, with the JSON path of the fault.
 */
#include "presentation/SceneBehaviours.h"

#include <gtest/gtest.h>

#include "core/GameplayEvents.h"
#include "framework/spline/PatternMovement.h"
#include "platform/content/ContentError.h"
#include "platform/object/GameObject.h"
#include "platform/object/World.h"
#include "platform/render/MeshRenderer.h"
#include "platform/spline/VolumeMeshBuilder.h"
#include "presentation/Palettes.h"
#include "support/ScratchContent.h"
#include "track/GameProgressManager.h"

using namespace VNGameplay;

namespace {

class SceneBehavioursTest : public testsupport::ScratchContentFixture {
protected:
    void SetUp() override {
        ScratchContentFixture::SetUp();
        // The four materials share one colour, so the tests tell palettes apart by the material's
        // path. Each palette is named after its floor material: Palettes/Red names Materials/Red.
        for (const char* name : {"Red", "Green", "Blue", "Gold"}) {
            WriteContent(std::string("Materials/") + name, R"({"color": "#FF0000"})");
            WriteContent(std::string("Palettes/") + name,
                         std::string(R"({"floorMaterial": "Materials/)") + name + "\"}");
        }
        WriteContent("Materials/Plain", R"({"color": "#808080"})");
    }
};

TEST_F(SceneBehavioursTest, PalettesCycleByLevel) {
    auto& four = Build("Prefabs/Four", R"({"name": "Palettes", "components": [{"type": "ProjectPaletteManager",
        "m_palettes": ["Palettes/Red", "Palettes/Green", "Palettes/Blue", "Palettes/Gold"]}]})");
    ProjectPaletteManager* manager = ProjectPaletteManager::Instance();
    ASSERT_EQ(manager, four.GetComponent<ProjectPaletteManager>());
    // The level wraps round the list: with four palettes, 5 leaves a remainder of 1 and picks the
    // second, Green, while 4 and 8 come back to Red.
    const std::pair<int, const char*> cases[] = {{0, "Materials/Red"},
                                                 {4, "Materials/Red"},
                                                 {8, "Materials/Red"},
                                                 {5, "Materials/Green"},
                                                 {3, "Materials/Gold"}};
    for (const auto& [level, material] : cases) EXPECT_EQ(manager->GetFloorForLevel(level).path, material) << level;
    // A negative level is refused rather than counted back from the end of the list.
    EXPECT_THROW(manager->GetPaletteForLevel(-1), std::out_of_range);

    auto only = std::make_shared<ProjectPalette>();
    only->floorMaterial.path = "Materials/Blue";
    manager->SetPalettes({only});
    for (int level : {0, 1, 7, 1000}) EXPECT_EQ(manager->GetFloorForLevel(level).path, "Materials/Blue");
    // SetPalettes accepts a palette of another kind; the mismatch is thrown later, by GetPalette.
    manager->SetPalettes({std::make_shared<SimplePaletteScriptable>()});
    EXPECT_THROW(manager->GetPalette(0), std::logic_error);  // not a ProjectPalette
    // With an empty list even level 0 has no palette, and the error is the same as for a negative
    // level.
    manager->SetPalettes({});
    EXPECT_THROW(manager->GetPaletteForLevel(0), std::out_of_range);
}

TEST_F(SceneBehavioursTest, PaletteContentNeedsPalettesWithFloors) {
    WriteContent("Palettes/Bare", "{}");
    const std::pair<const char*, const char*> cases[] = {
        {R"({"name": "P", "components": [{"type": "ProjectPaletteManager", "m_palettes": []}]})",
         "/components/0/m_palettes"},
        // A palette without a floor is the palette file's own fault, and named there.
        {R"({"name": "P", "components": [{"type": "ProjectPaletteManager", "m_palettes": ["Palettes/Bare"]}]})",
         "/floorMaterial"},
    };
    int i = 0;
    for (const auto& [text, where] : cases) {
        // A path of its own for each case, so that a template loaded earlier can't answer for this
        // text.
        const std::string path = "Prefabs/BadPalettes" + std::to_string(i++);
        WriteContent(path, text);
        try {
            // Loaded, not built: the error must come before an object is made from the template.
            // Reaching the next line means nothing was thrown, which fails the case.
            m_engine->GetResources().LoadTemplate(path);
            ADD_FAILURE() << text;
        } catch (const engine::ContentError& e) {
            EXPECT_EQ(e.JsonPath(), where) << e.what();
        }
    }
}

TEST_F(SceneBehavioursTest, EveryLaneOfAFloorTakesThePalette) {
    WriteContent("Palettes/Striped", R"({"floorMaterial": "Materials/Green", "altLaneMaterial": "Materials/Gold"})");
    Build("Prefabs/Palettes", R"({"name": "Palettes", "components": [{"type": "ProjectPaletteManager",
        "m_palettes": ["Palettes/Striped", "Palettes/Red"]}]})");
    struct Case {
        int level, lanes;
        std::vector<std::string> expected;  // lanes from the left, then the kerb
    };
    // Green and Gold take turns from the left, so three lanes end on Green again, and the kerb
    // keeps Plain. Level 1 picks the second palette, Red, whose floor material goes on both lanes.
    const Case cases[] = {
        {0, 2, {"Materials/Green", "Materials/Gold", "Materials/Plain"}},
        {0, 3, {"Materials/Green", "Materials/Gold", "Materials/Green", "Materials/Plain"}},
        {1, 2, {"Materials/Red", "Materials/Red", "Materials/Plain"}},  // a palette without an alternate
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + " with " + std::to_string(c.lanes) + " lanes");
        // Set before the build, because the floor's materials are compared as soon as it is built,
        // with no frame run in between.
        GameProgressManager::Instance()->SetLevel(c.level);
        std::string materials;
        // One material more than there are lanes, the last being the kerb's: 2 lanes give three
        // entries. They start out alike, so a recoloured lane stands out.
        for (int slot = 0; slot <= c.lanes; ++slot) materials += std::string(slot ? ", " : "") + "\"Materials/Plain\"";
        auto& floor = Build("Prefabs/Floor" + std::to_string(c.level) + "x" + std::to_string(c.lanes),
                            R"({"name": "Floor", "components": [{"type": "VolumeMeshBuilder", "laneCount": )" +
                                std::to_string(c.lanes) + R"(, "materials": [)" + materials +
                                R"(]}, {"type": "RecolourFloor"}]})");
        EXPECT_EQ(Find<engine::VolumeMeshBuilder>(floor, "").Materials(), c.expected);
    }
}

TEST_F(SceneBehavioursTest, BallsTakeIndependentBrightColoursOfTheirOwn) {
    const char* ball = R"({"name": "Ball", "components": [{"type": "MeshRenderer", "mesh": "sphere",
                             "materials": ["Materials/Plain"]}, {"type": "RandomBallColour"}]})";
    auto& a = Build("Prefabs/BallA", ball);
    auto& b = Build("Prefabs/BallB", ball);
    const engine::Random before = m_engine->GetRandom();
    auto& ca = Find<RandomBallColour>(a, "");
    auto& cb = Find<RandomBallColour>(b, "");
    EXPECT_NE(ca.Colour(), cb.Colour());
    for (const RandomBallColour* c : {&ca, &cb}) {
        const engine::Color& k = c->Colour();
        // The largest channel is the value, and a smallest of 0 means full saturation. A colour of
        // (0.8, 0, 0.3) has value 0.8, and its emission red would be 0.4.
        const float max = std::max({k.r, k.g, k.b}), min = std::min({k.r, k.g, k.b});
        EXPECT_GE(max, 0.5f - 1e-5f);   // value
        EXPECT_NEAR(min, 0.0f, 1e-5f);  // full saturation
        EXPECT_FLOAT_EQ(c->EmissionColour().r, k.r * 0.5f);
        EXPECT_FLOAT_EQ(c->EmissionColour().a, 0.5f);
    }
    // Each renderer got its own copy; the shared material is as it was.
    auto& ra = Find<engine::MeshRenderer>(a, "");
    EXPECT_EQ(ra.GetMaterial()->color, ca.Colour());
    // #808080 is 128 of 255 in each channel, about 0.502. A ball that wrote its colour into the
    // shared material would have changed this.
    EXPECT_NEAR(m_engine->GetResources().LoadAsset<engine::Material>("Materials/Plain")->color.r, 128.0f / 255.0f,
                1e-6f);
    // The race's generator was never drawn from.
    engine::Random copy = before;
    EXPECT_EQ(copy.Range(0, 1000000), engine::Random(m_engine->GetRandom()).Range(0, 1000000));
}

TEST_F(SceneBehavioursTest, KillMePleaseRemovesItsObjectOnTime) {
    auto& now = Build("Prefabs/Now", R"({"name": "Now", "components": [{"type": "KillMePlease", "m_killTime": 0}]})");
    auto& later =
        Build("Prefabs/Later", R"({"name": "Later", "components": [{"type": "KillMePlease", "m_killTime": 0.5}]})");
    // A Ref turns false once its object is destroyed, so it can still be asked afterwards, when
    // the plain references must no longer be used.
    engine::Ref<engine::GameObject> a(now), b(later);
    Frames(1);
    EXPECT_FALSE(a);
    EXPECT_TRUE(b);
    // Half a second is 30 frames. After 1 + 28 = 29 the object is still there; three more make 32
    // and pass the end with a little room for rounding.
    Frames(28);
    EXPECT_TRUE(b);
    Frames(3);
    EXPECT_FALSE(b);

    // Hidden while it waits, and shown again or not, it still goes on time.
    for (bool shownAgain : {false, true}) {
        SCOPED_TRACE(shownAgain ? "shown again" : "left hidden");
        engine::Ref<engine::GameObject> hidden(Build(
            "Prefabs/Hidden", R"({"name": "Hidden", "components": [{"type": "KillMePlease", "m_killTime": 0.5}]})"));
        Frames(5);
        hidden->SetActive(false);
        Frames(5);
        if (shownAgain) hidden->SetActive(true);
        // This makes 28 frames since the build, and the three below make 31. The object goes on
        // time because hidden frames count too: without them the one shown again would stand at 26
        // and still be there.
        Frames(18);
        EXPECT_TRUE(hidden);
        Frames(3);
        EXPECT_FALSE(hidden);
    }
}

TEST_F(SceneBehavioursTest, TriggerRunsItsCallsForWhateverEnters) {
    // The box reaches 1 from the gate's centre and the ball waits 10 away with a radius of 0.5, so
    // nothing touches at first. The lamp's movement lasts five seconds, so it is still running
    // when checked two frames after the entry.
    auto& gate = Build("Prefabs/Gate", R"({"name": "Gate", "components": [
        {"type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2]},
        {"type": "ExecuteOnTrigger", "m_events": [{"target": "#Lamp", "operation": "PatternMovement.Play"}]}],
      "children": [{"name": "Lamp", "components": [{"type": "PatternMovement", "m_type": "SCALE", "m_duration": 5,
        "m_initial": [1, 1, 1], "m_end": [2, 2, 2], "m_curve": {"keys": [[0, 0], [1, 1]]}}]}]})");
    auto& ball = Build("Prefabs/Ball", R"({"name": "Ball", "transform": {"position": [0, 0, 10]},
        "components": [{"type": "SphereCollider", "radius": 0.5}, {"type": "RigidBody", "isKinematic": true}]})");
    auto& lamp = Find<PatternMovement>(gate, "Lamp");
    Frames(2);
    EXPECT_FALSE(lamp.IsActive());
    // Being kinematic, the ball stays where it is put. The origin is inside the box, and the
    // frames that follow let the physics report the entry.
    ball.GetTransform().SetPosition({0, 0, 0});
    Frames(2);
    EXPECT_TRUE(lamp.IsActive());
}

TEST_F(SceneBehavioursTest, ConfettiBurstsReuseTheirBits) {
    WriteContent("Prefabs/Bit", R"({"name": "Bit", "components": [{"type": "MeshRenderer", "mesh": "cube",
                                   "materials": ["Materials/Plain"]}, {"type": "RandomBallColour"}]})");
    auto& shower = Build("Prefabs/Shower", R"({"name": "Shower", "components": [{"type": "ConfettiBits",
        "m_bit": "Prefabs/Bit", "m_count": 12, "m_lifetime": 0.5}]})");
    auto& confetti = Find<ConfettiBits>(shower, "");
    EXPECT_EQ(confetti.GetPool(), nullptr);  // nothing made before the first burst
    // Counted after the shower is built but before a burst, so the differences below are the bits
    // alone.
    const size_t empty = World().ObjectCount();
    confetti.Burst();
    EXPECT_EQ(confetti.FlyingCount(), 12u);
    EXPECT_EQ(World().ObjectCount(), empty + 12);
    const glm::vec3 start = shower.GetTransform().GetChild(0)->Position();
    Frames(10);
    EXPECT_GT(shower.GetTransform().GetChild(0)->Position().y, start.y);  // thrown up
    // Now 35 frames since the burst, past the lifetime of 0.5 seconds, or 30 frames. The bits go
    // back to the pool instead of being destroyed, ready for the next burst.
    Frames(25);
    EXPECT_EQ(confetti.FlyingCount(), 0u);
    EXPECT_EQ(confetti.GetPool()->WaitingCount(), 12u);
    // This burst takes the 12 waiting bits; the next finds none waiting and makes 12, so 24 fly
    // and the world holds 24 objects more than at the start.
    confetti.Burst();
    confetti.Burst();  // a second burst while the first flies: the pool grows by what is missing
    EXPECT_EQ(confetti.FlyingCount(), 24u);
    EXPECT_EQ(World().ObjectCount(), empty + 24);
}

TEST_F(SceneBehavioursTest, ConfettiIsMadeDuringTheCountdownNotAtTheBurst) {
    WriteContent("Prefabs/Bit", R"({"name": "Bit", "components": [{"type": "MeshRenderer", "mesh": "cube",
                                   "materials": ["Materials/Plain"]}, {"type": "RandomBallColour"}]})");
    auto& shower = Build("Prefabs/Shower", R"({"name": "Shower", "components": [{"type": "ConfettiBits",
        "m_bit": "Prefabs/Bit", "m_count": 8}]})");
    auto& confetti = Find<ConfettiBits>(shower, "");
    const size_t empty = World().ObjectCount();
    // No frame is run before the checks, so the event itself must fill the pool. The burst then
    // has no objects left to make.
    GameplayEvents::SendRaceCountdownEvent();
    ASSERT_NE(confetti.GetPool(), nullptr);
    EXPECT_EQ(confetti.GetPool()->WaitingCount(), 8u);
    EXPECT_EQ(World().ObjectCount(), empty + 8);
    GameplayEvents::SendRaceCountdownEvent();  // a second countdown makes no more
    confetti.Burst();
    EXPECT_EQ(confetti.FlyingCount(), 8u);
    EXPECT_EQ(World().ObjectCount(), empty + 8);  // the burst took the bits made before
}

TEST_F(SceneBehavioursTest, ConfettiNeedsItsBitTemplate) {
    WriteContent("Prefabs/NoBit", R"({"name": "S", "components": [{"type": "ConfettiBits"}]})");
    WriteContent("Prefabs/LostBit",
                 R"({"name": "S", "components": [{"type": "ConfettiBits", "m_bit": "Prefabs/Gone"}]})");
    // A missing key and a name with no template behind it are reported at the same place: the
    // m_bit entry of the prefab that needs it.
    for (const char* path : {"Prefabs/NoBit", "Prefabs/LostBit"}) {
        try {
            m_engine->GetResources().LoadTemplate(path);
            ADD_FAILURE() << path;
        } catch (const engine::ContentError& e) {
            EXPECT_EQ(e.JsonPath(), "/components/0/m_bit") << e.what();
        }
    }
}

}  // namespace
