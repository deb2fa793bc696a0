/*
 * Exercises the screen stack by pushing, replacing and popping small JSON-built screens under one
 * canvas. Most tests compare three views of the result: the names on the stack, the order of the
 * canvas's children, and a shared log to which a probe component writes when its object is
 * destroyed. Hiding and stack changes show at once, while destruction waits for the engine's tick,
 * so many tests check once before the tick and again after it. The fixture registers the
 * components, writes the templates, makes the engine and then sets the root canvas, which a push
 * depends on.
 */
#include "ui/ScreenManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/content/ComponentRegistry.h"
#include "platform/content/ContentError.h"
#include "platform/object/EngineTestSupport.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/UIComponents.h"
#include "ui/GameScreenManager.h"
#include "ui/Screen.h"
#include "ui/ScreenComponents.h"

namespace {

using engine::GameObject;
using engine::Ref;
using enginetest::Log;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using UI::Screen;
using UI::ScreenID;
using UI::ScreenManager;

// Sits on the root of the ordinary screens to make their life visible: the counter shows whether a
// screen ran, and the log shows when it was destroyed and in what order. The name is read at
// destruction, so a test must rename a screen before the tick that destroys it.
struct ScreenProbe : engine::Component {
    int updates = 0;
    void Update() override { ++updates; }
    void OnDestroy() override { Log().push_back("destroyed " + GetGameObject().Name()); }
    static void Reflect(engine::Reflector<ScreenProbe>&) {}
};

// Throws while its object is waking, which makes a push fail after the template has been found and
// accepted as a screen.
struct BrokenAwake : engine::Component {
    void Awake() override { throw std::runtime_error("awake broke"); }
    static void Reflect(engine::Reflector<BrokenAwake>&) {}
};

// A full-screen page: the bottom half is a back control, the top half its backdrop.
std::string ScreenTemplate(const std::string& name, const std::string& id) {
    // The name and id are pasted in unescaped, so neither may contain a quote. The position is not
    // zero so that a test can tell whether the template's local placement survives being put under
    // the canvas.
    return R"({ "name": ")" + name + R"(", "transform": { "position": [1, 2, 0] },
      "components": [ { "type": "Screen", "m_screenID": ")" +
           id + R"(" },
                      { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
                      { "type": "ScreenProbe" } ],
      "children": [
        { "name": "Back", "components": [
            { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 0.5], "sizeDelta": [0, 0] },
            { "type": "Button", "onClick": [ { "target": "#", "operation": "Screen.OnBackPressed" } ] } ] },
        { "name": "Backdrop", "components": [
            { "type": "RectTransform", "anchorMin": [0, 0.5], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
            { "type": "Button", "onClick": [ { "target": "#", "operation": "Screen.OnBlackClicked" } ] } ] } ] })";
}

// Paths are given to the manager without an extension; the fixture adds ".json" when it writes the
// files.
const std::string START = "Prefabs/Screens/StartScreen";
const std::string GAME = "Prefabs/Screens/GameScreen";
const std::string SELECT = "Prefabs/Screens/LevelSelectScreen";

class ScreenManagerTest : public enginetest::EngineFixture {
protected:
    void SetUp() override {
        // The log outlives a single test, so it is emptied here as well as in TearDown.
        Log().clear();
        engine::RegisterUIComponents();
        UI::RegisterScreenComponents();
        engine::ComponentRegistry::Global().Register<ScreenProbe>("ScreenProbe");
        engine::ComponentRegistry::Global().Register<BrokenAwake>("BrokenAwake");
        WriteContent(START + ".json", ScreenTemplate("StartScreen", "START_SCREEN"));
        WriteContent(GAME + ".json", ScreenTemplate("GameScreen", "GAMEPLAY_SCREEN"));
        // The two result screens share one screen ID, so an ID alone does not tell which template
        // a screen came from.
        WriteContent("Prefabs/Screens/LevelCompleteScreen.json",
                     ScreenTemplate("LevelCompleteScreen", "RESULT_SCREEN"));
        WriteContent("Prefabs/Screens/GameOverScreen.json", ScreenTemplate("GameOverScreen", "RESULT_SCREEN"));
        WriteContent(SELECT + ".json", ScreenTemplate("LevelSelectScreen", "CHALLENGES_MAP_SCREEN"));
        // This template and the next two are for the failure tests: one has no Screen at all, one
        // has it on a child instead of the root, and one throws while waking. The probe here would
        // log a copy that was made and then thrown away.
        WriteContent("Prefabs/Screens/NoScreen.json", R"({ "name": "NoScreen",
            "components": [ { "type": "RectTransform" }, { "type": "ScreenProbe" } ] })");
        WriteContent("Prefabs/Screens/ChildScreen.json", R"({ "name": "ChildScreen",
            "children": [ { "name": "Inner", "components": [ { "type": "Screen" } ] } ] })");
        WriteContent("Prefabs/Screens/Broken.json", R"({ "name": "Broken",
            "components": [ { "type": "Screen" }, { "type": "BrokenAwake" } ] })");
        MakeEngine();

        m_canvasObject = &GetWorld().CreateGameObject("Canvas");
        // Moves the canvas off the origin. If a pushed screen kept its world position, its local
        // position would no longer be (1, 2, 0), and the first test would notice.
        m_canvasObject->GetTransform().SetLocalPosition({100, 50, 0});
        m_canvas = &m_canvasObject->AddComponent<engine::Canvas>();
        m_canvasObject->AddComponent<engine::CanvasScaler>().SetReferenceResolution({540, 960});
        // A child that is not a screen, placed first, so the order checks also show that screens
        // leave their neighbours alone.
        GetWorld().CreateGameObject("Hud", &m_canvasObject->GetTransform());
        // Needed by the tests that tap on buttons.
        GetWorld().CreateGameObject("Events").AddComponent<engine::EventSystem>();
        Manager().SetRootCanvas(m_canvas);
    }
    void TearDown() override {
        // The engine goes before the log is cleared, since probes destroyed along with it can
        // still write entries.
        m_engine.reset();
        Log().clear();
    }

    ScreenManager& Manager() { return *ScreenManager::Instance(); }
    // Pushes and names the new screen, so that the log and the checks can tell copies apart.
    Screen* Push(const std::string& path, const std::string& label, bool pushBehind = false) {
        // Renaming has to follow the push, because each copy starts with its template's name. A
        // failed push throws, so the screen is used without a null check.
        Screen* screen = Manager().PushScreen(path, pushBehind);
        screen->GetGameObject().SetName(label);
        return screen;
    }
    std::vector<std::string> StackNames() {
        std::vector<std::string> names;
        // A reference whose screen has been destroyed tests false; it gets a marker in the list
        // instead of being dereferenced.
        for (const Ref<Screen>& s : Manager().GetScreenStack())
            names.push_back(s ? s->GetGameObject().Name() : "(gone)");
        return names;
    }
    std::vector<std::string> CanvasChildren() const {
        std::vector<std::string> names;
        for (engine::Transform* t : m_canvasObject->GetTransform().Children())
            names.push_back(t->GetGameObject().Name());
        return names;
    }
    // Leaves `count` fresh screens named S0, S1, ... with the log cleared and the frame over.
    void StartWith(int count) {
        // Destroys through the world, not the manager, because PopScreen refuses to remove the
        // last screen. The tick completes the destruction and so empties the stack. StartWith(2)
        // then leaves S0 hidden and S1 on top, and the second tick ends the frame they were made
        // in.
        for (const Ref<Screen>& s : Manager().GetScreenStack()) GetWorld().Destroy(s->GetGameObject());
        GetEngine().Tick();
        for (int i = 0; i < count; ++i) Push(START, "S" + std::to_string(i));
        GetEngine().Tick();
        Log().clear();
    }
    // Reads the screen's own flag, which is the one covering and uncovering change, not the state
    // inherited from its parents.
    static bool Active(const Screen* s) { return s->GetGameObject().ActiveSelf(); }

    GameObject* m_canvasObject = nullptr;
    engine::Canvas* m_canvas = nullptr;
};

TEST_F(ScreenManagerTest, PushOnAnEmptyStackMakesTheOnlyScreenUnderTheCanvas) {
    EXPECT_EQ(Manager().GetCurrentScreen(), nullptr);
    Screen* start = Manager().PushScreen(START, false);

    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->GetScreenID(), ScreenID::START_SCREEN);
    EXPECT_EQ(Manager().GetScreenStackCount(), 1);
    EXPECT_EQ(Manager().GetCurrentScreen(), start);
    // The copy must live in the game's world, not in the one that holds its template.
    EXPECT_EQ(&start->GetWorld(), &GetWorld());
    EXPECT_EQ(start->GetTransform().Parent(), &m_canvasObject->GetTransform());
    EXPECT_THAT(CanvasChildren(), ElementsAre("Hud", "StartScreen"));
    EXPECT_TRUE(Active(start));
    // The template's local layout, not its world placement.
    EXPECT_TRUE(enginetest::Near(start->GetTransform().LocalPosition(), {1, 2, 0}));
    EXPECT_THAT(Log(), IsEmpty());
    GetEngine().TickFrames(2);
    // Two frames give exactly two updates, so the push itself does not run one.
    EXPECT_EQ(start->GetComponent<ScreenProbe>()->updates, 2);
}

TEST_F(ScreenManagerTest, PushHidesTheCoveredScreenAndKeepsItOnTheStack) {
    Screen* a = Push(START, "A");
    // One frame with A on top gives its probe a count of 1 before it is covered.
    GetEngine().Tick();
    Screen* b = Push(GAME, "B");
    EXPECT_THAT(StackNames(), ElementsAre("A", "B"));
    EXPECT_EQ(Manager().GetCurrentScreen(), b);
    EXPECT_FALSE(Active(a));
    EXPECT_TRUE(Active(b));
    EXPECT_THAT(CanvasChildren(), ElementsAre("Hud", "A", "B"));
    // A's count must still be 1 after three more frames; 4 would mean that being covered did not
    // stop it.
    GetEngine().TickFrames(3);
    EXPECT_EQ(a->GetComponent<ScreenProbe>()->updates, 1) << "a hidden screen kept running";
    EXPECT_THAT(Log(), IsEmpty());
}

TEST_F(ScreenManagerTest, PushBehindPutsTheNewScreenJustBeforeTheOldOne) {
    Screen* a = Push(START, "A");
    // With a sibling after A, "behind" can only mean directly before A: Hud, A, Toast becomes Hud,
    // B, A, Toast. The stack still ends with B, so stack order and sibling order are separate
    // things.
    GetWorld().CreateGameObject("Toast", &m_canvasObject->GetTransform());
    Screen* b = Push(GAME, "B", /*pushBehind=*/true);
    EXPECT_THAT(CanvasChildren(), ElementsAre("Hud", "B", "A", "Toast"));
    EXPECT_THAT(StackNames(), ElementsAre("A", "B"));
    EXPECT_FALSE(Active(a));
    EXPECT_TRUE(Active(b));
}

// The children are those expected once the old screen is gone.
struct ReplaceCase {
    bool pushBehind;
    std::vector<std::string> children;
};

TEST_F(ScreenManagerTest, ReplaceHidesTheOldScreenAtOnceAndDestroysItAtTheEndOfTheFrame) {
    // Both cases start from Hud, A, Toast. Without push-behind B is added last, and removing A
    // leaves Hud, Toast, B. With it B goes just before A, leaving Hud, B, Toast.
    const std::vector<ReplaceCase> cases = {{false, {"Hud", "Toast", "B"}}, {true, {"Hud", "B", "Toast"}}};
    for (const ReplaceCase& c : cases) {
        SCOPED_TRACE(c.pushBehind);
        StartWith(1);
        Screen* a = Manager().GetCurrentScreen();
        a->GetGameObject().SetName("A");
        // StartWith removes screens only, so the Toast made for the first case is still there in
        // the second.
        if (!m_canvasObject->GetTransform().Find("Toast"))
            GetWorld().CreateGameObject("Toast", &m_canvasObject->GetTransform());
        // In the second case Toast is older than the new screen and would come before it; index 1
        // restores the order Hud, A, Toast.
        a->GetTransform().SetSiblingIndex(1);
        // Tracks the old screen safely past the tick, after which the raw pointer may no longer be
        // used.
        Ref<Screen> old(a);

        Screen* b = Manager().ReplaceScreen(GAME, c.pushBehind);
        b->GetGameObject().SetName("B");
        EXPECT_FALSE(Active(a));
        EXPECT_THAT(StackNames(), ElementsAre("B"));
        EXPECT_EQ(b->GetScreenID(), ScreenID::GAMEPLAY_SCREEN);
        EXPECT_THAT(Log(), IsEmpty()) << "destroyed before the end of the frame";
        GetEngine().Tick();
        EXPECT_FALSE(old);
        EXPECT_THAT(Log(), ElementsAre("destroyed A"));
        EXPECT_EQ(CanvasChildren(), c.children);
    }
}

TEST_F(ScreenManagerTest, ReplaceAllScreensDestroysEveryScreenTopFirst) {
    Push(START, "A");
    Push(GAME, "B");
    Screen* c = Push(SELECT, "C");
    // No tick has run since the pushes, so all three screens are still alive and must be queued
    // for destruction from the top down.
    Screen* d = Manager().ReplaceAllScreens(START);
    d->GetGameObject().SetName("D");
    EXPECT_FALSE(Active(c));
    EXPECT_THAT(StackNames(), ElementsAre("D"));
    GetEngine().Tick();
    EXPECT_THAT(Log(), ElementsAre("destroyed C", "destroyed B", "destroyed A"));
    EXPECT_THAT(CanvasChildren(), ElementsAre("Hud", "D"));
}

// The level is the number of screens to keep from the bottom, and the two lists are the stack and
// the log expected afterwards.
struct LevelCase {
    int level;
    std::vector<std::string> stack;
    std::vector<std::string> destroyed;
};

TEST_F(ScreenManagerTest, ReplaceAtStackLevelKeepsThatManyScreensAtTheBottom) {
    // Each case starts with A, B, C. Level 1 pops C, then B, keeps A and pushes N, giving A, N.
    const std::vector<LevelCase> cases = {
        {0, {"N"}, {"destroyed C", "destroyed B", "destroyed A"}},
        {1, {"A", "N"}, {"destroyed C", "destroyed B"}},
        {2, {"A", "B", "N"}, {"destroyed C"}},
        // At or above the count nothing is popped: a push without push-behind.
        {3, {"A", "B", "C", "N"}, {}},
        {7, {"A", "B", "C", "N"}, {}},
    };
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(c.level);
        StartWith(1);
        Manager().GetCurrentScreen()->GetGameObject().SetName("A");
        Push(GAME, "B");
        Screen* top = Push(SELECT, "C");
        // Ends the setup frame, so that whatever is logged later comes from the replacement.
        GetEngine().Tick();
        Log().clear();

        Manager().ReplaceScreenAtStackLevel(START, c.level);
        Screen* created = Manager().GetCurrentScreen();
        created->GetGameObject().SetName("N");
        EXPECT_EQ(StackNames(), c.stack);
        // Holds in every case: C is either popped or covered by the new screen.
        EXPECT_FALSE(Active(top));
        EXPECT_TRUE(Active(created));
        EXPECT_EQ(CanvasChildren().back(), "N");
        GetEngine().Tick();
        EXPECT_EQ(Log(), c.destroyed);
    }
}

TEST_F(ScreenManagerTest, PopDestroysTheTopAndShowsTheUncoveredScreen) {
    Screen* a = Push(START, "A");
    Screen* b = Push(GAME, "B");
    Screen* c = Push(SELECT, "C");
    Manager().PopScreen();
    EXPECT_THAT(StackNames(), ElementsAre("A", "B"));
    EXPECT_EQ(Manager().GetCurrentScreen(), b);
    EXPECT_FALSE(Active(c));
    EXPECT_TRUE(Active(b));
    // Popping uncovers one screen only; A stays hidden beneath B.
    EXPECT_FALSE(Active(a));
    GetEngine().Tick();
    EXPECT_THAT(Log(), ElementsAre("destroyed C"));
    EXPECT_THAT(CanvasChildren(), ElementsAre("Hud", "A", "B"));
}

TEST_F(ScreenManagerTest, TwoOperationsInOneFrameEachFindTheOtherDone) {
    // No tick runs between the two replacements, so the second has to work while A is still
    // waiting to be destroyed.
    Screen* a = Push(START, "A");
    Screen* b = Manager().ReplaceScreen(GAME, false);
    b->GetGameObject().SetName("B");
    // Already taken off the stack and handed to the world by the first operation.
    EXPECT_THAT(StackNames(), ElementsAre("B"));
    // The destroyed mark is set at once, but the object itself lasts until the tick, so it can
    // still be asked.
    EXPECT_TRUE(a->GetGameObject().IsDestroyed());
    EXPECT_FALSE(b->GetGameObject().IsDestroyed());
    Screen* c = Manager().ReplaceScreen(SELECT, false);
    c->GetGameObject().SetName("C");
    EXPECT_THAT(StackNames(), ElementsAre("C"));
    EXPECT_TRUE(b->GetGameObject().IsDestroyed());
    EXPECT_FALSE(c->GetGameObject().IsDestroyed());
    GetEngine().Tick();
    // Destruction follows the order in which the screens were replaced.
    EXPECT_THAT(Log(), ElementsAre("destroyed A", "destroyed B"));
    EXPECT_THAT(CanvasChildren(), ElementsAre("Hud", "C"));
}

// One misuse: how many screens to start with, the call to make, and a piece of text the error must
// contain.
struct FailureCase {
    const char* what;
    int screensBefore;
    std::function<void(ScreenManager&)> operation;
    const char* message;
};

TEST_F(ScreenManagerTest, AFailingOperationChangesNothing) {
    using GameID = GameScreenManager::ScreenID;
    // The operations that go through GameScreenManager ignore their argument, since its functions
    // are static. Out-of-range identifiers are made by casting, to show that they are refused with
    // their number in the message.
    const std::vector<FailureCase> cases = {
        {"push NONE", 1, [](ScreenManager& m) { m.PushScreen("NONE", false); }, "NONE"},
        {"replace NONE", 1, [](ScreenManager& m) { m.ReplaceScreen("NONE", false); }, "NONE"},
        {"replace all with NONE", 2, [](ScreenManager& m) { m.ReplaceAllScreens("NONE"); }, "NONE"},
        {"replace at level with NONE", 2, [](ScreenManager& m) { m.ReplaceScreenAtStackLevel("NONE", 0); }, "NONE"},
        {"game push NONE", 1, [](ScreenManager&) { GameScreenManager::PushScreen(GameID::NONE, false); }, "NONE"},
        {"no Screen", 1, [](ScreenManager& m) { m.PushScreen("Prefabs/Screens/NoScreen", false); },
         "Prefabs/Screens/NoScreen"},
        {"Screen below the root", 1, [](ScreenManager& m) { m.ReplaceScreen("Prefabs/Screens/ChildScreen", false); },
         "Prefabs/Screens/ChildScreen"},
        {"a path out of content", 1, [](ScreenManager& m) { m.PushScreen("../Prefabs/Screens/StartScreen"); }, ".."},
        {"game identifier 7", 1, [](ScreenManager&) { GameScreenManager::PushScreen(static_cast<GameID>(7)); }, "7"},
        {"game identifier -1", 1, [](ScreenManager&) { GameScreenManager::ReplaceScreen(static_cast<GameID>(-1)); },
         "-1"},
        {"game name of 9", 1, [](ScreenManager&) { GameScreenManager::GetScreenName(static_cast<GameID>(9)); }, "9"},
        {"replace on an empty stack", 0, [](ScreenManager& m) { m.ReplaceScreen(START, false); }, "ReplaceScreen"},
        {"replace at level on an empty stack", 0, [](ScreenManager& m) { m.ReplaceScreenAtStackLevel(START, 0); },
         "ReplaceScreenAtStackLevel"},
        {"negative level", 2, [](ScreenManager& m) { m.ReplaceScreenAtStackLevel(START, -1); }, "-1"},
        {"pop the only screen", 1, [](ScreenManager& m) { m.PopScreen(); }, "PopScreen"},
        {"pop an empty stack", 0, [](ScreenManager&) { GameScreenManager::PopScreen(); }, "PopScreen"},
        {"a screen that fails to wake", 1, [](ScreenManager& m) { m.PushScreen("Prefabs/Screens/Broken"); },
         "awake broke"},
        {"no template", 1, [](ScreenManager& m) { m.PushScreen(static_cast<Screen*>(nullptr)); }, "template"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        StartWith(c.screensBefore);
        // Takes a picture of everything a failed call might disturb: stack, siblings, active flags
        // and the number of objects in the world. The flags matter because a push hides the screen
        // below, which must still be showing after a failure.
        std::vector<std::string> stack = StackNames();
        std::vector<std::string> children = CanvasChildren();
        std::vector<bool> active;
        for (const Ref<Screen>& s : Manager().GetScreenStack()) active.push_back(Active(s.Get()));
        size_t objects = GetWorld().ObjectCount();

        try {
            c.operation(Manager());
            // Reached only if the operation did not throw. It records a failure without throwing,
            // so the checks below still run.
            ADD_FAILURE() << "no error";
        } catch (const std::exception& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.message));
        }
        EXPECT_EQ(StackNames(), stack);
        EXPECT_EQ(CanvasChildren(), children);
        std::vector<bool> activeAfter;
        for (const Ref<Screen>& s : Manager().GetScreenStack()) activeAfter.push_back(Active(s.Get()));
        EXPECT_EQ(activeAfter, active);
        // The count is compared after a tick, so a half-made copy that is merely waiting for
        // destruction has had time to go. The empty log then shows that no probed screen was
        // destroyed on the way.
        GetEngine().Tick();
        EXPECT_EQ(GetWorld().ObjectCount(), objects);
        EXPECT_THAT(Log(), IsEmpty());
    }
}

// Pins the exception types, which the previous test does not, as it catches any std::exception.
// Bad templates, bad identifiers, calls made in the wrong state and bad arguments each have their
// own type.
TEST_F(ScreenManagerTest, ErrorsNameWhatWasWrong) {
    EXPECT_THROW(Manager().PushScreen("NONE", false), engine::ResourceError);
    EXPECT_THROW(Manager().PushScreen("Prefabs/Screens/NoScreen", false), engine::ResourceError);
    EXPECT_THROW(GameScreenManager::PushScreen(static_cast<GameScreenManager::ScreenID>(7)), std::out_of_range);
    Push(START, "A");
    EXPECT_THROW(Manager().PopScreen(), std::logic_error);
    EXPECT_THROW(Manager().ReplaceScreenAtStackLevel(START, -1), std::invalid_argument);
}

TEST_F(ScreenManagerTest, CanvasResolutionsComeFromTheCanvasAndItsScaler) {
    EXPECT_EQ(Manager().GetCanvas(), m_canvas);
    EXPECT_EQ(Manager().GetCanvasRefResolution(), glm::vec2(540, 960));
    // This canvas has not been given a screen size, and its resolution equals the scaler's
    // reference.
    EXPECT_EQ(Manager().GetCanvasResolution(), glm::vec2(540, 960));

    // A canvas without a scaler tells the two resolutions apart: the reference one has no source
    // and throws, while the plain one is the screen size.
    GameObject& bare = GetWorld().CreateGameObject("BareCanvas");
    auto& canvas = bare.AddComponent<engine::Canvas>();
    canvas.SetScreenSize(720, 1280);
    Manager().SetRootCanvas(&canvas);
    // A try block is used so that the message can be checked along with the type.
    try {
        Manager().GetCanvasRefResolution();
        ADD_FAILURE() << "no error without a scaler";
    } catch (const std::logic_error& e) {
        EXPECT_THAT(e.what(), HasSubstr("CanvasScaler"));
    }
    EXPECT_EQ(Manager().GetCanvas(), &canvas);
    EXPECT_EQ(Manager().GetCanvasResolution(), glm::vec2(720, 1280));
    // A null canvas is refused, and the one set before stays in place.
    EXPECT_THROW(Manager().SetRootCanvas(nullptr), std::invalid_argument);
    EXPECT_EQ(Manager().GetCanvas(), &canvas);
}

TEST_F(ScreenManagerTest, WithoutACanvasNothingIsCreated) {
    GetWorld().Destroy(*m_canvasObject);
    // Lets the canvas really go before the objects are counted, so that the later count shows only
    // what the failed calls did.
    GetEngine().Tick();
    size_t objects = GetWorld().ObjectCount();
    EXPECT_THROW(Manager().PushScreen(START, false), std::logic_error);
    EXPECT_THROW(Manager().GetCanvasResolution(), std::logic_error);
    GetEngine().Tick();
    EXPECT_EQ(GetWorld().ObjectCount(), objects);
    EXPECT_EQ(Manager().GetScreenStackCount(), 0);
}

TEST_F(ScreenManagerTest, AScreenModelIsTheTemplateNotAnInstance) {
    size_t objects = GetWorld().ObjectCount();
    Screen* model = Manager().GetScreenModel(SELECT);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetScreenID(), ScreenID::CHALLENGES_MAP_SCREEN);
    // The model lives in a world of its own, so loading it changes neither the game's object count
    // nor the stack.
    EXPECT_NE(&model->GetWorld(), &GetWorld());
    // Asking again gives the same model, not a second load.
    EXPECT_EQ(Manager().GetScreenModel(SELECT), model);
    EXPECT_EQ(GetWorld().ObjectCount(), objects);
    EXPECT_EQ(Manager().GetScreenStackCount(), 0);

    Screen* a = Manager().PushScreen(model, false);
    Screen* b = Manager().PushScreen(a, false);  // any screen the manager made stands for its template
    EXPECT_NE(a, model);
    EXPECT_EQ(b->GetScreenID(), ScreenID::CHALLENGES_MAP_SCREEN);
    EXPECT_EQ(Manager().GetScreenStackCount(), 2);
    GetEngine().TickFrames(2);
    // The copies ran for two frames, but the model did not, so its probe still reads 0.
    EXPECT_EQ(model->GetComponent<ScreenProbe>()->updates, 0) << "a model ran";
}

TEST_F(ScreenManagerTest, GameScreenManagerMapsIdentifiersToTemplates) {
    using GameID = GameScreenManager::ScreenID;
    // NONE has a name too, the very string that a push rejects. The shop entry is checked by name
    // only, as the fixture writes no template for it.
    const std::vector<std::pair<GameID, std::string>> names = {
        {GameID::NONE, "NONE"},
        {GameID::START_SCREEN, "Prefabs/Screens/StartScreen"},
        {GameID::GAMEPLAY_SCREEN, "Prefabs/Screens/GameScreen"},
        {GameID::LEVEL_COMPLETE, "Prefabs/Screens/LevelCompleteScreen"},
        {GameID::GAME_OVER, "Prefabs/Screens/GameOverScreen"},
        {GameID::LEVEL_SELECT, "Prefabs/Screens/LevelSelectScreen"},
        {GameID::SHOP, "Prefabs/Screens/ShopScreen"},
    };
    for (const auto& [id, name] : names) EXPECT_EQ(GameScreenManager::GetScreenName(id), name);

    Screen* start = GameScreenManager::PushScreen(GameID::START_SCREEN, false);
    EXPECT_EQ(start->GetScreenID(), ScreenID::START_SCREEN);
    Screen* game = GameScreenManager::ReplaceScreen(GameID::GAMEPLAY_SCREEN, false);
    EXPECT_EQ(game->GetScreenID(), ScreenID::GAMEPLAY_SCREEN);
    EXPECT_FALSE(Active(start));
    // Pushing and popping within one frame must bring back the game screen as the only one on the
    // stack.
    GameScreenManager::PushScreen(GameID::GAME_OVER, false);
    GameScreenManager::PopScreen();
    EXPECT_EQ(Manager().GetCurrentScreen(), game);
    EXPECT_EQ(Manager().GetScreenStackCount(), 1);
}

TEST_F(ScreenManagerTest, BackAndBackdropControlsPopTheirScreen) {
    // Pixels: the back control is the bottom half of the screen, the backdrop the top half.
    const std::vector<std::pair<const char*, glm::vec2>> controls = {{"back", {540, 400}}, {"backdrop", {540, 1500}}};
    Push(START, "Home");
    for (const auto& [what, point] : controls) {
        SCOPED_TRACE(what);
        Log().clear();
        Push(SELECT, "Select");
        // The tap is only queued here. The tick below delivers it, the button pops the screen, and
        // the same tick finishes the destruction, so the log is already complete afterwards.
        GetEngine().GetInput().QueueTap(point);
        GetEngine().Tick();
        EXPECT_THAT(StackNames(), ElementsAre("Home"));
        EXPECT_TRUE(Active(Manager().GetCurrentScreen()));
        EXPECT_THAT(Log(), ElementsAre("destroyed Select"));
    }
    // On the last screen a back press has nothing to go back to.
    Log().clear();
    // Unlike PopScreen, which throws on the only screen, these two handlers must quietly do
    // nothing there.
    EXPECT_NO_THROW(Manager().GetCurrentScreen()->OnBackPressed());
    EXPECT_NO_THROW(Manager().GetCurrentScreen()->OnBlackClicked());
    // Repeats the back press through the button, so the whole path from input to handler is
    // covered as well as the direct call.
    GetEngine().GetInput().QueueTap({540, 400});
    GetEngine().Tick();
    EXPECT_THAT(StackNames(), ElementsAre("Home"));
    EXPECT_THAT(Log(), IsEmpty());
}

TEST_F(ScreenManagerTest, AScreenDestroyedElsewhereLeavesTheStack) {
    Push(START, "A");
    Screen* b = Push(GAME, "B");
    // Goes round the manager: the world destroys the screen, and the manager must no longer list
    // it after the tick.
    GetWorld().Destroy(b->GetGameObject());
    GetEngine().Tick();
    EXPECT_THAT(StackNames(), ElementsAre("A"));
    EXPECT_EQ(Manager().GetCurrentScreen()->GetGameObject().Name(), "A");
}

}  // namespace
