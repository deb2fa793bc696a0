// The 3D renderer on a small world of its own in a real (software) context: unlit colours
// land where the camera sees them, lines face the camera, see-through surfaces blend over
// what is behind them, the ground lies under the horizon, and meshes sharing a material and
// a mesh cost one draw call however many there are.
#include "platform/render/Renderer.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "platform/loop/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/gl/GlBuffer.h"
#include "platform/window/Window.h"
#include "support/ScratchDir.h"

namespace {

using namespace engine;

// Every call makes a new Material, even for the same colour. Meshes share a material only when
// they are given the same returned reference, which the draw call test relies on.
AssetRef<Material> Flat(Color color, bool unlit = true) {
    auto m = std::make_shared<Material>();
    m->color = color;
    m->unlit = unlit;
    return {"test", m};
}

class RendererTest : public ::testing::Test {
protected:
    static constexpr int W = 96, H = 96;

    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (scripts/test.sh starts Xvfb)";
        WindowOptions options;
        options.size = {32, 32};
        options.visible = false;
        WindowFailure failure;
        std::string error;
        m_window = Window::Open(options, failure, error);
        if (!m_window) GTEST_SKIP() << "no GL context: " << error;
        ASSERT_TRUE(m_target.CreateColorDepth(W, H));
        gl::SetScreenTarget(&m_target);
        m_engine = std::make_unique<Engine>(EngineOptions{LANERUSH_TEST_CONTENT_DIR, m_data.Path(), true});
        GameObject& eye = m_engine->GetWorld().CreateGameObject("Eye");
        eye.GetTransform().SetPosition({0, 1, 0});
        eye.AddComponent<Camera>();
        m_renderer = std::make_unique<Renderer>(m_engine->GetResources());
        ASSERT_TRUE(m_renderer->Initialise()) << m_renderer->Error();
    }
    void TearDown() override {
        m_renderer.reset();
        m_engine.reset();
        gl::SetScreenTarget(nullptr);
    }

    GameObject& Cube(glm::vec3 at, const AssetRef<Material>& material, glm::vec3 scale = glm::vec3(1.0f),
                     const char* kind = "cube") {
        GameObject& o = m_engine->GetWorld().CreateGameObject("Cube");
        o.GetTransform().SetPosition(at);
        o.GetTransform().SetLocalScale(scale);
        auto& mesh = o.AddComponent<MeshRenderer>();
        mesh.SetMesh(kind);
        mesh.SetMaterial(material);
        return o;
    }
    std::vector<uint8_t> Draw() {
        m_renderer->Draw(m_engine->GetWorld(), {W, H});
        // Bound again so the pixels are read from the screen target, whatever target the
        // renderer's last pass used.
        gl::BindDefaultTarget();
        return gl::ReadPixelsTopDown(W, H);
    }
    static std::array<int, 3> At(const std::vector<uint8_t>& p, int x, int y) {
        size_t i = (static_cast<size_t>(y) * W + static_cast<size_t>(x)) * 4;
        return {p[i], p[i + 1], p[i + 2]};
    }

    // First member, so it is destroyed last and the directory outlives the engine that was given
    // its path.
    testsupport::ScratchDir m_data{"lanerush-renderer"};
    std::unique_ptr<Window> m_window;
    gl::GlRenderTarget m_target;
    std::unique_ptr<Engine> m_engine;
    std::unique_ptr<Renderer> m_renderer;
};

TEST_F(RendererTest, WhatTheCameraSeesLandsWhereItStands) {
    // Centred at eye height straight ahead, so it covers the middle of the picture; its front face
    // is at z = 5.5.
    Cube({0, 1, 6}, Flat({1, 0, 0, 1}));
    GameObject& lineObject = m_engine->GetWorld().CreateGameObject("Line");
    auto& line = lineObject.AddComponent<LineRenderer>();
    line.SetPositions({{-3, 2.2f, 6}, {3, 2.2f, 6}});
    line.SetWidth(0.4f);
    line.SetMaterial(Flat({0, 1, 0, 1}));
    auto p = Draw();
    EXPECT_EQ(At(p, W / 2, H / 2), (std::array<int, 3>{255, 0, 0})) << "the unlit cube straight ahead";
    // 1.2 units above the eye at 6 ahead, with a 60 degree field of view: about a fifth of
    // the half-height above the centre.
    const int lineY = H / 2 - static_cast<int>(1.2f / (6.0f * std::tan(glm::radians(30.0f))) * (H / 2));
    // At distance 6 the half-height seen is 6 * tan(30°) = 3.46, so the line is 1.2 / 3.46 * 48 =
    // 16.6 pixels up, cut to 16: row 32. The column 30 pixels right of the centre is about 2.2
    // units out, still on the line, which ends at 3, and well clear of the cube.
    EXPECT_EQ(At(p, W / 2 + 30, lineY), (std::array<int, 3>{0, 255, 0})) << "the line, facing the camera";
    // Column 2 lies outside the line, whose ends fall near columns 6 and 90. The colours are
    // compared by margins, so shading of the sky and ground may vary.
    auto top = At(p, 2, 1), bottom = At(p, 2, H - 2);
    EXPECT_GT(top[2], top[0] + 40) << "sky above the horizon";
    EXPECT_GT(bottom[1], bottom[0] + 30) << "ground below it";
    EXPECT_GT(bottom[1], bottom[2] + 30);
}

// A shake moves the picture and leaves the camera where it stands: the eye shifts along the
// camera's own right, so what stood straight ahead is drawn to the left.
TEST_F(RendererTest, AViewOffsetMovesThePictureButNotTheCamera) {
    Cube({0, 1, 6}, Flat({1, 0, 0, 1}));
    Camera& camera = *m_engine->GetWorld().FindFirstComponent<Camera>();
    camera.SetViewOffset({1.0f, 0.0f, 0.0f});
    auto p = Draw();
    EXPECT_EQ(camera.GetTransform().Position(), glm::vec3(0, 1, 0));
    EXPECT_NE(At(p, W / 2, H / 2), (std::array<int, 3>{255, 0, 0})) << "the cube stayed in the middle";
    // One unit at 6 ahead, with a 60 degree field of view on a square: a sixth of the half-width
    // times the cotangent of 30 degrees, some 14 pixels.
    const int shift = static_cast<int>(std::lround(1.0f / (6.0f * std::tan(glm::radians(30.0f))) * (W / 2)));
    EXPECT_EQ(At(p, W / 2 - shift, H / 2), (std::array<int, 3>{255, 0, 0})) << "the cube, moved left";

    // Turned to look along +x, the camera's right is -z: the offset follows the turn.
    camera.GetTransform().SetRotation(EulerDegrees({0, 90, 0}));
    EXPECT_NEAR(glm::distance(camera.EyePosition(), glm::vec3(0, 1, -1)), 0.0f, 1e-5f);
}

TEST_F(RendererTest, ASeeThroughSurfaceBlendsOverWhatIsBehindIt) {
    // The opaque cube is three units wide and its front face, at z = 6.5, fills the view behind
    // the quad's centre.
    Cube({0, 1, 8}, Flat({1, 0, 0, 1}), glm::vec3(3.0f));
    Cube({0, 1, 4}, Flat({0, 0, 1, 0.5f}), glm::vec3(1.0f), "quad");
    auto p = Draw();
    auto c = At(p, W / 2, H / 2);
    // Half of the quad's blue over the cube's red is 0.5 * 255 = 127.5 for both channels, and the
    // tolerance absorbs rounding. Green must stay exactly 0, since sky or ground showing through
    // would add some.
    EXPECT_NEAR(c[0], 128, 3);
    EXPECT_EQ(c[1], 0);
    EXPECT_NEAR(c[2], 128, 3);
}

TEST_F(RendererTest, MeshesSharingMaterialAndMeshAreOneDrawCall) {
    auto red = Flat({1, 0, 0, 1}, false);
    Cube({0, 1, 6}, red);
    Draw();
    const int one = m_renderer->Stats().drawCalls;
    for (int i = 1; i < 12; ++i) Cube({static_cast<float>(i % 4) - 1.5f, 1.0f + static_cast<float>(i / 4), 9}, red);
    auto p = Draw();
    EXPECT_EQ(m_renderer->Stats().drawCalls, one)
        << "twelve cubes of one material: still one draw (and one shadow draw)";
    EXPECT_EQ(m_renderer->Stats().meshes, 12);
    Cube({2, 1, 6}, Flat({0, 0, 1, 1}, false));
    Draw();
    EXPECT_EQ(m_renderer->Stats().drawCalls, one + 2) << "another material: its draw and its shadow draw";
}

TEST_F(RendererTest, WhatNeitherTheCameraNorTheLightSeesCostsNoDraw) {
    auto red = Flat({1, 0, 0, 1}, false);
    Draw();
    const int empty = m_renderer->Stats().drawCalls;
    GameObject& cube = Cube({0, 1, 6}, red);
    Draw();
    EXPECT_EQ(m_renderer->Stats().drawCalls, empty + 2) << "in view: its draw and its shadow draw";
    // Just behind the eye the light's box still holds it: its shadow may fall into view.
    cube.GetTransform().SetPosition({0, 1, -3});
    Draw();
    EXPECT_EQ(m_renderer->Stats().drawCalls, empty + 1) << "behind the eye: the shadow draw alone";
    cube.GetTransform().SetPosition({0, 1, -300});
    Draw();
    EXPECT_EQ(m_renderer->Stats().drawCalls, empty) << "far behind: nothing";
    cube.GetTransform().SetPosition({0, 1, 6});
    Draw();
    EXPECT_EQ(m_renderer->Stats().drawCalls, empty + 2) << "back in view";
}

TEST_F(RendererTest, AtHalfTheRenderScaleTheSceneStillFillsTheScreen) {
    Cube({0, 1, 6}, Flat({1, 0, 0, 1}));
    const auto full = Draw();
    EXPECT_EQ(m_renderer->RenderScale(), 1.0f);
    m_renderer->SetRenderScale(0.5f);
    const auto half = Draw();
    EXPECT_EQ(m_renderer->RenderScale(), 0.5f);
    EXPECT_EQ(At(half, W / 2, H / 2), (std::array<int, 3>{255, 0, 0})) << "the cube still straight ahead";
    // Every corner of the screen holds what it held at full scale, give or take the filter.
    for (auto [x, y] : {std::pair{2, 1}, std::pair{W - 3, 1}, std::pair{2, H - 2}, std::pair{W - 3, H - 2}}) {
        const auto a = At(full, x, y), b = At(half, x, y);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(a[c], b[c], 12) << x << "," << y;
    }
    m_renderer->SetRenderScale(0.1f);
    Draw();
    EXPECT_EQ(m_renderer->RenderScale(), 0.5f) << "clamped to the least scale";
    m_renderer->SetRenderScale(1.0f);
    EXPECT_EQ(Draw(), full) << "back at full scale: the very same picture";
}

}  // namespace
