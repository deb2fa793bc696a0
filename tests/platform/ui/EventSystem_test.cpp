/*
 * Drives the UI pointer path from queued input to button clicks and to the frame's controls, on a
 * real engine with a menu loaded from JSON. A test queues presses, releases or moves in screen
 * pixels, runs a frame with Tick, then reads the shared Log, the EventSystem or the engine's
 * Controls. The menu's buttons call a probe component that logs its object's name, so the log
 * shows which buttons clicked and in what order. Nothing reaches the UI until a Tick runs, and the
 * log outlives a single case, so table-driven tests clear it themselves.
 */
#include "platform/ui/EventSystem.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/content/ComponentRegistry.h"
#include "platform/content/ResourceStore.h"
#include "platform/content/Template.h"
#include "platform/object/EngineTestSupport.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIComponents.h"

namespace {

using engine::Button;
using engine::GameObject;
using enginetest::Log;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Made before the menu, so its Update comes before every other of the frame: what it reads
// is what the first game component of a frame would read.
struct ControlsProbe : engine::Component {
    // Runs once per frame and overwrites both fields, so after several frames they describe the
    // last one. The controls are copied, not referenced, which keeps what was visible at this
    // moment even if the engine's own object changes later in the frame.
    void Update() override {
        seen = GetWorld().GetEngine().GetControls();
        clicksBefore = Log().size();
    }
    engine::Controls seen;
    // Length of the log when this Update ran. Clicks made later in the same frame would be missing
    // from it.
    size_t clicksBefore = 0;
};

// Target of the menu's onClick entries. Reflect publishes the methods under names that content
// refers to as "UiProbe.Count" and "UiProbe.Fail", so renaming one there breaks the JSON above the
// tests as well as the handler set up in code.
struct UiProbe : engine::Component {
    // Logs the name of the object that holds this probe, so each button needs its own probe and an
    // onClick target pointing at itself for the log to tell the buttons apart.
    void Count() { Log().push_back(GetGameObject().Name()); }
    void Fail() { throw std::runtime_error("handler broke"); }
    static void Reflect(engine::Reflector<UiProbe>& r) {
        r.Operation("Count", &UiProbe::Count).Operation("Fail", &UiProbe::Fail);
    }
};

// Canvas units are 2 pixels (540 x 960 reference on the 1080 x 1920 headless screen); the
// pixel rectangles are noted beside each object.
constexpr const char* MENU = R"({
  "name": "Menu",
  "components": [ { "type": "Canvas" },
                  { "type": "CanvasScaler", "referenceResolution": [540, 960] },
                  { "type": "EventSystem" } ],
  "children": [
    { "name": "Lower", "components": [
        { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
          "anchoredPosition": [0, 0], "sizeDelta": [300, 300] },
        { "type": "Button", "onClick": [ { "target": "#Lower", "operation": "UiProbe.Count" } ] },
        { "type": "UiProbe" } ] },
    { "name": "Upper", "components": [
        { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
          "anchoredPosition": [100, 100], "sizeDelta": [300, 300] },
        { "type": "Button", "onClick": [ { "target": "#Upper", "operation": "UiProbe.Count" } ] },
        { "type": "UiProbe" } ],
      "children": [
        { "name": "Icon", "components": [
            { "type": "RectTransform", "sizeDelta": [50, 50] }, { "type": "Image" } ] } ] },
    { "name": "Ghost", "components": [
        { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
          "anchoredPosition": [100, 100], "sizeDelta": [300, 300] },
        { "type": "Image", "raycastTarget": false } ] },
    { "name": "Shade", "components": [
        { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
          "sizeDelta": [50, 50] },
        { "type": "Image", "color": [0, 0, 0, 0.5] } ] },
    { "name": "Top", "components": [
        { "type": "RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1],
          "sizeDelta": [200, 100] },
        { "type": "Button", "onClick": [ { "target": "#Top", "operation": "UiProbe.Count" } ] },
        { "type": "UiProbe" } ] },
    { "name": "Dead", "components": [
        { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
          "anchoredPosition": [450, 50], "sizeDelta": [50, 50] },
        { "type": "Button", "interactable": false,
          "onClick": [ { "target": "#Dead", "operation": "UiProbe.Count" } ] },
        { "type": "UiProbe" } ] } ] })";

// Pixels: Lower (0,0)-(600,600), Upper (200,200)-(800,800) with Icon (450,450)-(550,550),
// Ghost over Upper, Shade (0,0)-(100,100), Top (340,1720)-(740,1920), Dead (900,100)-(1000,200).
const glm::vec2 ON_LOWER{150, 150};
// Its x of 250 is within Upper's span, but its y of 100 is below Upper's bottom edge at 200, so
// Lower alone is hit.
const glm::vec2 ON_LOWER_ELSEWHERE{250, 100};
const glm::vec2 ON_UPPER_ONLY{700, 700};
// Inside both Lower (up to 600) and Upper (from 200), so the answer depends on which sibling is on
// top.
const glm::vec2 ON_BOTH{400, 400};
// The centre of Upper: Icon is 50 units wide, so 100 pixels, and is centred on 500, giving 450 to
// 550 on both axes.
const glm::vec2 ON_ICON{500, 500};
// Inside Shade and also inside Lower beneath it. Shade is a later sibling, so it covers the button
// here.
const glm::vec2 ON_SHADE{50, 50};
const glm::vec2 ON_TOP{540, 1800};
// Where a press on Top would land if the bottom-left origin were taken for a top-left one.
const glm::vec2 ON_TOP_MIRRORED{540, 1920 - 1800};
// Within Dead, and to the right of Upper, whose edge is at 800, so no other button can answer for
// it.
const glm::vec2 ON_DEAD{950, 150};
const glm::vec2 ON_NOTHING{1000, 1000};

// Builds a fresh engine with the menu for each test. Both pointers refer to objects in the
// engine's world, so they must not be used once the engine has been reset.
class EventSystemTest : public enginetest::EngineFixture {
protected:
    void SetUp() override {
        Log().clear();
        engine::RegisterUIComponents();
        engine::ComponentRegistry::Global().Register<UiProbe>("UiProbe");
        // The file has to exist before LoadTemplate asks for "Prefabs/Menu" below, and UiProbe has
        // to be registered by then because the menu names it as a component type.
        WriteContent("Prefabs/Menu.json", MENU);
        MakeEngine();
        m_early = &GetWorld().CreateGameObject("Early").AddComponent<ControlsProbe>();
        auto tmpl = GetEngine().GetResources().LoadTemplate("Prefabs/Menu");
        m_menu = &engine::Instantiate(GetWorld(), *tmpl, nullptr, nullptr, nullptr, &GetEngine().GetResources());
    }
    void TearDown() override {
        // The engine goes first so that anything its components log while being torn down is
        // cleared as well and cannot reach the next test.
        m_engine.reset();
        Log().clear();
    }
    // The result of Find is dereferenced unchecked, so the name must exist under the menu. Tests
    // also call this for a child they have switched off, so the lookup has to find inactive
    // objects too.
    GameObject& Child(const std::string& name) { return m_menu->GetTransform().Find(name)->GetGameObject(); }
    Button& ButtonOf(const std::string& name) { return *Child(name).GetComponent<Button>(); }
    // Turns a null object into "(none)", so that tables can write an expected miss as a plain
    // string and a failure prints names instead of addresses.
    std::string NameAt(GameObject* object) { return object ? object->Name() : "(none)"; }
    // Queues the press and the release before a single Tick, so both fall into the same frame. Use
    // QueuePress and QueueRelease with separate Ticks where the gap between them matters.
    void Tap(glm::vec2 pixels) {
        GetEngine().GetInput().QueueTap(pixels);
        GetEngine().Tick();
    }

    GameObject* m_menu = nullptr;
    ControlsProbe* m_early = nullptr;
};

// The two expected names differ on purpose: topmost is the object that takes the pointer, button
// is the button that would react to it.
struct HitCase {
    const char* what;
    glm::vec2 point;
    const char* topmost;
    const char* button;
};

// A hit on a child counts for the button above it in the hierarchy, so ON_ICON gives Icon but the
// button Upper. A hit on a sibling does not: Shade stops the pointer and Lower below it gets
// nothing. Ghost lies over Upper yet never shows up, because its raycastTarget is false, and Dead
// takes no hit while it is not interactable.
TEST_F(EventSystemTest, HitTestingPicksTheTopmostObjectThatTakesThePointer) {
    const std::vector<HitCase> cases = {
        {"only the first button", ON_LOWER, "Lower", "Lower"},
        {"overlap: the later sibling", ON_BOTH, "Upper", "Upper"},
        {"only the later button", ON_UPPER_ONLY, "Upper", "Upper"},
        {"an image inside a button", ON_ICON, "Icon", "Upper"},
        {"an image over a button", ON_SHADE, "Shade", "(none)"},
        {"top of the screen", ON_TOP, "Top", "Top"},
        {"mirror of the top", ON_TOP_MIRRORED, "Lower", "Lower"},
        {"a button that is not interactable", ON_DEAD, "(none)", "(none)"},
        {"empty canvas", ON_NOTHING, "(none)", "(none)"},
    };
    for (const HitCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(NameAt(engine::RaycastUI(GetWorld(), c.point)), c.topmost);
        Button* button = engine::ButtonAtScreenPoint(GetWorld(), c.point);
        EXPECT_EQ(NameAt(button ? &button->GetGameObject() : nullptr), c.button);
    }
}

struct ClickCase {
    const char* what;
    glm::vec2 press;
    std::optional<glm::vec2> releaseNextFrame;  // none: released in the same frame (a tap)
    std::vector<std::string> clicked;
};

// A click needs the press and the release on the same button, but not at the same point. Moving
// from (150, 150) to (250, 100) stays on Lower and clicks, whereas ending at (700, 700) on Upper
// clicks neither button.
TEST_F(EventSystemTest, APressAndAReleaseOverTheSameButtonClickItOnce) {
    const std::vector<ClickCase> cases = {
        {"tap", ON_LOWER, std::nullopt, {"Lower"}},
        {"press, then release a frame later", ON_LOWER, ON_LOWER, {"Lower"}},
        {"release elsewhere on the same button", ON_LOWER, ON_LOWER_ELSEWHERE, {"Lower"}},
        {"release on empty canvas", ON_LOWER, ON_NOTHING, {}},
        {"release on another button", ON_LOWER, ON_UPPER_ONLY, {}},
        {"press on empty canvas, release on a button", ON_NOTHING, ON_LOWER, {}},
        {"tap on an image inside a button", ON_ICON, std::nullopt, {"Upper"}},
        {"tap on an image over a button", ON_SHADE, std::nullopt, {}},
        {"tap at the top of the screen", ON_TOP, std::nullopt, {"Top"}},
        {"tap on a button that is not interactable", ON_DEAD, std::nullopt, {}},
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one engine and one log. Each case ends with a release, so the next
        // begins with the pointer up and only the log needs resetting.
        Log().clear();
        engine::Input& input = GetEngine().GetInput();
        input.QueuePress(c.press);
        if (!c.releaseNextFrame) input.QueueRelease(c.press);
        GetEngine().Tick();
        // In the two-frame cases the log must still be empty after the press frame, which pins the
        // click to the release. A tap has no such moment, since its press and release were handled
        // in the one Tick above.
        if (c.releaseNextFrame) {
            EXPECT_THAT(Log(), IsEmpty()) << "clicked on the press";
            input.QueueRelease(*c.releaseNextFrame);
            GetEngine().Tick();
        }
        EXPECT_EQ(Log(), c.clicked);
        // Two idle frames show that a finished press is not handled again when no new events
        // arrive.
        GetEngine().TickFrames(2);
        EXPECT_EQ(Log(), c.clicked) << "clicked again later";
    }
}

// Covers three ways for a button to be out of use: not interactable, on an inactive object, or
// disabled as a component. Dead is tapped again after being enabled, which shows that its first
// silence came from the flag and not from its position.
TEST_F(EventSystemTest, OnlyUsableButtonsClick) {
    Tap(ON_DEAD);
    EXPECT_THAT(Log(), IsEmpty());
    ButtonOf("Dead").SetInteractable(true);
    Tap(ON_DEAD);
    EXPECT_THAT(Log(), ElementsAre("Dead"));

    Log().clear();
    // ON_LOWER lies outside Upper and Shade, so with Lower out of use no other button can log a
    // click in its place.
    Child("Lower").SetActive(false);
    Tap(ON_LOWER);
    Child("Lower").SetActive(true);
    ButtonOf("Lower").SetEnabled(false);
    Tap(ON_LOWER);
    EXPECT_THAT(Log(), IsEmpty());

    // Losing interactability between press and release cancels the click.
    ButtonOf("Lower").SetEnabled(true);
    GetEngine().GetInput().QueuePress(ON_LOWER);
    GetEngine().Tick();
    // Changed after the press was accepted, so the button's state has to be looked at again on
    // release. Calling Click directly is refused in the same way and returns false.
    ButtonOf("Lower").SetInteractable(false);
    GetEngine().GetInput().QueueRelease(ON_LOWER);
    GetEngine().Tick();
    EXPECT_THAT(Log(), IsEmpty());
    EXPECT_FALSE(ButtonOf("Lower").Click());
}

// onClick is the list of calls that comes from content, and OnClick is the callable set in code;
// the names differ only in case. Setting the hook leaves the list in place, so one tap logs
// "Lower" from the probe and then "hook".
TEST_F(EventSystemTest, DesignerCallsRunBeforeTheCodeHook) {
    ButtonOf("Lower").OnClick = [] { Log().push_back("hook"); };
    Tap(ON_LOWER);
    EXPECT_THAT(Log(), ElementsAre("Lower", "hook"));
}

TEST_F(EventSystemTest, APressSelectsItsButtonAndEmptySpaceClearsTheSelection) {
    auto* events = m_menu->GetComponent<engine::EventSystem>();
    GetEngine().GetInput().QueuePress(ON_UPPER_ONLY);
    GetEngine().Tick();
    // Selection and pressed button are both set in the press frame, before any release. The press
    // on empty canvas further down clears both.
    EXPECT_EQ(events->SelectedObject(), &Child("Upper"));
    EXPECT_EQ(events->PressedButton(), &ButtonOf("Upper"));
    GetEngine().GetInput().QueueRelease(ON_UPPER_ONLY);
    GetEngine().Tick();
    EXPECT_THAT(Log(), ElementsAre("Upper"));
    GetEngine().GetInput().QueuePress(ON_NOTHING);
    GetEngine().Tick();
    EXPECT_EQ(events->SelectedObject(), nullptr);
    EXPECT_EQ(events->PressedButton(), nullptr);
}

TEST_F(EventSystemTest, AReleaseAndANewPressInOneFrameEndTheOldPressFirst) {
    engine::Input& input = GetEngine().GetInput();
    input.QueuePress(ON_LOWER);
    GetEngine().Tick();
    // Queue order matters here: the release ends the first press and makes its click, then the
    // second press starts a new one. After this Tick there is one click in the log and Lower is
    // pressed again, so the next release gives the second click.
    input.QueueRelease(ON_LOWER);
    input.QueuePress(ON_LOWER);
    GetEngine().Tick();
    EXPECT_THAT(Log(), ElementsAre("Lower"));
    EXPECT_EQ(m_menu->GetComponent<engine::EventSystem>()->PressedButton(), &ButtonOf("Lower"));
    input.QueueRelease(ON_LOWER);
    GetEngine().Tick();
    EXPECT_THAT(Log(), ElementsAre("Lower", "Lower"));
}

// Both event systems are in the same world and see the same input, yet a tap must be handled once.
// Two entries in the log would mean that each made its own click.
TEST_F(EventSystemTest, ASecondEventSystemDoesNotDoubleAClick) {
    GetWorld().CreateGameObject("MoreEvents").AddComponent<engine::EventSystem>();
    Tap(ON_LOWER);
    EXPECT_THAT(Log(), ElementsAre("Lower"));
}

TEST_F(EventSystemTest, AFailingHandlerIsReportedAndThePointerKeepsWorking) {
    // Replaces the calls loaded from the menu, so Top no longer logs its name. Called directly,
    // Click lets the handler's exception out; reached through Tick, it must not leave the frame,
    // and the next tap on another button still has to work.
    ButtonOf("Top").onClick = {engine::OperationCall{&Child("Top"), "UiProbe.Fail"}};
    EXPECT_THROW(ButtonOf("Top").Click(), std::runtime_error);
    EXPECT_NO_THROW(Tap(ON_TOP));
    Tap(ON_LOWER);
    EXPECT_THAT(Log(), ElementsAre("Lower"));
}

// Cover has no RectTransform, so it fills its parent, here the whole overlay canvas, and lies over
// every menu button. At order 0 the overlay, made later, wins over the menu, which sets no order;
// at 1 it wins by order; at -1 the tap reaches Lower.
TEST_F(EventSystemTest, CanvasesWithAHigherSortingOrderAreHitFirst) {
    GameObject& overlay = GetWorld().CreateGameObject("Overlay");
    auto& canvas = overlay.AddComponent<engine::Canvas>();
    GameObject& cover = GetWorld().CreateGameObject("Cover", &overlay.GetTransform());
    cover.AddComponent<Button>().OnClick = [] { Log().push_back("Cover"); };

    const std::vector<std::pair<int, std::string>> cases = {{0, "Cover"}, {1, "Cover"}, {-1, "Lower"}};
    for (const auto& [order, clicked] : cases) {
        SCOPED_TRACE(order);
        Log().clear();
        canvas.SetSortingOrder(order);
        Tap(ON_LOWER);
        EXPECT_THAT(Log(), ElementsAre(clicked));
    }
}

// ---- the frame's controls ----------------------------------------------------------------

struct PointerEvent {
    enum Kind { Press, Release, Move } kind;
    glm::vec2 at;
};

struct ControlsCase {
    const char* what;
    // One inner list per Tick. An empty list is a frame without input, used to check that the
    // answers of a tap do not carry over to the next frame.
    std::vector<std::vector<PointerEvent>> frames;  // the events queued before each frame
    // The last frame's controls:
    bool down, up, held;
    const char* pressedButton;
    // Expected when a release in the last frame ends a press that began on a button, wherever that
    // release lands.
    bool buttonTap;
    std::vector<std::string> clicked;  // over all the frames
};

// PressedButton and IsButtonTap answer different questions. A tap within one frame still names its
// pressed button although the pointer is no longer held. If a press from empty canvas is released
// and Lower is then pressed in the same frame, PressedButton is Lower but IsButtonTap is false,
// because the press that ended was not a button's.
TEST_F(EventSystemTest, TheFramesControlsSayWhetherItsTapWentToAButton) {
    using E = PointerEvent;
    const std::vector<ControlsCase> cases = {
        {"tap on a button",
         {{{E::Press, ON_LOWER}, {E::Release, ON_LOWER}}},
         true,
         true,
         false,
         "Lower",
         true,
         {"Lower"}},
        {"tap on empty canvas",
         {{{E::Press, ON_NOTHING}, {E::Release, ON_NOTHING}}},
         true,
         true,
         false,
         "(none)",
         false,
         {}},
        {"tap on an image inside a button",
         {{{E::Press, ON_ICON}, {E::Release, ON_ICON}}},
         true,
         true,
         false,
         "Upper",
         true,
         {"Upper"}},
        {"tap on an image over a button",
         {{{E::Press, ON_SHADE}, {E::Release, ON_SHADE}}},
         true,
         true,
         false,
         "(none)",
         false,
         {}},
        {"tap on a button that is not interactable",
         {{{E::Press, ON_DEAD}, {E::Release, ON_DEAD}}},
         true,
         true,
         false,
         "(none)",
         false,
         {}},
        {"press on a button, held", {{{E::Press, ON_LOWER}}}, true, false, true, "Lower", false, {}},
        {"press on a button, released off it a frame later",
         {{{E::Press, ON_LOWER}}, {{E::Release, ON_NOTHING}}},
         false,
         true,
         false,
         "(none)",
         true,
         {}},
        {"press on a button, released on it a frame later",
         {{{E::Press, ON_LOWER}}, {{E::Release, ON_LOWER}}},
         false,
         true,
         false,
         "(none)",
         true,
         {"Lower"}},
        {"press on empty canvas, released on a button",
         {{{E::Press, ON_NOTHING}}, {{E::Release, ON_LOWER}}},
         false,
         true,
         false,
         "(none)",
         false,
         {}},
        // The frame keeps only the last position, so the release counts as made off the button.
        {"a button's press released and a new press elsewhere in one frame",
         {{{E::Press, ON_LOWER}}, {{E::Release, ON_LOWER}, {E::Press, ON_NOTHING}}},
         true,
         true,
         true,
         "(none)",
         true,
         {}},
        {"a button's press released and pressed again in one frame",
         {{{E::Press, ON_LOWER}}, {{E::Release, ON_LOWER}, {E::Press, ON_LOWER}}},
         true,
         true,
         true,
         "Lower",
         true,
         {"Lower"}},
        {"a press elsewhere released and a new press on a button in one frame",
         {{{E::Press, ON_NOTHING}}, {{E::Release, ON_NOTHING}, {E::Press, ON_LOWER}}},
         true,
         true,
         true,
         "Lower",
         false,
         {}},
        {"the frame after a tap on a button",
         {{{E::Press, ON_LOWER}, {E::Release, ON_LOWER}}, {}},
         false,
         false,
         false,
         "(none)",
         false,
         {"Lower"}},
        {"a move over a button", {{{E::Move, ON_LOWER}}}, false, false, false, "(none)", false, {}},
    };
    for (const ControlsCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with the pointer up and no press pending.
        GetEngine().GetInput().QueueRelease(ON_NOTHING);
        // A case such as "press on a button, held" leaves the pointer down. Releasing it over
        // empty canvas ends that press without a click, and the log is cleared afterwards so the
        // case starts from nothing.
        GetEngine().Tick();
        Log().clear();
        glm::vec2 last = ON_NOTHING;
        for (const auto& frame : c.frames) {
            for (const PointerEvent& e : frame) {
                engine::Input& input = GetEngine().GetInput();
                if (e.kind == PointerEvent::Press) input.QueuePress(e.at);
                if (e.kind == PointerEvent::Release) input.QueueRelease(e.at);
                if (e.kind == PointerEvent::Move) input.QueueMove(e.at);
                // The expected position is that of the last event queued, whatever its kind, and
                // it must survive a frame without events.
                last = e.at;
            }
            GetEngine().Tick();
        }
        const engine::Controls& controls = GetEngine().GetControls();
        EXPECT_EQ(controls.GetPointerDown(), c.down);
        EXPECT_EQ(controls.GetPointerUp(), c.up);
        EXPECT_EQ(controls.IsPointerHeld(), c.held);
        EXPECT_EQ(controls.PointerPosition(), last);
        Button* pressed = controls.PressedButton();
        EXPECT_EQ(NameAt(pressed ? &pressed->GetGameObject() : nullptr), c.pressedButton);
        EXPECT_EQ(controls.IsButtonTap(), c.buttonTap);
        EXPECT_EQ(Log(), c.clicked);
        // The first Update of the frame already reads this answer, with the click made.
        EXPECT_EQ(m_early->seen.GetPointerUp(), c.up);
        EXPECT_EQ(m_early->seen.IsButtonTap(), c.buttonTap);
        EXPECT_EQ(m_early->seen.PressedButton(), pressed);
        // Compares with the clicks of all frames, including the last. If the UI handled the
        // pointer after the game components, a click made in this frame would be missing and the
        // count would be one short.
        EXPECT_EQ(m_early->clicksBefore, c.clicked.size()) << "the UI took the pointer before the first Update";
    }
}

// Whether a tap belongs to a button is settled by its press. Lower is destroyed while held, so the
// release finds no button and clicks nothing, but the tap must still not pass for one on empty
// space.
TEST_F(EventSystemTest, ATapStaysTheButtonsWhenItsButtonIsGoneByTheRelease) {
    GetEngine().GetInput().QueuePress(ON_LOWER);
    GetEngine().Tick();
    GetWorld().Destroy(Child("Lower"));
    GetEngine().Tick();
    GetEngine().GetInput().QueueRelease(ON_LOWER);
    GetEngine().Tick();
    EXPECT_TRUE(GetEngine().GetControls().IsButtonTap());
    EXPECT_THAT(Log(), IsEmpty());
}

TEST_F(EventSystemTest, WithNoEventSystemAtWorkNoTapIsAButtons) {
    auto* events = m_menu->GetComponent<engine::EventSystem>();
    // Switched off between a press and its release, it forgets the press.
    GetEngine().GetInput().QueuePress(ON_LOWER);
    GetEngine().Tick();
    ASSERT_EQ(GetEngine().GetControls().PressedButton(), &ButtonOf("Lower"));
    // Both calls happen with no Tick between them, so the press has to be dropped by the switching
    // itself, not by a frame that passes while the component is off.
    events->SetEnabled(false);
    events->SetEnabled(true);
    GetEngine().GetInput().QueueRelease(ON_LOWER);
    GetEngine().Tick();
    EXPECT_TRUE(GetEngine().GetControls().GetPointerUp());
    EXPECT_FALSE(GetEngine().GetControls().IsButtonTap());

    // Pointer down and up are still reported with the event system off, so they do not depend on
    // it. Only the answers about buttons fall back to null and false.
    events->SetEnabled(false);
    Tap(ON_LOWER);
    const engine::Controls& controls = GetEngine().GetControls();
    EXPECT_TRUE(controls.GetPointerDown());
    EXPECT_TRUE(controls.GetPointerUp());
    EXPECT_EQ(controls.PressedButton(), nullptr);
    EXPECT_FALSE(controls.IsButtonTap());
    EXPECT_THAT(Log(), IsEmpty());
}

}  // namespace
