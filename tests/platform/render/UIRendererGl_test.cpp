// UIRenderer against a real (software) context: what its program draws for colour quads,
// fills, rounded corners, sprites, missing sprites and outlined text lands where the layout
// says, whichever of the program's variants a batch is drawn with.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>

#include "platform/content/ResourceStore.h"
#include "platform/object/World.h"
#include "platform/render/UIRenderer.h"
#include "platform/render/gl/GlBuffer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/RectTransform.h"
#include "platform/window/Window.h"
#include "support/GlTestContext.h"

namespace {

using namespace engine;

// Draws a canvas into a 200 x 200 target and reads the pixels back. A test adds boxes to the
// canvas, calls Draw once and then samples with At or Count, which read the copy Draw left in
// m_pixels. The canvas has no scaler, so one unit is one pixel.
class UIRendererGl : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        // On a machine that cannot provide a context the test is skipped with the reason, not
        // failed.
        if (!testsupport::OpenGlTestContext(m_window, m_target, W, H, why)) GTEST_SKIP() << why;
        // Opaque black is what the tests expect wherever nothing was drawn.
        gl::Clear(0, 0, 0, 1);
        m_canvas = &m_world.CreateGameObject("Canvas");
        m_canvas->AddComponent<Canvas>();
    }
    // Also runs after a skipped SetUp, when m_renderer is still null and the reset does nothing.
    // The renderer is released here while m_window still exists.
    void TearDown() override {
        m_renderer.reset();
        gl::SetScreenTarget(nullptr);
    }
    // A child of the canvas at (x, y) with size (w, h), canvas units = pixels, origin bottom left.
    GameObject& Box(const char* name, float x, float y, float w, float h) {
        GameObject& object = m_world.CreateGameObject(name, &m_canvas->GetTransform());
        auto& rect = object.AddComponent<RectTransform>();
        // With anchors and pivot all at the bottom left, the position is simply the box's lower
        // left corner.
        rect.anchorMin = rect.anchorMax = rect.pivot = {0, 0};
        rect.anchoredPosition = {x, y};
        rect.sizeDelta = {w, h};
        return object;
    }
    Image& Fill(GameObject& object, Color color) {
        auto& image = object.AddComponent<Image>();
        image.color = color;
        return image;
    }
    // Makes a new renderer, so DrawCalls() afterwards speaks for this one draw. The target was
    // cleared in SetUp, not here.
    void Draw() {
        m_renderer = std::make_unique<UIRenderer>(m_resources);
        m_renderer->DrawCanvases(m_world, {W, H});
        m_pixels = gl::ReadPixelsTopDown(W, H);
    }
    // RGB at (x, y) counted from the bottom left, as the canvas counts.
    std::array<int, 3> At(int x, int y) const {
        // The rows were read top first, so y is flipped: At(30, 30) reads row 169 and starts at
        // byte (169 * 200 + 30) * 4 = 135320. Each pixel has four bytes, of which the last is
        // dropped. Coordinates must stay within 0 to 199, as there is no check.
        size_t i = (static_cast<size_t>(H - 1 - y) * W + static_cast<size_t>(x)) * 4;
        return {m_pixels[i], m_pixels[i + 1], m_pixels[i + 2]};
    }
    // Counts matching pixels with x1 and y1 left out, so Count(0, 0, W, 50, ...) covers rows 0 to
    // 49. The test is a plain function pointer, so a lambda passed here cannot capture.
    int Count(int x0, int y0, int x1, int y1, bool (*is)(std::array<int, 3>)) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += is(At(x, y));
        return n;
    }

    static constexpr int W = 200, H = 200;
    // Declared before the target and the renderer, so it is destroyed after them.
    std::unique_ptr<Window> m_window;
    gl::GlRenderTarget m_target;
    ResourceStore m_resources{LANERUSH_TEST_CONTENT_DIR};
    World m_world;
    GameObject* m_canvas = nullptr;
    std::unique_ptr<UIRenderer> m_renderer;
    std::vector<uint8_t> m_pixels;
};

using RGB = std::array<int, 3>;

TEST_F(UIRendererGl, ColourFillsCornersAndMissingSprites) {
    Image& bar = Fill(Box("Bar", 10, 10, 100, 40), {1, 0, 0, 1});
    bar.fillMethod = FillMethod::Horizontal;
    bar.SetFillAmount(0.5f);
    // A radius of 20 on a box 40 high makes the left end a half circle around (30, 80). Pixel (11,
    // 61) is about 26 away from that centre and stays black; (11, 80) is under 20 away and is
    // green.
    Fill(Box("Pill", 10, 60, 100, 40), {0, 1, 0, 1}).cornerRadius = 20;
    Fill(Box("Lost", 130, 10, 40, 40), {1, 1, 1, 1}).sprite = "no_such_sprite";
    Image& dial = Fill(Box("Dial", 130, 60, 60, 60), {0, 0, 1, 1});
    dial.fillMethod = FillMethod::Radial360;
    dial.SetFillAmount(0.25f);
    Draw();
    // The bar spans x from 10 to 110, so half a fill ends at x = 60, between the two sampled
    // points.
    EXPECT_EQ(At(30, 30), (RGB{255, 0, 0})) << "the filled half";
    EXPECT_EQ(At(90, 30), (RGB{0, 0, 0})) << "the empty half";
    EXPECT_EQ(At(60, 80), (RGB{0, 255, 0})) << "the pill's middle";
    EXPECT_EQ(At(11, 61), (RGB{0, 0, 0})) << "a rounded corner leaves the corner out";
    EXPECT_EQ(At(11, 80), (RGB{0, 255, 0})) << "the straight edge stays";
    EXPECT_EQ(At(150, 30), (RGB{255, 0, 255})) << "a missing sprite stands in magenta";
    // A quarter of a clock face, clockwise from twelve: the upper right only.
    EXPECT_EQ(At(175, 105), (RGB{0, 0, 255}));
    EXPECT_EQ(At(145, 105), (RGB{0, 0, 0}));
    EXPECT_EQ(At(175, 75), (RGB{0, 0, 0}));
    EXPECT_GE(m_renderer->DrawCalls(), 1);
    EXPECT_LE(m_renderer->DrawCalls(), 2) << "colour quads and the stand-in share a batch";
}

// A batch is drawn by the program's variant for just the features its quads use: each
// feature alone on the canvas still looks as it does beside the others.
TEST_F(UIRendererGl, EachFeatureAloneInItsBatchStillDraws) {
    enum class Thing { Pill, Dial, Glow };
    auto make = [this](Thing thing) {
        if (thing == Thing::Pill) Fill(Box("Pill", 10, 60, 100, 40), {0, 1, 0, 1}).cornerRadius = 20;
        if (thing == Thing::Dial) {
            Image& dial = Fill(Box("Dial", 130, 60, 60, 60), {0, 0, 1, 1});
            dial.fillMethod = FillMethod::Radial360;
            dial.SetFillAmount(0.25f);
        }
        if (thing == Thing::Glow) Fill(Box("Glow", 20, 20, 128, 128), {1, 1, 1, 1}).sprite = "glow";
    };
    struct Case {
        const char* what;
        Thing thing;
        int x, y;
        RGB expected;
    };
    const Case cases[] = {
        {"a pill's rounded corner", Thing::Pill, 11, 61, {0, 0, 0}},
        {"a pill's middle", Thing::Pill, 60, 80, {0, 255, 0}},
        {"a dial's empty three quarters", Thing::Dial, 145, 105, {0, 0, 0}},
        {"a dial's filled quarter", Thing::Dial, 175, 105, {0, 0, 255}},
        {"a soft sprite's clear corner", Thing::Glow, 21, 21, {0, 0, 0}},
        {"a soft sprite's bright middle", Thing::Glow, 84, 84, {249, 249, 249}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Transform*> children = m_canvas->GetTransform().Children();
        for (Transform* child : children) m_world.Destroy(child->GetGameObject());
        m_world.ProcessDestructions();
        gl::Clear(0, 0, 0, 1);
        make(c.thing);
        Draw();
        const RGB got = At(c.x, c.y);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], c.expected[i], 2) << "channel " << i;
    }
}

TEST_F(UIRendererGl, TextIsDrawnInItsColourInsideItsOutline) {
    GameObject& word = Box("Word", 20, 50, 160, 100);
    auto& text = word.AddComponent<Text>();
    text.text = "HI";
    text.fontSize = 80;
    text.alignment = TextAlignment::MiddleCenter;
    text.color = {1, 0.8f, 0, 1};
    text.font.path = "Fonts/UI";
    text.font.asset = m_resources.LoadAsset<FontAsset>("Fonts/UI");
    Draw();
    // The text colour (1, 0.8, 0) is about (255, 204, 0) in bytes. The ranges leave some room
    // around that, while blended edge pixels between fill and outline mostly fall in neither
    // group.
    auto gold = [](RGB c) { return c[0] > 230 && c[1] > 180 && c[1] < 225 && c[2] < 40; };
    auto navy = [](RGB c) { return c[0] < 40 && c[1] < 45 && c[2] > 45 && c[2] < 80; };
    int fill = Count(20, 50, 180, 150, gold);
    int outline = Count(20, 50, 180, 150, navy);
    EXPECT_GT(fill, 1200) << "solid letter strokes";
    EXPECT_GT(outline, 300) << "the font asset's navy outline around them";
    // The two strips are the full-width rows below and above the label's box, which spans y from
    // 50 to 150.
    EXPECT_EQ(Count(0, 0, W, 50, gold) + Count(0, 150, W, H, gold), 0) << "nothing outside the label's rectangle";
    // The H's left stem, a third of the way up: inside the letter, not in the gap beside it.
    int stems = 0;
    // Counts the places where gold begins, going left to right, so a stem adds one however wide it
    // is. Row 90 lies below the label's middle at 100; a row through the H's crossbar would join
    // its two stems into a single run.
    for (int x = 20; x < 180; ++x) stems += gold(At(x, 90)) && !gold(At(x - 1, 90));
    EXPECT_EQ(stems, 3) << "H has two stems and I one, crossed by one row";
}

}  // namespace
