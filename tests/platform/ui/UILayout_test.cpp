/*
 * Checks where UI rectangles end up, how a canvas scales to its screen, and how UI components load
 * from JSON or reject bad values. Layout tests hang RectTransforms under a canvas made by the
 * fixture, set their public fields and compare the computed rectangle, in canvas units or in
 * pixels, with one worked out by hand. They read results straight after setting values, without
 * running a frame. Content tests write a prefab file, then load it through the engine's resources.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/content/ComponentRegistry.h"
#include "platform/content/ResourceStore.h"
#include "platform/content/Template.h"
#include "platform/object/EngineTestSupport.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIComponents.h"

namespace {

using engine::Canvas;
using engine::CanvasScaler;
using engine::GameObject;
using engine::RectTransform;
using engine::UIRect;

::testing::AssertionResult SameRect(const UIRect& actual, const UIRect& expected, float tolerance = 1e-3f) {
    // Packs both corners into one vector so that a single comparison covers all four edges. A NaN
    // in any of them fails, since it compares false with the tolerance.
    glm::vec4 a(actual.min, actual.max), e(expected.min, expected.max);
    if (glm::all(glm::lessThanEqual(glm::abs(a - e), glm::vec4(tolerance)))) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ")-(" << a.z << ", " << a.w << ") is not ("
                                         << e.x << ", " << e.y << ")-(" << e.z << ", " << e.w << ")";
}

// Gives each test a bare canvas without a scaler, so one canvas unit is one pixel until a test
// adds a CanvasScaler.
class UILayoutTest : public enginetest::EngineFixture {
protected:
    void SetUp() override {
        engine::RegisterUIComponents();
        MakeEngine();
        m_canvasObject = &GetWorld().CreateGameObject("Canvas");
        m_canvas = &m_canvasObject->AddComponent<Canvas>();
    }
    // Creates a child object with a RectTransform under the parent. The tests then set the fields
    // they depend on.
    RectTransform& AddRect(GameObject& parent, const std::string& name) {
        GameObject& object = GetWorld().CreateGameObject(name, &parent.GetTransform());
        return object.AddComponent<RectTransform>();
    }

    GameObject* m_canvasObject = nullptr;
    Canvas* m_canvas = nullptr;
};

struct RectCase {
    const char* name;
    glm::vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    UIRect expected;  // on the default 1080 x 1920 canvas without a scaler
};

// Size is the anchor span plus sizeDelta. The pivot point sits at that fraction of the anchor
// span, moved by anchoredPosition. In the last case the anchors span x 270 to 810, so the width is
// 540 + 20 = 560; pivot x 1 puts the right edge at 810 + 5 = 815 and the left at 255. Vertically
// the anchors meet at 960, so the bottom is 950 and the top 1030.
TEST_F(UILayoutTest, AnchorsPivotAndSizePlaceTheRectangleInTheCanvas) {
    const std::vector<RectCase> cases = {
        {"centred default", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100}, {{490, 910}, {590, 1010}}},
        {"bottom left, moved", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {200, 50}, {{10, 20}, {210, 70}}},
        {"top right, inset", {1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 40}, {{970, 1860}, {1070, 1900}}},
        {"stretched full", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {{0, 0}, {1080, 1920}}},
        {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -100}, {{20, 50}, {1060, 1870}}},
        {"bottom bar", {0, 0}, {1, 0}, {0.5f, 0}, {0, 30}, {0, 200}, {{0, 30}, {1080, 230}}},
        {"pivot at top left", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 1}, {0, 0}, {300, 100}, {{540, 860}, {840, 960}}},
        {"stretched, pivot off centre, moved",
         {0.25f, 0.5f},
         {0.75f, 0.5f},
         {1, 0},
         {5, -10},
         {20, 80},
         {{255, 950}, {815, 1030}}},
    };
    for (const RectCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Rectangles from earlier cases stay in the canvas as siblings. That is harmless as long
        // as siblings do not affect each other's layout.
        RectTransform& rect = AddRect(*m_canvasObject, c.name);
        rect.anchorMin = c.anchorMin;
        rect.anchorMax = c.anchorMax;
        rect.pivot = c.pivot;
        rect.anchoredPosition = c.anchoredPosition;
        rect.sizeDelta = c.sizeDelta;
        EXPECT_TRUE(SameRect(rect.Rect(), c.expected));
        // Without a scaler a canvas unit is a pixel.
        EXPECT_TRUE(SameRect(rect.ScreenRect(), c.expected));
    }
}

TEST_F(UILayoutTest, ChildrenLayOutInTheirParentAndPlainObjectsFillTheirs) {
    RectTransform& panel = AddRect(*m_canvasObject, "Panel");
    panel.anchorMin = panel.anchorMax = panel.pivot = {0, 0};
    panel.anchoredPosition = {100, 200};
    panel.sizeDelta = {400, 400};
    // Has no RectTransform, so it takes over the panel's rectangle, (100, 200) to (500, 600), and
    // passes it on to its children.
    GameObject& plain = GetWorld().CreateGameObject("Plain", &panel.GetTransform());
    RectTransform& corner = AddRect(plain, "Corner");
    // Pins the top right corner to that of Plain, (500, 600), so 50 units of size reach back to
    // (450, 550).
    corner.anchorMin = corner.anchorMax = corner.pivot = {1, 1};
    corner.sizeDelta = {50, 50};
    RectTransform& half = AddRect(corner.GetGameObject(), "Half");
    half.anchorMin = {0, 0};
    half.anchorMax = {0.5f, 1};
    // With no extra size the rectangle is exactly the anchor span: the left half of Corner's 50
    // units, so x from 450 to 475 at full height.
    half.sizeDelta = {0, 0};

    EXPECT_TRUE(SameRect(engine::LayoutRect(plain), {{100, 200}, {500, 600}}));
    EXPECT_TRUE(SameRect(corner.Rect(), {{450, 550}, {500, 600}}));
    EXPECT_TRUE(SameRect(half.Rect(), {{450, 550}, {475, 600}}));
    // The search for the canvas goes up through several parents, one of which has no
    // RectTransform.
    EXPECT_EQ(engine::CanvasOf(half.GetGameObject()), m_canvas);
}

struct ScalerCase {
    glm::vec2 reference;
    float match;
    glm::vec2 screen;
    float factor;
};

// The factor is 2 raised to a blend of the two log2 ratios, where match 0 takes the width and 1
// the height. For 800x600 on 1600x600 the logs are 1 and 0, so match 0.25 gives 0.75 and a factor
// of about 1.68. A plain average of the ratios would give 1.25 instead of 1 in the case where the
// logs cancel.
TEST_F(UILayoutTest, ScalerFactorBlendsWidthAndHeightInLogSpace) {
    CanvasScaler& scaler = m_canvasObject->AddComponent<CanvasScaler>();
    const std::vector<ScalerCase> cases = {
        {{1080, 1920}, 0.0f, {1080, 1920}, 1.0f},
        {{540, 960}, 0.0f, {1080, 1920}, 2.0f},
        {{540, 960}, 1.0f, {1080, 1920}, 2.0f},
        {{1080, 1920}, 0.0f, {540, 1920}, 0.5f},
        {{1080, 1920}, 1.0f, {540, 1920}, 1.0f},
        {{1080, 1920}, 0.5f, {540, 1920}, std::sqrt(0.5f)},
        // Twice as wide and half as tall: the two logs cancel at an even match.
        {{1080, 1920}, 0.5f, {2160, 960}, 1.0f},
        {{800, 600}, 0.25f, {1600, 600}, std::exp2(0.75f)},
    };
    for (const ScalerCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "reference " << c.reference.x << "x" << c.reference.y << " match "
                                          << c.match << " screen " << c.screen.x << "x" << c.screen.y);
        scaler.SetReferenceResolution(c.reference);
        scaler.SetMatchWidthOrHeight(c.match);
        // Cases share one canvas and scaler, so each change of reference, match or screen has to
        // show in the factor at once, with nothing left over from the case before.
        m_canvas->SetScreenSize(c.screen.x, c.screen.y);
        EXPECT_NEAR(m_canvas->ScaleFactor(), c.factor, 1e-4f);
        // The canvas size is the screen expressed in canvas units: a 1080 pixel width at factor 2
        // is 540 units.
        EXPECT_NEAR(m_canvas->Size().x, c.screen.x / c.factor, 1e-2f);
        EXPECT_NEAR(m_canvas->Size().y, c.screen.y / c.factor, 1e-2f);
    }
}

TEST_F(UILayoutTest, ScreenRectScalesCanvasUnitsToPixels) {
    CanvasScaler& scaler = m_canvasObject->AddComponent<CanvasScaler>();
    // Half the default screen on both axes, so the factor is 2 whatever the match value is.
    scaler.SetReferenceResolution({540, 960});
    RectTransform& button = AddRect(*m_canvasObject, "Button");
    button.anchorMin = button.anchorMax = button.pivot = {0, 0};
    button.anchoredPosition = {10, 10};
    button.sizeDelta = {100, 50};

    EXPECT_TRUE(SameRect(button.Rect(), {{10, 10}, {110, 60}}));
    EXPECT_TRUE(SameRect(button.ScreenRect(), {{20, 20}, {220, 120}}));
    // Points are given in pixels and lie one pixel inside or just outside the edges. (15, 50) is
    // the telling one: it is inside the rectangle in canvas units, which starts at 10, but outside
    // the one in pixels, which starts at 20.
    EXPECT_TRUE(button.ContainsScreenPoint({21, 21}));
    EXPECT_TRUE(button.ContainsScreenPoint({219, 119}));
    EXPECT_FALSE(button.ContainsScreenPoint({15, 50}));
    EXPECT_FALSE(button.ContainsScreenPoint({221, 50}));
    EXPECT_FALSE(button.ContainsScreenPoint({100, 121}));
}

// On a screen wider than the limit, the height is kept and the width cut to height times 9/16. For
// 1920x1080 that is 607.5 pixels, leaving 656.25 on each side. A narrower screen is used whole.
TEST_F(UILayoutTest, AWidestAspectLaysTheCanvasOutInTheCentredColumnOfAWiderScreen) {
    CanvasScaler& scaler = m_canvasObject->AddComponent<CanvasScaler>();
    scaler.SetReferenceResolution({1080, 1920});
    scaler.SetMatchWidthOrHeight(0.5f);
    m_canvas->SetMaxAspect(9.0f / 16.0f);
    RectTransform& corner = AddRect(*m_canvasObject, "TopRight");
    corner.anchorMin = corner.anchorMax = corner.pivot = {1, 1};
    corner.sizeDelta = {100, 100};
    struct Case {
        glm::vec2 screen;
        UIRect area;  // pixels
    };
    const Case cases[] = {
        {{1080, 2340}, {{0, 0}, {1080, 2340}}},            // taller than 9:16: all of it
        {{1920, 1080}, {{656.25f, 0}, {1263.75f, 1080}}},  // landscape: the column
        {{1280, 1024}, {{352, 0}, {928, 1024}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y);
        m_canvas->SetScreenSize(c.screen.x, c.screen.y);
        EXPECT_TRUE(SameRect(m_canvas->ScreenArea(), c.area));
        // Scaled for the column, as a phone of its size would be.
        EXPECT_NEAR(m_canvas->ScaleFactor(), scaler.ScaleFactorFor(c.area.Size()), 1e-6f);
        // A corner of the layout sits at the column's corner, in the same pixels the pointer uses.
        const UIRect pixels = corner.ScreenRect();
        EXPECT_NEAR(pixels.max.x, c.area.max.x, 0.01f);
        EXPECT_NEAR(pixels.max.y, c.area.max.y, 0.01f);
        // The hit test must include the column's offset from the left edge, because pointer
        // positions are measured over the whole screen.
        EXPECT_TRUE(corner.ContainsScreenPoint(pixels.Center()));
    }
}

TEST_F(UILayoutTest, RefusesAScreenOrReferenceSizeThatIsNotPositive) {
    CanvasScaler& scaler = m_canvasObject->AddComponent<CanvasScaler>();
    EXPECT_THROW(m_canvas->SetScreenSize(0, 1920), std::invalid_argument);
    // NaN needs its own case, because a check written as "less than or equal to zero" is false for
    // it and would let it through.
    EXPECT_THROW(m_canvas->SetScreenSize(1080, std::nanf("")), std::invalid_argument);
    EXPECT_THROW(scaler.SetReferenceResolution({-1, 960}), std::invalid_argument);
    // The refused calls must leave the earlier values untouched, so a setter has to check its
    // arguments before it stores them.
    EXPECT_EQ(m_canvas->ScreenSize(), glm::vec2(1080, 1920));
    EXPECT_EQ(scaler.ReferenceResolution(), glm::vec2(1080, 1920));
}

TEST_F(UILayoutTest, LoadsEveryFieldFromContent) {
    // Written before the prefab is loaded, because the Title text refers to it as "Fonts/Title",
    // without the extension.
    WriteContent("Fonts/Title.json", R"({ "pixelSize": 64 })");
    WriteContent("Prefabs/Hud.json", R"({
      "name": "Hud",
      "components": [ { "type": "Canvas", "sortingOrder": 3 },
                      { "type": "CanvasScaler", "referenceResolution": [540, 960], "matchWidthOrHeight": 0.5 },
                      { "type": "EventSystem" } ],
      "children": [
        { "name": "Title", "components": [
            { "type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
              "anchoredPosition": [0, -20], "sizeDelta": [-40, 120] },
            { "type": "Text", "text": "LEVEL 3", "font": "Fonts/Title", "fontSize": 48,
              "alignment": "MiddleCenter", "color": "#FFCC00" } ] },
        { "name": "Bar", "components": [
            { "type": "Image", "color": [0, 0, 0, 0.5], "sprite": "bar", "fillAmount": 0.25,
              "fillMethod": "Radial360", "raycastTarget": false },
            { "type": "Button", "interactable": false, "onClick": [] } ] } ] })");
    auto tmpl = GetEngine().GetResources().LoadTemplate("Prefabs/Hud");
    GameObject& hud = engine::Instantiate(GetWorld(), *tmpl, nullptr, nullptr, nullptr, &GetEngine().GetResources());

    auto* canvas = hud.GetComponent<Canvas>();
    auto* scaler = hud.GetComponent<CanvasScaler>();
    // An assertion that stops the test, since the pointers are dereferenced right after it. The
    // later groups do the same for their own components.
    ASSERT_TRUE(canvas && scaler && hud.GetComponent<engine::EventSystem>());
    EXPECT_EQ(canvas->SortingOrder(), 3);
    EXPECT_EQ(scaler->ReferenceResolution(), glm::vec2(540, 960));
    EXPECT_FLOAT_EQ(scaler->MatchWidthOrHeight(), 0.5f);

    GameObject& title = hud.GetTransform().Find("Title")->GetGameObject();
    auto* rect = title.GetComponent<RectTransform>();
    auto* text = title.GetComponent<engine::Text>();
    ASSERT_TRUE(rect && text);
    EXPECT_EQ(rect->anchorMin, glm::vec2(0, 1));
    EXPECT_EQ(rect->anchorMax, glm::vec2(1, 1));
    EXPECT_EQ(rect->pivot, glm::vec2(0.5f, 1));
    EXPECT_EQ(rect->anchoredPosition, glm::vec2(0, -20));
    EXPECT_EQ(rect->sizeDelta, glm::vec2(-40, 120));
    EXPECT_EQ(text->text, "LEVEL 3");
    ASSERT_TRUE(text->font);
    // Comes from the font's own file, so it shows that the reference was resolved to the loaded
    // font. It is separate from the text's fontSize of 48.
    EXPECT_FLOAT_EQ(text->font->pixelSize, 64.0f);
    EXPECT_FLOAT_EQ(text->fontSize, 48.0f);
    EXPECT_EQ(text->alignment, engine::TextAlignment::MiddleCenter);
    // CC is 204, and 204 / 255 is 0.8. The string has no alpha digits, so alpha becomes 1.
    EXPECT_EQ(text->color, (engine::Color{1.0f, 0.8f, 0.0f, 1.0f}));

    GameObject& bar = hud.GetTransform().Find("Bar")->GetGameObject();
    auto* image = bar.GetComponent<engine::Image>();
    auto* button = bar.GetComponent<engine::Button>();
    ASSERT_TRUE(image && button);
    EXPECT_EQ(image->color, (engine::Color{0, 0, 0, 0.5f}));
    EXPECT_EQ(image->sprite, "bar");
    EXPECT_FLOAT_EQ(image->FillAmount(), 0.25f);
    EXPECT_EQ(image->fillMethod, engine::FillMethod::Radial360);
    EXPECT_FALSE(image->raycastTarget);
    EXPECT_FALSE(button->IsInteractable());
    EXPECT_TRUE(button->onClick.empty());
}

struct BadField {
    const char* component;  // one component object, as JSON
    const char* jsonPathPart;
};

// Each prefab holds a single faulty component, so the error can only come from that one. The cases
// cover numbers out of range, unknown enum names, an array that is too short and a number where a
// boolean belongs. The failure has to come from loading the template, before anything is
// instantiated.
TEST_F(UILayoutTest, OutOfRangeDesignerValuesFailWithTheirPath) {
    const std::vector<BadField> cases = {
        {R"({ "type": "Image", "fillAmount": 1.5 })", "fillAmount"},
        {R"({ "type": "Image", "fillAmount": -0.1 })", "fillAmount"},
        {R"({ "type": "Image", "fillMethod": "Diagonal" })", "fillMethod"},
        {R"({ "type": "CanvasScaler", "referenceResolution": [0, 1920] })", "referenceResolution"},
        {R"({ "type": "CanvasScaler", "matchWidthOrHeight": 2 })", "matchWidthOrHeight"},
        {R"({ "type": "Text", "alignment": "Centre" })", "alignment"},
        {R"({ "type": "RectTransform", "pivot": [0.5] })", "pivot"},
        {R"({ "type": "Button", "interactable": 1 })", "interactable"},
    };
    int i = 0;
    for (const BadField& c : cases) {
        SCOPED_TRACE(c.component);
        // A separate file for each case lets the check on File() below tell this case's error from
        // that of another.
        std::string path = "Prefabs/Bad" + std::to_string(i++);
        WriteContent(path + ".json", std::string(R"({ "name": "Bad", "components": [ )") + c.component + " ] }");
        // Reaching ADD_FAILURE means the bad value was accepted. An exception of a type other than
        // ContentError is not caught here and fails the whole test.
        try {
            GetEngine().GetResources().LoadTemplate(path);
            ADD_FAILURE() << "loaded";
        } catch (const engine::ContentError& e) {
            // Looks for the field name anywhere in the path, so the exact notation of the path can
            // change without breaking the test.
            EXPECT_NE(e.JsonPath().find(c.jsonPathPart), std::string::npos) << e.what();
            EXPECT_NE(e.File().find(path), std::string::npos) << e.what();
        }
    }
}

// Code and content are treated differently: SetFillAmount pulls 7 down to 1, while the same field
// in JSON is refused at 1.5. NaN has to become 0 explicitly, because ordinary min and max
// comparisons are false for it and could let it pass through.
TEST_F(UILayoutTest, FillAmountSetterClampsToItsRange) {
    auto& image = m_canvasObject->AddComponent<engine::Image>();
    const std::vector<std::pair<float, float>> cases = {
        {0.3f, 0.3f}, {-2.0f, 0.0f}, {7.0f, 1.0f}, {std::nanf(""), 0.0f}};
    for (auto [given, kept] : cases) {
        image.SetFillAmount(given);
        EXPECT_FLOAT_EQ(image.FillAmount(), kept) << given;
    }
}

}  // namespace
