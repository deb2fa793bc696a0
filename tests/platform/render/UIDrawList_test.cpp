/*
 * Checks how a world of canvases or text meshes is turned into quads and batches, by reading that
 * data back rather than any pixels. The fixture fills a content directory, instantiates one prefab
 * HUD and points a draw list at the engine's resources; a test then changes the world, rebuilds
 * the list and compares bounds, colours and order. Canvas tests work in framebuffer pixels, twice
 * the prefab's canvas units, while the text mesh tests read corners in world space. The draw list
 * refers to the asset cache and the cache to the engine's resources, so they are built in that
 * order and released in reverse.
 */
#include "platform/render/UIDrawList.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/content/ComponentRegistry.h"
#include "platform/content/ResourceStore.h"
#include "platform/content/Template.h"
#include "platform/object/EngineTestSupport.h"
#include "platform/render/TextMesh.h"
#include "platform/render/UIAssets.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIComponents.h"

namespace {

using engine::UIDrawList;
using engine::UIQuad;
using engine::UIQuadKind;
using ::testing::HasSubstr;

const std::filesystem::path REAL_CONTENT = LANERUSH_TEST_CONTENT_DIR;

// Canvas units are 2 pixels (540 x 960 reference on a 1080 x 1920 framebuffer).
constexpr const char* HUD = R"({
  "name": "Hud",
  "components": [ { "type": "Canvas" }, { "type": "CanvasScaler", "referenceResolution": [540, 960] },
                  { "type": "EventSystem" } ],
  "children": [
    { "name": "Back", "components": [
        { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
        { "type": "Image", "color": "#102030", "raycastTarget": false } ] },
    { "name": "Ring", "components": [
        { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
          "anchoredPosition": [10, 10], "sizeDelta": [50, 50] },
        { "type": "Image", "sprite": "ring", "raycastTarget": false } ] },
    { "name": "Lost", "components": [
        { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
          "anchoredPosition": [100, 10], "sizeDelta": [50, 50] },
        { "type": "Image", "sprite": "nothing_here", "color": [1, 1, 1, 0.5], "raycastTarget": false } ] },
    { "name": "Go", "components": [
        { "type": "RectTransform", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5],
          "anchoredPosition": [0, 0], "sizeDelta": [200, 60] },
        { "type": "Image", "color": "#FF8800", "cornerRadius": 500 },
        { "type": "Button" } ],
      "children": [
        { "name": "Label", "components": [
            { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
            { "type": "Text", "text": "GO", "font": "Fonts/Test", "fontSize": 40, "alignment": "MiddleCenter" } ] } ] },
    { "name": "Hidden", "active": false, "components": [
        { "type": "RectTransform", "sizeDelta": [30, 30] }, { "type": "Image", "color": "#00FF00" } ] },
    { "name": "Half", "components": [
        { "type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1], "sizeDelta": [40, 40] },
        { "type": "Image", "fillAmount": 0.5, "fillMethod": "Radial360" } ] },
    { "name": "RingAgain", "components": [
        { "type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0], "sizeDelta": [40, 40] },
        { "type": "Image", "sprite": "ring" } ] } ] })";

class UIDrawListTest : public enginetest::EngineFixture {
protected:
    void SetUp() override {
        engine::RegisterUIComponents();
        // copy_file does not create missing directories, so both must exist before the copies
        // below.
        std::filesystem::create_directories(ContentDir() / "Fonts");
        std::filesystem::create_directories(ContentDir() / "Sprites");
        // Without an overwrite option copy_file fails when the target exists, so the content
        // directory has to start without these files for each test.
        std::filesystem::copy_file(REAL_CONTENT / "Fonts/DejaVuSans-Bold.ttf",
                                   ContentDir() / "Fonts/DejaVuSans-Bold.ttf");
        std::filesystem::copy_file(REAL_CONTENT / "Sprites/ring.png", ContentDir() / "Sprites/ring.png");
        std::filesystem::copy_file(REAL_CONTENT / "Sprites/hand.png", ContentDir() / "Sprites/hand.png");
        // An outlined font yields two quads per glyph, one for the outline and one for the fill.
        // The glyph counts in the tests rest on this.
        WriteContent("Fonts/Test.json",
                     R"({ "file": "Fonts/DejaVuSans-Bold.ttf", "outline": "#000000", "outlineWidth": 0.1 })");
        WriteContent("Prefabs/Hud.json", HUD);
        MakeEngine();
        auto tmpl = GetEngine().GetResources().LoadTemplate("Prefabs/Hud");
        m_hud = &engine::Instantiate(GetWorld(), *tmpl, nullptr, nullptr, nullptr, &GetEngine().GetResources());
        m_assets = std::make_unique<engine::UIAssets>(GetEngine().GetResources());
        m_list = std::make_unique<UIDrawList>(*m_assets);
    }
    // Released in reverse order of construction: the list refers to the assets, and the assets
    // were built on resources that belong to the engine.
    void TearDown() override {
        m_list.reset();
        m_assets.reset();
        EngineFixture::TearDown();
    }
    void Draw() {
        // Cleared first, so that a second Draw in one test leaves the quads of the latest frame
        // alone in the list.
        m_list->Clear();
        m_list->AddCanvases(GetWorld(), {1080, 1920});
    }
    engine::GameObject& Child(const std::string& name) { return m_hud->GetTransform().Find(name)->GetGameObject(); }
    // Returns copies, which stay usable after the next Draw. Pointers from SolidAt refer into the
    // list itself and do not outlive its Clear.
    std::vector<UIQuad> Quads(UIQuadKind kind) {
        std::vector<UIQuad> out;
        for (const UIQuad& q : m_list->Quads())
            if (q.kind == kind) out.push_back(q);
        return out;
    }
    // The topmost solid quad whose bounds centre on a point.
    const UIQuad* SolidAt(glm::vec2 centre) {
        // Later quads are painted over earlier ones, so the loop runs to the end and keeps the
        // last match. Null means that no solid quad is centred within half a pixel of the point.
        const UIQuad* found = nullptr;
        for (const UIQuad& q : m_list->Quads())
            if (q.kind == UIQuadKind::Solid && glm::distance(q.Bounds().Center(), centre) < 0.5f) found = &q;
        return found;
    }

    // Not owned here: the world holds the instantiated prefab.
    engine::GameObject* m_hud = nullptr;
    std::unique_ptr<engine::UIAssets> m_assets;
    std::unique_ptr<UIDrawList> m_list;
};

TEST_F(UIDrawListTest, DrawsTheTreeInOrderThroughTheScaler) {
    Draw();
    const auto& quads = m_list->Quads();
    ASSERT_FALSE(quads.empty());
    EXPECT_EQ(quads.front().Bounds(), (engine::UIRect{{0, 0}, {1080, 1920}})) << "the backdrop fills the framebuffer";
    // Ring and RingAgain. Lost also names a sprite, but its file is missing, so it comes out as a
    // solid quad instead.
    EXPECT_EQ(Quads(UIQuadKind::Sprite).size(), 2u);
    // Ring sits at (10, 10) with size 50 in canvas units; doubled, that is (20, 20) to (120, 120).
    EXPECT_EQ(Quads(UIQuadKind::Sprite)[0].Bounds(), (engine::UIRect{{20, 20}, {120, 120}}));
    std::vector<UIQuad> glyphs = Quads(UIQuadKind::Glyph);
    ASSERT_EQ(glyphs.size(), 4u) << "G and O, outlines first, then fills";
    EXPECT_EQ(glyphs[0].color, glm::vec4(0, 0, 0, 1)) << "the font asset's outline colour";
    // Quads 0 and 1 are the outlines of G and O, 2 and 3 their fills. An outline has an edge below
    // the 0.5 of a fill, which tells the two apart.
    EXPECT_LT(glyphs[0].outlineEdge, 0.5f);
    EXPECT_EQ(glyphs[2].color, glm::vec4(1, 1, 1, 1));
    EXPECT_EQ(glyphs[2].outlineEdge, 0.5f);
    // Outline and fill of one letter cover the same box; the difference lies in the edge value,
    // not in the quad's size.
    EXPECT_EQ(glyphs[0].Bounds(), glyphs[2].Bounds());
    // Pure green belongs to the inactive Hidden object and to nothing else in the prefab, so one
    // green quad would give it away.
    for (const UIQuad& q : quads) EXPECT_NE(q.color, glm::vec4(0, 1, 0, 1)) << "an inactive object is not drawn";

    // Go is centred on the 540 x 960 canvas, at (270, 480), hence pixel (540, 960). Its 200 x 60
    // units become 400 x 120 pixels, and half of 120 is the 60 that caps the requested radius of
    // 500.
    const UIQuad* go = SolidAt({540, 960});
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->Bounds(), (engine::UIRect{{340, 900}, {740, 1020}}));
    EXPECT_FLOAT_EQ(go->cornerRadius, 60.0f) << "the radius is held to half the shorter side";
    for (const UIQuad& g : glyphs) {
        EXPECT_GE(g.Bounds().min.x, 340.0f);
        EXPECT_LE(g.Bounds().max.x, 740.0f);
    }
    // Half hangs from the top right corner and is 80 pixels square, from (1000, 1840) to (1080,
    // 1920). Its centre is found although half of it is empty: the quad keeps its full bounds and
    // carries the fill as data.
    const UIQuad* half = SolidAt({1040, 1880});
    ASSERT_NE(half, nullptr);
    // The quad stores the enum value plus one, so casting it straight back to FillMethod would
    // give the wrong method.
    EXPECT_EQ(half->fillMethod, 1 + static_cast<int>(engine::FillMethod::Radial360));
    EXPECT_FLOAT_EQ(half->fillAmount, 0.5f);

    // A second canvas with a lower sorting order is drawn first, whatever its creation order.
    engine::GameObject& under = GetWorld().CreateGameObject("Under");
    // This canvas is created after the HUD, so creation order alone would put its blue image last.
    under.AddComponent<engine::Canvas>().SetSortingOrder(-1);
    engine::GameObject& fill = GetWorld().CreateGameObject("Fill", &under.GetTransform());
    fill.AddComponent<engine::Image>().color = {0, 0, 1, 1};
    Draw();
    EXPECT_EQ(m_list->Quads().front().color, glm::vec4(0, 0, 1, 1));
}

TEST_F(UIDrawListTest, AMissingSpriteIsAMagentaBoxAndOneMessage) {
    // Drawn twice, since the point is that a missing sprite is reported once and not again with
    // each frame.
    Draw();
    Draw();
    // Lost spans (100, 10) to (150, 60) in canvas units; its centre (125, 35) doubles to (250,
    // 70).
    const UIQuad* lost = SolidAt({250, 70});
    ASSERT_NE(lost, nullptr);
    EXPECT_EQ(lost->color, glm::vec4(1, 0, 1, 0.5f)) << "magenta, at the image's own opacity";
    ASSERT_EQ(m_assets->Problems().size(), 1u);
    EXPECT_THAT(m_assets->Problems()[0], HasSubstr("Sprites/nothing_here.png"));
}

TEST_F(UIDrawListTest, APressedButtonSinksAndAButtonThatCannotBeUsedFades) {
    Draw();
    // Copied by value, because the next Draw clears the quad that SolidAt points at.
    const UIQuad up = *SolidAt({540, 960});
    std::vector<UIQuad> glyphsUp = Quads(UIQuadKind::Glyph);

    GetEngine().GetInput().QueuePress({540, 960});
    GetEngine().Tick();
    // Confirms that the queued press reached the button during the tick; otherwise the comparisons
    // below would set two unpressed buttons against each other.
    ASSERT_NE(GetWorld().FindFirstComponent<engine::EventSystem>()->PressedButton(), nullptr);
    Draw();
    // The same centre still finds the button, which shows that it shrinks about its middle and
    // does not shift.
    const UIQuad* down = SolidAt({540, 960});
    ASSERT_NE(down, nullptr);
    EXPECT_NEAR(down->Bounds().Width(), up.Bounds().Width() * UIDrawList::PRESSED_SCALE, 0.01f);
    EXPECT_NEAR(down->color.x, up.color.x * UIDrawList::PRESSED_SHADE, 1e-4f);
    // Pressing darkens the colour but leaves the opacity alone; disabling, further down, changes
    // the opacity.
    EXPECT_EQ(down->color.w, up.color.w);
    std::vector<UIQuad> glyphsDown = Quads(UIQuadKind::Glyph);
    ASSERT_EQ(glyphsDown.size(), glyphsUp.size());
    EXPECT_LT(glyphsDown[0].Bounds().Width(), glyphsUp[0].Bounds().Width()) << "the label sinks with its button";

    // The release lands at (0, 0), outside the button, and ends the press, so the next draw shows
    // the disabled look without the pressed scale mixed in.
    GetEngine().GetInput().QueueRelease({0, 0});
    GetEngine().Tick();
    Child("Go").GetComponent<engine::Button>()->SetInteractable(false);
    Draw();
    const UIQuad* locked = SolidAt({540, 960});
    ASSERT_NE(locked, nullptr);
    EXPECT_EQ(locked->Bounds(), up.Bounds());
    EXPECT_NEAR(locked->color.w, up.color.w * UIDrawList::DISABLED_ALPHA, 1e-4f);
}

TEST_F(UIDrawListTest, TransformScaleAndMoveShowWithoutChangingTheLayout) {
    Child("Go").GetTransform().SetLocalScale({2, 2, 1});
    Child("Go").GetTransform().SetLocalPosition({10, 0, 0});
    Draw();
    // The centre moves from 540 to 560. Scaling by 2 about it turns 400 x 120 pixels into 800 x
    // 240, hence x from 160 to 960 and y from 840 to 1080.
    const UIQuad* big = SolidAt({560, 960});
    ASSERT_NE(big, nullptr) << "moved 10 canvas units, 20 pixels";
    EXPECT_EQ(big->Bounds(), (engine::UIRect{{160, 840}, {960, 1080}}));
    // The layout rectangle ignores the transform's scale and offset, so the area that takes the
    // pointer stays where the layout put it.
    EXPECT_EQ(engine::ScreenRect(Child("Go")), (engine::UIRect{{340, 900}, {740, 1020}})) << "what the pointer hits";
}

TEST_F(UIDrawListTest, QuadsShareADrawCallUntilATextureChanges) {
    Draw();
    // Colour quads, one sprite, one glyph page and the same sprite again: nothing forces a split.
    ASSERT_EQ(m_list->Batches().size(), 1u);
    // RingAgain is the last child, so its new texture conflicts with the ring already in the batch
    // after the rest of the HUD has been added.
    Child("RingAgain").GetComponent<engine::Image>()->sprite = "hand";
    Draw();
    ASSERT_EQ(m_list->Batches().size(), 2u);
    const auto& batches = m_list->Batches();
    EXPECT_EQ(batches[0].first, 0);
    // Batches are ranges over the one quad list: the second starts where the first ends, and
    // together they cover it without a gap or overlap.
    EXPECT_EQ(batches[1].first, batches[0].count);
    EXPECT_EQ(batches[0].count + batches[1].count, static_cast<int>(m_list->Quads().size()));
    EXPECT_NE(batches[0].sprite, batches[1].sprite);
    // One batch can hold a sprite and a font page together, which is why text between two images
    // did not split it.
    EXPECT_NE(batches[0].font, nullptr);
}

TEST_F(UIDrawListTest, LabelsFaceTheCameraAndHideBehindIt) {
    engine::AssetRef<engine::FontAsset> font;
    // The reference is made in code, so both its path and its loaded asset are filled in by hand.
    font.path = "Fonts/Test";
    font.asset = GetEngine().GetResources().LoadAsset<engine::FontAsset>("Fonts/Test");
    auto label = [&](const char* text, glm::vec3 at) {
        engine::GameObject& object = GetWorld().CreateGameObject(text);
        object.GetTransform().SetPosition(at);
        auto& mesh = object.AddComponent<engine::TextMesh>();
        mesh.SetText(text);
        mesh.SetFont(font);
    };
    // Added nearest first, so the order expected below has to come from sorting by depth. From the
    // camera at z = -10 the labels lie at depths 10, 20 and -20.
    label("2nd", {0, 0, 0});
    label("4th", {0, 0, 10});
    label("behind", {0, 0, -30});
    // A left-handed camera at z = -10 looking along +z, as the game's camera is.
    glm::mat4 view = glm::lookAtLH(glm::vec3(0, 0, -10), glm::vec3(0, 0, 0), glm::vec3(0, 1, 0));
    glm::mat4 projection = glm::perspectiveLH_NO(glm::radians(50.0f), 0.5625f, 0.3f, 100.0f);
    m_list->Clear();
    m_list->AddTextMeshes(GetWorld(), view, projection);
    const auto& quads = m_list->Quads();
    ASSERT_EQ(quads.size(), 12u) << "two labels of three outlined glyphs; the one behind the camera is left out";
    EXPECT_FLOAT_EQ(quads[0].corners[0].z, 10.0f) << "the farther label first";
    // Corner 0 is the lower left, 1 the lower right, 2 the one opposite 0, and 3 the upper left.
    for (const UIQuad& q : quads) {
        EXPECT_FLOAT_EQ(q.corners[0].z, q.corners[2].z) << "in a plane facing the camera";
        EXPECT_LT(q.corners[0].x, q.corners[1].x) << "reading left to right on screen";
        EXPECT_LT(q.corners[0].y, q.corners[3].y);
        EXPECT_EQ(q.color, q.outlineEdge < 0.5f ? glm::vec4(0, 0, 0, 1) : glm::vec4(1, 1, 1, 1))
            << "the font asset's colours";
    }
    // Glyphs run along the camera's right axis, centred on the label.
    float left = quads[9].corners[0].x, right = quads[11].corners[1].x;
    // Quads 6 to 11 are the nearer label, outlines before fills, so 9 and 11 are the fills of its
    // first and last glyph. The label stands at x = 0, so its outer edges nearly cancel out.
    EXPECT_NEAR(left + right, 0.0f, 0.2f);
}

// A label bounds its height on screen and fades with distance: near and far, the same label
// is drawn no taller than its cap and no smaller than its floor, and past its fade it is gone.
TEST_F(UIDrawListTest, ALabelKeepsItsScreenHeightInItsBoundsAndFadesFarAway) {
    engine::AssetRef<engine::FontAsset> font;
    font.path = "Fonts/Test";
    font.asset = GetEngine().GetResources().LoadAsset<engine::FontAsset>("Fonts/Test");
    // The camera stands at the origin and looks along +z, so a label's z is also its distance.
    glm::mat4 view = glm::lookAtLH(glm::vec3(0, 0, 0), glm::vec3(0, 0, 1), glm::vec3(0, 1, 0));
    glm::mat4 projection = glm::perspectiveLH_NO(glm::radians(50.0f), 0.5625f, 0.3f, 200.0f);
    // The drawn height of a one-glyph label at `distance` as a share of the view's height,
    // and its glyphs' opacity.
    auto drawn = [&](float distance, bool bounded) {
        engine::GameObject& object = GetWorld().CreateGameObject("label");
        object.GetTransform().SetPosition({0, 0, distance});
        auto& mesh = object.AddComponent<engine::TextMesh>();
        mesh.SetText("H");
        mesh.SetFont(font);
        if (bounded) {
            mesh.SetScreenHeightBounds(0.02f, 0.05f);
            mesh.SetFade(40.0f, 60.0f);
        }
        m_list->Clear();
        m_list->AddTextMeshes(GetWorld(), view, projection);
        // Stays at zero height and zero opacity when the label produced no quads, which the last
        // check in this test relies on.
        std::pair<float, float> result{0.0f, 0.0f};
        if (!m_list->Quads().empty()) {
            const UIQuad& q = m_list->Quads().back();
            // Height times projection[1][1] over distance gives the height in clip units. The view
            // is 2 of those tall, hence the final 0.5. The last quad is the glyph's fill, as
            // outlines come first.
            result = {(q.corners[3].y - q.corners[0].y) * projection[1][1] / distance * 0.5f, q.color.w};
        }
        // Destroyed, and a frame run to carry that out, so that the next call does not find this
        // label beside its own.
        GetWorld().Destroy(object);
        GetEngine().TickFrames(1);
        return result;
    };
    const float near = drawn(1.0f, false).first, far = drawn(50.0f, false).first;
    ASSERT_GT(near, 0.05f) << "unbounded, a near label is huge";
    ASSERT_LT(far, 0.02f) << "and a far one tiny";
    // The glyph's box against the line's height, the same at every distance: what a bound on
    // the line comes to in a drawn glyph.
    const float glyph = near / (0.5f * projection[1][1] / 1.0f * 0.5f);
    // The height here is that of the whole line as a share of the view; the check multiplies it by
    // the glyph's share of a line.
    struct Case {
        float distance, height, minOpacity, maxOpacity;
    };
    // Unbounded, a line covers about 0.536 / distance: 0.536 at 1 and 0.0536 at 10, both above the
    // cap of 0.05, then 0.0153 at 35 and 0.0107 at 50, both below the floor of 0.02. Distance 50
    // is halfway through the fade from 40 to 60, so a wide range of opacity is accepted there.
    const Case cases[] = {
        {1.0f, 0.05f, 1.0f, 1.0f},  // capped
        {10.0f, 0.05f, 1.0f, 1.0f},
        {35.0f, 0.02f, 1.0f, 1.0f},  // floored
        {50.0f, 0.02f, 0.2f, 0.8f},  // and fading
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        auto [height, opacity] = drawn(c.distance, true);
        EXPECT_NEAR(height, c.height * glyph, 1e-4f);
        EXPECT_GE(opacity, c.minOpacity);
        EXPECT_LE(opacity, c.maxOpacity);
    }
    EXPECT_EQ(drawn(70.0f, true).second, 0.0f) << "past its fade a label draws nothing";
}

}  // namespace
