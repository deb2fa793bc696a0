/*
 * Runs spline drawers and placers for a few frames and checks what they leave behind: child
 * objects, line points, widths, rotations and log messages. A test builds a rig from JSON text,
 * steps the frames, and then reads the rig's children, which are there to inspect only after a
 * frame has run. Rigs with a spline share one straight curve on which x is three times the
 * parameter, so the expected positions can be worked out by hand.
 */
#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include "framework/spline/Spline.h"
#include "framework/spline/SplineDrawer.h"
#include "platform/object/GameObject.h"
#include "platform/object/World.h"
#include "platform/render/LineRenderer.h"
#include "support/ScratchContent.h"

namespace {

// Supplies the templates that the rigs name by path and listens to the default logger for the
// length of one test. The base SetUp runs first and the base TearDown last, so the content and the
// log sink are handled while the base fixture is set up.
class DrawerPlacerTest : public testsupport::ScratchContentFixture {
protected:
    void SetUp() override {
        ScratchContentFixture::SetUp();
        WriteContent("Prefabs/Post",
                     R"({"name": "Post", "children": [{"name": "Cap", "transform": {"position": [0, 1, 0]}}]})");
        WriteContent("Prefabs/Wire", R"({"name": "Wire", "components": [{"type": "LineRenderer", "width": 0.3}]})");
        WriteContent("Prefabs/Empty", R"({"name": "Empty"})");
        // The ring holds the 16 newest messages and drops older ones, so a test that logs more
        // than that before reading would lose its first lines.
        m_log = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(16);
        // The default logger is shared by the whole process and outlives the test, so what is
        // added here has to be taken out again in TearDown.
        spdlog::default_logger()->sinks().push_back(m_log);
    }
    void TearDown() override {
        auto& sinks = spdlog::default_logger()->sinks();
        // The sink is matched by pointer, which leaves the logger's other sinks in place.
        sinks.erase(std::remove(sinks.begin(), sinks.end(), m_log), sinks.end());
        ScratchContentFixture::TearDown();
    }
    // A straight spline along +x from 0 to 3 on an object at (0, 0, 10).
    std::string Rig(const std::string& component) {
        // The component text is spliced in after the spline's comma, so it must be a complete JSON
        // object with no comma of its own in front. Four evenly spaced points make the curve
        // linear: x = 3t, so t = 0.4 gives 1.2.
        return R"({"name": "Rig", "transform": {"position": [0, 0, 10]}, "components": [
            {"type": "Spline", "m_points": [[0,0,0],[1,0,0],[2,0,0],[3,0,0]]}, )" +
               component + "]}";
    }
    std::vector<std::string> Logged() { return m_log->last_formatted(); }
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> m_log;
};

std::vector<float> Xs(const std::vector<glm::vec3>& points) {
    std::vector<float> xs;
    for (const auto& p : points) xs.push_back(p.x);
    return xs;
}

// Samples sit at t = k / accuracy for whole k up to and including the accuracy. For 2.5 that gives
// t = 0, 0.4 and 0.8, so x stops at 2.4; for 3, k = 3 gives t = 1 and x = 3. Accuracy 0 leaves
// just the start point, and -1 leaves no points, though the line object is still made.
TEST_F(DrawerPlacerTest, DrawerSamplesIncludeTheEnd) {
    struct Case {
        const char* accuracy;
        std::vector<float> xs;
    } cases[] = {{"0", {0.0f}}, {"2.5", {0.0f, 1.2f, 2.4f}}, {"3", {0, 1, 2, 3}}, {"-1", {}}};
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.accuracy);
        auto& rig = Build("Prefabs/Draw" + std::to_string(i++),
                          Rig(std::string(R"({"type": "SplineDrawer", "m_spline": "#:Spline", "m_accuracy": )") +
                              c.accuracy + R"(, "m_lineCurve": {"keys": [[0, 0.25]]}})"));
        Frames(1);
        ASSERT_EQ(rig.GetTransform().ChildCount(), 1);
        auto& child = rig.GetTransform().GetChild(0)->GetGameObject();
        EXPECT_EQ(child.Name(), "LineRender");
        auto* line = child.GetComponent<engine::LineRenderer>();
        ASSERT_NE(line, nullptr);
        const auto world = line->WorldPositions();
        // A fatal check, because the loop below indexes the expected values with the same k.
        ASSERT_EQ(world.size(), c.xs.size());
        for (size_t k = 0; k < world.size(); ++k) {
            EXPECT_NEAR(world[k].x, c.xs[k], 1e-4f);
            EXPECT_NEAR(world[k].z, 10.0f, 1e-4f);  // in the spline object's frame
        }
        EXPECT_FLOAT_EQ(line->Width(), 0.25f);
        // Drawn in local space, the line goes where its chunk goes.
        rig.GetTransform().SetPosition({0, 0, 50});
        // The -1 case has an empty line, so there is no first point to read.
        if (!world.empty()) {
            EXPECT_NEAR(line->WorldPositions()[0].z, 50.0f, 1e-4f);
        }
    }
}

TEST_F(DrawerPlacerTest, DrawerUsesATemplatesLineOrNone) {
    auto& wired = Build("Prefabs/A", Rig(R"({"type": "SplineDrawer", "m_spline": "#:Spline", "m_accuracy": 1,
                                            "m_lineRenderTemplate": "Prefabs/Wire"})"));
    auto& bare = Build("Prefabs/B", Rig(R"({"type": "SplineDrawer", "m_spline": "#:Spline", "m_accuracy": 1,
                                           "m_lineRenderTemplate": "Prefabs/Empty"})"));
    Frames(1);
    ASSERT_EQ(wired.GetTransform().ChildCount(), 1);
    auto* line = wired.GetTransform().GetChild(0)->GetGameObject().GetComponent<engine::LineRenderer>();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(wired.GetTransform().GetChild(0)->GetGameObject().Name(), "Wire");
    // Accuracy 1 samples t = 0 and t = 1. The comparison is exact, with no tolerance.
    EXPECT_EQ(Xs(line->WorldPositions()), (std::vector<float>{0, 3}));
    EXPECT_FLOAT_EQ(line->Width(), 0.3f);  // the template's own width
    // A template without a line: instantiated, and no line drawn, no "LineRender" made.
    ASSERT_EQ(bare.GetTransform().ChildCount(), 1);
    EXPECT_EQ(bare.GetTransform().GetChild(0)->GetGameObject().Name(), "Empty");
    EXPECT_EQ(bare.GetTransform().GetChild(0)->GetGameObject().GetComponent<engine::LineRenderer>(), nullptr);
}

// Copies sit at t = k / density for whole k strictly below the density, unlike the drawer's
// samples. Density 3 gives x = 0, 1 and 2 and leaves x = 3 free, where a drawer of accuracy 3
// would add it. Zero and negative densities place nothing.
TEST_F(DrawerPlacerTest, PlacerDensityStopsBeforeTheEnd) {
    struct Case {
        const char* density;
        std::vector<float> xs;
    } cases[] = {{"2.5", {0.0f, 1.2f, 2.4f}}, {"1", {0.0f}}, {"3", {0, 1, 2}}, {"0", {}}, {"-2", {}}};
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.density);
        auto& rig = Build(
            "Prefabs/Place" + std::to_string(i++),
            Rig(std::string(
                    R"({"type": "SplinePlacer", "m_spline": "#:Spline", "m_objectToSpawn": "Prefabs/Post", "m_density": )") +
                c.density + "}"));
        Frames(1);
        ASSERT_EQ(rig.GetTransform().ChildCount(), static_cast<int>(c.xs.size()));
        for (int k = 0; k < rig.GetTransform().ChildCount(); ++k) {
            engine::Transform& copy = *rig.GetTransform().GetChild(k);
            EXPECT_EQ(copy.GetGameObject().Name(), "Post");
            EXPECT_NEAR(copy.Position().x, c.xs[static_cast<size_t>(k)], 1e-4f);
            EXPECT_NEAR(copy.Position().z, 10.0f, 1e-4f);
        }
    }
}

TEST_F(DrawerPlacerTest, PlacerTurnsCopiesAlongTheSpline) {
    auto& rig =
        Build("Prefabs/Face", Rig(R"({"type": "SplinePlacer", "m_spline": "#:Spline", "m_objectToSpawn": "Prefabs/Post",
                                             "m_density": 2, "m_faceDirection": true, "m_rotationDirection": "UP"})"));
    Frames(1);
    ASSERT_EQ(rig.GetTransform().ChildCount(), 2);
    for (int k = 0; k < 2; ++k) {
        const glm::vec3 forward = rig.GetTransform().GetChild(k)->Forward();
        EXPECT_NEAR(forward.x, 1.0f, 1e-4f);
        // Forward alone would leave the roll about the spline open; the up check pins it.
        EXPECT_NEAR(rig.GetTransform().GetChild(k)->Up().y, 1.0f, 1e-4f);
    }
}

// Three incomplete set-ups share one frame: Hedge has a template but no spline, Rig has a spline
// but no template, and Wire is a drawer without a spline. None of them may create a child.
TEST_F(DrawerPlacerTest, MissingSplineOrTemplateIsLoggedWithTheObject) {
    auto& a =
        Build("Prefabs/NoSpline",
              R"({"name": "Hedge", "components": [{"type": "SplinePlacer", "m_objectToSpawn": "Prefabs/Post"}]})");
    auto& b = Build("Prefabs/NoCopy", Rig(R"({"type": "SplinePlacer", "m_spline": "#:Spline"})"));
    auto& c = Build("Prefabs/NoLine", R"({"name": "Wire", "components": [{"type": "SplineDrawer"}]})");
    Frames(1);
    EXPECT_EQ(a.GetTransform().ChildCount() + b.GetTransform().ChildCount() + c.GetTransform().ChildCount(), 0);
    const auto logged = Logged();
    // Searches for a substring because the formatted lines carry the logger's own prefix before
    // the message.
    auto has = [&](const std::string& text) {
        return std::any_of(logged.begin(), logged.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(has("Hedge: Spline is null"));
    EXPECT_TRUE(has("Rig: Object to spawn on spline is null"));
    EXPECT_TRUE(has("Wire: Spline is null"));
}

}  // namespace

namespace {

TEST_F(DrawerPlacerTest, PlacerSpreadOverFramesPlacesTheSameCopies) {
    auto& rig =
        Build("Prefabs/Slow", Rig(R"({"type": "SplinePlacer", "m_spline": "#:Spline", "m_objectToSpawn": "Prefabs/Post",
                                             "m_density": 5, "m_perFrame": 2})"));
    auto& placer = Find<VNGameplay::SplinePlacer>(rig, "");
    // Two copies a frame make five in three frames, 2 + 2 + 1; the fourth frame shows that nothing
    // is added afterwards.
    const int expected[] = {2, 4, 5, 5};
    for (int count : expected) {
        Frames(1);
        EXPECT_EQ(rig.GetTransform().ChildCount(), count);
    }
    EXPECT_TRUE(placer.IsDone());
    // Spreading the work must not change the spacing: t = k / 5, so the last copy, k = 4, is at x
    // = 2.4.
    for (int k = 0; k < 5; ++k) EXPECT_NEAR(rig.GetTransform().GetChild(k)->Position().x, 0.6f * k, 1e-4f);
}

}  // namespace
