/*
 * Checks the countdown timer, the typewriter, the touch area and the helpers that turn screen,
 * viewport and world points into canvas positions. Most tests build a small prefab from JSON, step
 * the engine a number of frames and read the result from a label or a callback; 60 frames make one
 * second. The talk sound and the touch listeners are static and so shared by all instances, which
 * means that a test has to take its own away again.
 */
#include "ui/UIUtilities.h"

#include <gtest/gtest.h>

#include "platform/object/GameObject.h"
#include "platform/object/World.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/RectTransform.h"
#include "support/ScratchContent.h"

using VNGameplay::CanvasPositioningExtensions;
using VNGameplay::MathHelper;
using VNGameplay::TextWriter;
using VNGameplay::TimerWidget;
using VNGameplay::TouchArea;

namespace {

class UIUtilitiesTest : public testsupport::ScratchContentFixture {
protected:
    void TearDown() override {
        // The hook is static and outlives the test, while the function a test puts there refers to
        // that test's locals.
        TextWriter::SetTalkSound(nullptr);
        ScratchContentFixture::TearDown();
    }
    // A timer labelled by its own text, with two children whose writers the actions call.
    engine::GameObject& TimerRig(const std::string& actions) {
        // Numbering the paths gives each rig its own template, so one test can build two with
        // different actions. The display "#:Text" is the Text on the root itself.
        return Build("Prefabs/Timer" + std::to_string(m_rigs++), R"({"name": "Timer", "components": [
            {"type": "Text"}, {"type": "TimerWidget", "m_display": "#:Text", "m_displayFormat": "SECONDS_PLUS_1",
             "m_timeActions": )" + actions + R"(}],
          "children": [{"name": "A", "components": [{"type": "Text"}, {"type": "TextWriter"}]},
                       {"name": "B", "components": [{"type": "Text"}, {"type": "TextWriter"}]}]})");
    }
    std::string Label(engine::GameObject& root, const std::string& child = "") {
        return Find<engine::Text>(root, child).text;
    }
    int m_rigs = 0;
};

// Two actions, at seconds a and b, calling the writers of children A and B.
std::string Actions(int a, int b) {
    // Builds one entry; the "#" in front of the child's name makes the target a child of the rig.
    auto one = [](int t, const char* who) {
        return R"({"time": )" + std::to_string(t) + R"(, "action": [{"target": "#)" + who +
               R"(", "operation": "TextWriter.FinishMessage"}]})";
    };
    return "[" + one(a, "A") + ", " + one(b, "B") + "]";
}

TEST_F(UIUtilitiesTest, CountdownShowsEachSecondKeepsOneAndCallsBackOnce) {
    auto& rig = TimerRig("[]");
    auto& timer = Find<TimerWidget>(rig, "");
    int finished = 0;
    // The format shows whole seconds plus one, so 2.98 reads "3" and 0.5 reads "1". At zero it
    // would still read "1", which is why no "0" appears.
    timer.StartCountDown(3.0f, [&] { ++finished; });
    std::vector<std::string> shown;
    // 240 frames are four seconds, one more than the count, so a second callback would be noticed.
    for (int i = 0; i < 240; ++i) {
        Frames(1);
        if (shown.empty() || shown.back() != Label(rig)) shown.push_back(Label(rig));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"3", "2", "1"}));
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(timer.IsRunning());
    EXPECT_FLOAT_EQ(timer.GetTime(), 0.0f);
}

TEST_F(UIUtilitiesTest, ActionsFireOnceEachAtTheirSecond) {
    // Counting down from 12: 10 fires once the count is at 10, then 5 at 5.
    auto& down = TimerRig(Actions(10, 5));
    auto& downTimer = Find<TimerWidget>(down, "");
    downTimer.StartCountDown(12.0f, nullptr);
    Frames(60);  // 11.0
    EXPECT_EQ(downTimer.PendingActions(), 2u);
    // After 122 frames the count is at about 9.97, just past 10. The 300 frames that follow bring
    // it to about 4.97, just past 5.
    Frames(62);  // below 10
    EXPECT_EQ(downTimer.PendingActions(), 1u);
    Frames(300);  // below 5
    EXPECT_EQ(downTimer.PendingActions(), 0u);

    // Counting up: 5 fires when 5 s have passed, 10 when 10 have, each once.
    auto& up = TimerRig(Actions(10, 5));
    auto& upTimer = Find<TimerWidget>(up, "");
    upTimer.StartTimer();
    // 290 frames are about 4.83 s and 310 about 5.17 s, so the checks stand on either side of the
    // mark; 590 and 610 do the same around 10 s.
    Frames(290);
    EXPECT_EQ(upTimer.PendingActions(), 2u);
    Frames(20);
    EXPECT_EQ(upTimer.PendingActions(), 1u);
    Frames(280);
    EXPECT_EQ(upTimer.PendingActions(), 1u);
    Frames(20);
    EXPECT_EQ(upTimer.PendingActions(), 0u);
}

TEST_F(UIUtilitiesTest, MinutesAndSecondsFormat) {
    // Fractions are dropped, not rounded, so 3599.9 stays at 59:59. Minutes do not roll over into
    // hours, so 3600 reads 60:00.
    const std::pair<float, const char*> cases[] = {
        {0.0f, "00:00"}, {125.4f, "02:05"}, {3599.9f, "59:59"}, {3600.0f, "60:00"}};
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(TimerWidget::FormatTime(seconds, TimerWidget::Format::MINUTES_SECONDS), text) << seconds;
    EXPECT_EQ(TimerWidget::FormatTime(2.7f, TimerWidget::Format::SECONDS), "2");
    EXPECT_EQ(TimerWidget::FormatTime(2.7f, TimerWidget::Format::SECONDS_PLUS_1), "3");
}

class WriterTest : public UIUtilitiesTest {
protected:
    // The letter pause of 0.01 s is shorter than a frame, so each frame has time for the next
    // step. Every call points m_label at the newest prompt, so Steps has to be used with the
    // writer made last.
    TextWriter& Writer(bool richText, bool sound) {
        auto& rig = Build("Prefabs/Writer" + std::to_string(m_rigs++),
                          std::string(R"({"name": "Prompt", "components": [{"type": "Text", "richText": )") +
                              (richText ? "true" : "false") +
                              R"(}, {"type": "TextWriter", "m_letterPause": 0.01, "m_sound": )" +
                              (sound ? "true" : "false") + "}]}");
        m_label = &Find<engine::Text>(rig, "");
        return Find<TextWriter>(rig, "");
    }
    // The label after each typed step, until the whole message shows.
    std::vector<std::string> Steps(TextWriter& writer, const std::string& message, bool* called = nullptr) {
        std::vector<std::string> steps;
        writer.SetText(message, [called] {
            if (called) *called = true;
        });
        // SetText types the first step itself, so it is noted before a frame runs.
        steps.push_back(m_label->text);
        // The limit of 40 frames ends the loop if a writer gets stuck. Frames in which the label
        // did not change are not noted.
        for (int i = 0; i < 40 && m_label->text != message; ++i) {
            Frames(1);
            if (m_label->text != steps.back()) steps.push_back(m_label->text);
        }
        return steps;
    }
    engine::Text* m_label = nullptr;
};

TEST_F(WriterTest, SingleLetterTagsAppearWholeLongerTagsLetterByLetter) {
    // The tag, its content and its closing tag come as one step, so the label goes from "a"
    // straight to "a<b>hi</b>".
    EXPECT_EQ(Steps(Writer(true, false), "a<b>hi</b>c"), (std::vector<std::string>{"a", "a<b>hi</b>", "a<b>hi</b>c"}));
    auto colour = Steps(Writer(true, false), "<c=1>x");
    EXPECT_EQ(colour.front(), "<");
    // "<c=1>x" has six characters and takes six steps, since a tag with more than a single letter
    // is not taken whole.
    EXPECT_EQ(colour.size(), 6u);
    // Without rich text a tag is just letters.
    EXPECT_EQ(Steps(Writer(false, false), "<b>x</b>").size(), 8u);
}

TEST_F(WriterTest, FinishShowsAllWithoutTheCallbackAndEmptyCallsBackAtOnce) {
    TextWriter& writer = Writer(false, false);
    bool called = false;
    writer.SetText("hello", [&] { called = true; });
    Frames(2);
    writer.FinishMessage();
    EXPECT_EQ(m_label->text, "hello");
    // These frames would be enough to finish typing, so they show that the callback is dropped and
    // not just late.
    Frames(10);
    EXPECT_FALSE(called);
    EXPECT_EQ(m_label->text, "hello");
    writer.SetText("", [&] { called = true; });
    // No frame has run since SetText, so the callback came from inside that call.
    EXPECT_TRUE(called);
}

TEST_F(WriterTest, TalkSoundPlaysOnEverySecondStep) {
    for (bool startsOn : {true, false}) {
        SCOPED_TRACE(startsOn);
        std::vector<size_t> playedAt;
        TextWriter& writer = Writer(false, startsOn);
        // Notes how many letters show at each sound. It has to be set before Steps, whose first
        // letter is typed, and may already sound, inside SetText.
        TextWriter::SetTalkSound([&] { playedAt.push_back(m_label->text.size()); });
        Steps(writer, "abcde");
        // The sound switches between on and off with each step, so over five letters it is heard
        // at 1, 3 and 5 or at 2 and 4.
        const std::vector<size_t> expected = startsOn ? std::vector<size_t>{1, 3, 5} : std::vector<size_t>{2, 4};
        EXPECT_EQ(playedAt, expected);
    }
}

TEST_F(WriterTest, UnscaledWriterTypesWhileTheGameIsPaused) {
    auto& rig =
        Build("Prefabs/Paused", R"({"name": "Prompt", "active": false, "components": [{"type": "Text", "text": "TAP"},
        {"type": "TextWriter", "m_letterPause": 0.01, "m_unscaledTime": true, "m_typeOnEnable": true}]})");
    // The prompt is built inactive so that game time is already stopped when typing begins.
    m_engine->GetTime().SetTimeScale(0.0f);
    rig.SetActive(true);
    // Becoming active makes the writer take the label's own text as its message and type the first
    // letter at once.
    EXPECT_EQ(Find<engine::Text>(rig, "").text, "T");
    Frames(4);
    EXPECT_EQ(Find<engine::Text>(rig, "").text, "TAP");
}

TEST_F(UIUtilitiesTest, TouchAreaBroadcastsPressesOnItAndTheReleaseAfter) {
    auto& canvas = Build("Prefabs/Pad", R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Pad", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
          "anchoredPosition": [0, 0], "sizeDelta": [200, 200]}, {"type": "TouchArea"}]}]})");
    (void)canvas;
    std::vector<TouchArea::PressType> heard;
    const int id = TouchArea::Subscribe([&](TouchArea::PressType p) { heard.push_back(p); });
    // The pad covers 200 by 200 from the bottom left corner, so this press misses it, and the
    // release that follows belongs to nobody.
    m_engine->GetInput().QueuePress({500, 500});  // off the pad
    Frames(1);
    m_engine->GetInput().QueueRelease({500, 500});
    Frames(1);
    EXPECT_TRUE(heard.empty());
    m_engine->GetInput().QueuePress({50, 50});
    Frames(1);
    m_engine->GetInput().QueueRelease({900, 900});  // released elsewhere: still the pad's
    Frames(1);
    EXPECT_EQ(heard, (std::vector<TouchArea::PressType>{TouchArea::PressType::DOWN, TouchArea::PressType::UP}));
    // The listener refers to a local vector, so it is removed before the test ends; the event sent
    // next shows that it no longer hears anything.
    TouchArea::Unsubscribe(id);
    TouchArea::SendInputEvent(TouchArea::PressType::DOWN);
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(UIUtilitiesTest, PositionsMapToTheCanvasCentreAndCorners) {
    auto& root = Build("Prefabs/Canvas", R"({"name": "Canvas", "components": [{"type": "Canvas"},
        {"type": "CanvasScaler", "referenceResolution": [540, 960], "matchWidthOrHeight": 0}]})");
    auto& canvas = Find<engine::Canvas>(root, "");
    const glm::vec2 size = canvas.Size();
    // Matching by width makes the canvas 540 wide on a screen of any size. The expected heights of
    // 480 also need the test screen to have the 9 to 16 shape of the reference.
    ASSERT_NEAR(size.x, 540.0f, 1e-3f);
    const glm::vec2 screen(engine::Camera::ScreenSize());
    struct Case {
        glm::vec2 pixels;
        glm::vec2 canvas;
    } cases[] = {{{0, 0}, {-270, -480}}, {screen, {270, 480}}, {{screen.x, 0}, {270, -480}}, {screen * 0.5f, {0, 0}}};
    // Canvas positions are measured from the centre, so the bottom left pixel (0, 0) becomes
    // (-270, -480) and the middle of the screen becomes zero.
    for (const Case& c : cases) {
        const glm::vec3 fromScreen = CanvasPositioningExtensions::ScreenToCanvasPosition(canvas, {c.pixels, 0});
        EXPECT_NEAR(fromScreen.x, c.canvas.x, 1e-3f);
        EXPECT_NEAR(fromScreen.y, c.canvas.y, 1e-3f);
        const glm::vec3 fromViewport =
            CanvasPositioningExtensions::ViewportToCanvasPosition(canvas, {c.pixels / screen, 0});
        EXPECT_NEAR(fromViewport.x, c.canvas.x, 1e-3f);
    }
    // The pointer over the screen's width: the top right corner reads (1, height / width).
    m_engine->GetInput().QueueMove(screen);
    Frames(1);
    const glm::vec2 pointer = VNGameplay::InputExtension::unescaledMousePosition();
    EXPECT_NEAR(pointer.x, 1.0f, 1e-6f);
    // Both axes are divided by the width, so a screen taller than it is wide gives a value above 1
    // here.
    EXPECT_NEAR(pointer.y, screen.y / screen.x, 1e-6f);
}

TEST_F(UIUtilitiesTest, WorldPointsInFrontOfTheCameraLandWhereItLooks) {
    auto& root = Build("Prefabs/View", R"({"name": "View", "children": [
        {"name": "Canvas", "components": [{"type": "Canvas"}]},
        {"name": "Eye", "components": [{"type": "Camera", "fieldOfView": 60}]}]})");
    auto& canvas = Find<engine::Canvas>(root, "Canvas");
    // The camera stands at the origin and looks along positive z, so a point straight ahead lands
    // at the canvas centre.
    const glm::vec3 centre = CanvasPositioningExtensions::WorldToCanvasPosition(canvas, {0, 0, 10});
    EXPECT_NEAR(centre.x, 0.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 0.0f, 1e-3f);
    const glm::vec3 right = CanvasPositioningExtensions::WorldToCanvasPosition(canvas, {1, 0, 10});
    EXPECT_GT(right.x, 0.0f);
    // The points are random, so twenty are drawn; each is projected back and must fall inside the
    // viewport's 0 to 1 range.
    for (int i = 0; i < 20; ++i) {
        const glm::vec3 p = CanvasPositioningExtensions::GetRandomVisableWorldPoint(10.0f);
        EXPECT_FLOAT_EQ(p.z, 10.0f);
        const glm::vec3 v = CanvasPositioningExtensions::WorldToViewportPoint(Find<engine::Camera>(root, "Eye"), p);
        EXPECT_GE(v.x, -1e-3f);
        EXPECT_LE(v.x, 1.0f + 1e-3f);
        EXPECT_GE(v.y, -1e-3f);
        EXPECT_LE(v.y, 1.0f + 1e-3f);
    }
}

TEST(MathHelperTest, MapsBetweenRanges) {
    // 15 lies one and a half ranges along 0 to 10, which gives 1.5 unclamped and stops at 1 when
    // clamped. In the last case 5 is halfway, so 100 to 200 gives 150.
    EXPECT_FLOAT_EQ(MathHelper::MapFloatClamped(15, 0, 10, 0, 1), 1.0f);
    EXPECT_FLOAT_EQ(MathHelper::MapFloatUnclamped(15, 0, 10, 0, 1), 1.5f);
    EXPECT_FLOAT_EQ(MathHelper::MapFloatClamped(-5, 0, 10, 0, 1), 0.0f);
    EXPECT_FLOAT_EQ(MathHelper::MapFloatUnclamped(5, 0, 10, 100, 200), 150.0f);
}

}  // namespace
