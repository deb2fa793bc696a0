#include "ui/RaceScreens.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "audio/SettingsPanel.h"
#include "core/GameplayEvents.h"
#include "core/Helpers.h"
#include "core/ReducedMotion.h"
#include "platform/render/Camera.h"
#include "platform/store/KeyValueStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "race/RaceRecorder.h"
#include "support/RaceFixture.h"
#include "ui/GameScreenManager.h"
#include "ui/MenuScreens.h"
#include "ui/PlaceReveal.h"
#include "ui/RaceProgressBar.h"
#include "ui/ScreenManager.h"

namespace {

class RaceScreensTest : public testsupport::RaceFixture {
protected:
    UI::Screen* Current() { return UI::ScreenManager::Instance()->GetCurrentScreen(); }
    void Tap() {
        Game().GetInput().QueueTap({540, 860});
        Frames(1);
    }
    // Presses the start button of the start screen through the pointer.
    void PressStart() {
        auto* start = dynamic_cast<StartScreen*>(Current());
        ASSERT_NE(start, nullptr);
        auto* button = start->GetGameObject().GetComponentInChildren<engine::Button>();
        Game().GetInput().QueueTap(button->GetComponent<engine::RectTransform>()->ScreenRect().Center());
        Frames(1);
    }
    GameScreen* Gameplay() { return dynamic_cast<GameScreen*>(Current()); }
    // Level 5 with every lesson learnt, started and running: no prompt stops it.
    void RaceWithTheLessonsLearnt() {
        for (const char* lesson : {"ChangedLanes", "AvoidedObstacles", "BumpedAI"}) Game().GetStore().SetInt(lesson, 1);
        BootLevel(5);
        PressStart();
        ASSERT_NE(Gameplay(), nullptr);
        for (int i = 0; i < 60 * 5 && m_game->GameState() != STATE_PLAY; ++i) Frames(1);
        ASSERT_EQ(m_game->GameState(), STATE_PLAY);
    }
    // What a relaunch would read: the store file opened afresh, beside the running game's.
    int OnDisk(const char* key) { return engine::KeyValueStore(Game().GetStore().File()).GetInt(key, 0); }
};

TEST_F(RaceScreensTest, TheLabelsShowTheDisplayLevelAndThePlace) {
    Game().GetStore().SetInt("DisplayLevel", 9);
    BootLevel(5);
    auto* start = dynamic_cast<StartScreen*>(Current());
    ASSERT_NE(start, nullptr);
    auto* label =
        start->GetGameObject().GetTransform().Find("LevelNumber")->GetGameObject().GetComponent<engine::Text>();
    EXPECT_EQ(label->text, "Level 9");
    PressStart();
    ASSERT_NE(Gameplay(), nullptr);
    auto text = [&](const char* name) {
        return Gameplay()
            ->GetGameObject()
            .GetTransform()
            .Find(name)
            ->GetGameObject()
            .GetComponent<engine::Text>()
            ->text;
    };
    EXPECT_EQ(text("LevelNumber"), "Level 9");
    EXPECT_EQ(text("Position"), "Place: " + std::to_string(m_game->Racers() + 1) + "th");
}

// A tap anywhere off the start screen's buttons starts the race as its start button does, and
// is written down as the start press; every other button keeps to its own job, and a tap on the
// settings panel over the screen, or one that began on a button, starts nothing.
TEST_F(RaceScreensTest, ATapAnywhereOffTheButtonsStartsTheRaceAsTheStartButtonDoes) {
    enum class Then { Starts, StaysPut, OpensThePanel, OpensTheMap, OpensTheShop };
    struct Case {
        const char* name;
        const char* button;  // the press goes down on this button (null: on `at`)
        glm::vec2 at;        // where it is lifted, as fractions of the screen (unless on the button)
        bool panelOpen;
        Then then;
    } cases[] = {
        {"the road", nullptr, {0.5f, 0.45f}, false, Then::Starts},
        {"the title", nullptr, {0.5f, 0.83f}, false, Then::Starts},
        {"just below the start button", nullptr, {0.5f, 0.1f}, false, Then::Starts},
        {"the start button", "StartButton", {}, false, Then::Starts},
        {"the gear", "SettingsButton", {}, false, Then::OpensThePanel},
        {"the map", "MapButton", {}, false, Then::OpensTheMap},
        {"the shop", "ShopButton", {}, false, Then::OpensTheShop},
        {"the gear, lifted on the road", "SettingsButton", {0.5f, 0.45f}, false, Then::StaysPut},
        {"the settings panel's backdrop", nullptr, {0.5f, 0.93f}, true, Then::StaysPut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        BootLevel(5);
        auto* start = dynamic_cast<StartScreen*>(Current());
        ASSERT_NE(start, nullptr);
        auto buttonCentre = [&](const char* name) {
            engine::Transform* t = start->GetGameObject().GetTransform().Find(name);
            EXPECT_NE(t, nullptr) << name;
            return t ? t->GetGameObject().GetComponent<engine::RectTransform>()->ScreenRect().Center() : glm::vec2{};
        };
        if (c.panelOpen) {
            Game().GetInput().QueueTap(buttonCentre("SettingsButton"));
            Frames(2);
        }
        const glm::vec2 screen = engine::Camera::ScreenSize();
        const glm::vec2 at = c.button && c.at == glm::vec2{} ? buttonCentre(c.button) : c.at * screen;
        const glm::vec2 down = c.button ? buttonCentre(c.button) : at;
        const int frame = RaceRecorder::Instance()->FramesSinceBuild() + 1;
        Game().GetInput().QueuePress(down);
        if (down != at) {
            Frames(1);
            Game().GetInput().QueueMove(at);
        }
        Game().GetInput().QueueRelease(at);
        Frames(1);
        const bool panel = Game().GetWorld().FindFirstComponent<VNGameplay::SettingsPanel>() != nullptr;
        EXPECT_EQ(Gameplay() != nullptr, c.then == Then::Starts);
        EXPECT_EQ(panel, c.panelOpen || c.then == Then::OpensThePanel);
        EXPECT_EQ(dynamic_cast<LevelSelectScreen*>(Current()) != nullptr, c.then == Then::OpensTheMap);
        EXPECT_EQ(dynamic_cast<ShopScreen*>(Current()) != nullptr, c.then == Then::OpensTheShop);
        const SharedRace& race = RaceRecorder::Instance()->Race();
        // However it started, the start press is that frame and the race has had no tap yet.
        EXPECT_EQ(race.startPress, c.then == Then::Starts ? frame + (down != at ? 1 : 0) : 0);
        EXPECT_TRUE(race.taps.empty());
    }
}

// The player's level under the coins counts from 1, as the experience bar does, whatever the
// stored experience level (which counts from 0) holds.
TEST_F(RaceScreensTest, TheStartScreenShowsThePlayersLevelCountedFromOne) {
    struct Case {
        int storedLevel;  // -1: nothing stored, a new player
        const char* shown;
    };
    for (const Case& c : {Case{-1, "player LV 1"}, Case{0, "player LV 1"}, Case{2, "player LV 3"}}) {
        SCOPED_TRACE(c.storedLevel);
        Restart();  // a launch reads the stored level once
        if (c.storedLevel >= 0) Game().GetStore().SetInt("current_level", c.storedLevel);
        BootLevel(5);
        auto* start = dynamic_cast<StartScreen*>(Current());
        ASSERT_NE(start, nullptr);
        const std::string coins = start->GetGameObject()
                                      .GetTransform()
                                      .Find("CoinsBar/Coins")
                                      ->GetGameObject()
                                      .GetComponent<engine::Text>()
                                      ->text;
        EXPECT_EQ(coins.substr(coins.rfind("player")), c.shown) << coins;
    }
}

TEST_F(RaceScreensTest, TheFirstRaceStopsForTheChangeLanesPromptUntilATap) {
    BootLevel(0);
    PressStart();
    ASSERT_NE(Gameplay(), nullptr);
    // The countdown takes its 2.4 s, then the race starts and the prompt follows 0.3 s later.
    for (int i = 0; i < 60 * 5 && m_game->GameState() != STATE_PLAY; ++i) Frames(1);
    ASSERT_EQ(m_game->GameState(), STATE_PLAY);
    Frames(17);
    EXPECT_FALSE(m_game->FTUEActive);
    Frames(2);
    ASSERT_TRUE(m_game->FTUEActive);
    EXPECT_EQ(Game().GetTime().TimeScale(), 0.0f);
    EXPECT_EQ(m_game->GameState(), STATE_MENU);
    EXPECT_EQ(Gameplay()->Tutorial()->State(), FTUEState::CHANGE_LANES);

    // Frozen: nobody moves while the prompt waits.
    float held = TrackDistance(Player());
    Frames(120);
    EXPECT_FLOAT_EQ(TrackDistance(Player()), held);

    bool wasRight = Player().InRightLane();
    Tap();
    EXPECT_FALSE(m_game->FTUEActive);
    EXPECT_EQ(Game().GetTime().TimeScale(), 1.0f);
    EXPECT_EQ(m_game->GameState(), STATE_PLAY);
    EXPECT_EQ(Game().GetStore().GetInt("ChangedLanes", 0), 1);
    EXPECT_EQ(OnDisk("ChangedLanes"), 1) << "a lesson learnt is saved at the tap";
    EXPECT_NE(Player().InRightLane(), wasRight);  // the acknowledging tap made the move it taught
    EXPECT_FALSE(Gameplay()->Tutorial()->GetGameObject().ActiveSelf());
}

TEST_F(RaceScreensTest, AGameplayScreenHiddenBeforeThePromptIsDueNeverShowsIt) {
    BootLevel(0);
    PressStart();
    ASSERT_NE(Gameplay(), nullptr);
    for (int i = 0; i < 60 * 5 && m_game->GameState() != STATE_PLAY; ++i) Frames(1);
    ASSERT_EQ(m_game->GameState(), STATE_PLAY);
    engine::GameObject& screen = Gameplay()->GetGameObject();
    // The screen is hidden as soon as play begins, while the prompt is still pending. Each wait of
    // 30 frames outlasts the 0.3 s delay, so a prompt that was merely postponed would show up
    // after the screen returns.
    screen.SetActive(false);
    Frames(30);
    screen.SetActive(true);
    Frames(30);
    EXPECT_FALSE(m_game->FTUEActive);
    EXPECT_EQ(Game().GetTime().TimeScale(), 1.0f);
    EXPECT_EQ(m_game->GameState(), STATE_PLAY);
}

TEST_F(RaceScreensTest, OnlyAStoredOneCountsAsLearnt) {
    struct Case {
        int stored;
        bool prompt;
    };
    for (const Case& c : {Case{1, false}, Case{2, true}, Case{0, true}}) {
        Restart();
        Game().GetStore().SetInt("ChangedLanes", c.stored);
        BootLevel(3);
        PressStart();
        for (int i = 0; i < 60 * 5 && m_game->GameState() != STATE_PLAY; ++i) Frames(1);
        Frames(30);
        EXPECT_EQ(m_game->FTUEActive, c.prompt) << c.stored;
    }
}

TEST_F(RaceScreensTest, ObstacleAndOpponentPromptsAreAnsweredWithTheMoveTheyTeach) {
    Game().GetStore().SetInt("ChangedLanes", 1);
    BootLevel(3);
    PressStart();
    for (int i = 0; i < 60 * 5 && m_game->GameState() != STATE_PLAY; ++i) Frames(1);
    struct Case {
        void (*send)();
        FTUEState state;
        const char* key;
    };
    const Case cases[] = {
        {&GameplayEvents::SendFTUE_AvoidObstacleEvent, FTUEState::AVOID_OBSTACLES, "AvoidedObstacles"},
        {&GameplayEvents::SendFTUE_BumpEnemyEvent, FTUEState::BUMP_AI, "BumpedAI"}};
    for (const Case& c : cases) {
        c.send();
        ASSERT_TRUE(m_game->FTUEActive);
        EXPECT_EQ(Gameplay()->Tutorial()->State(), c.state);
        bool lane = Player().InRightLane();
        EXPECT_EQ(OnDisk(c.key), 0);
        Tap();
        EXPECT_FALSE(m_game->FTUEActive);
        EXPECT_EQ(Game().GetStore().GetInt(c.key, 0), 1);
        EXPECT_EQ(OnDisk(c.key), 1) << "a lesson learnt is saved at the tap";
        // The tap dodges (or shoves): the player moves over, as the prompt says.
        EXPECT_NE(Player().InRightLane(), lane);
        EXPECT_TRUE(Player().IsChangingLanes());
        Frames(20);  // the slide ends before the next prompt
    }
}

TEST_F(RaceScreensTest, PlayingLevelZeroAgainBringsTheLessonsBack) {
    for (const char* key : {"ChangedLanes", "AvoidedObstacles", "BumpedAI"}) Game().GetStore().SetInt(key, 1);
    BootLevel(0);
    for (const char* key : {"ChangedLanes", "AvoidedObstacles", "BumpedAI"})
        EXPECT_EQ(Game().GetStore().GetInt(key, 7), 0) << key;
}

TEST_F(RaceScreensTest, TheResultScreensStopThePlay) {
    for (const char* key : {"ChangedLanes", "AvoidedObstacles", "BumpedAI"}) Game().GetStore().SetInt(key, 1);
    BootLevel(3);
    GameplayEvents::SendRaceStartedEvent();
    ASSERT_EQ(m_game->GameState(), STATE_PLAY);
    GameScreenManager::ReplaceScreen(GameScreenManager::ScreenID::GAME_OVER, false);
    EXPECT_EQ(m_game->GameState(), STATE_MENU);
    GameplayEvents::SendRaceStartedEvent();
    GameScreenManager::ReplaceScreen(GameScreenManager::ScreenID::LEVEL_COMPLETE, false);
    EXPECT_EQ(m_game->GameState(), STATE_MENU);
}

TEST_F(RaceScreensTest, LevelCompleteSaysThePlaceWithALineForItAndCrownsOnlyAWinner) {
    struct Case {
        int place;
        const char* placeText;
        bool crown;
    };
    const Case cases[] = {{1, "1st PLACE", true},
                          {2, "2nd PLACE", false},
                          {3, "3rd PLACE", false},
                          {4, "4th PLACE", false},
                          {11, "11th PLACE", false}};
    for (const char* key : {"ChangedLanes", "AvoidedObstacles", "BumpedAI"}) Game().GetStore().SetInt(key, 1);
    BootLevel(3);
    std::set<std::string> lines;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.place);
        m_game->PlayerRunner->SetCurrentPlaceValue(c.place);
        GameScreenManager::ReplaceScreen(GameScreenManager::ScreenID::LEVEL_COMPLETE, false);
        Frames(1);
        auto* screen = dynamic_cast<LevelCompleteScreen*>(Current());
        ASSERT_NE(screen, nullptr);
        auto& root = screen->GetGameObject().GetTransform();
        auto text = [&](const char* name) {
            return root.Find(name)->GetGameObject().GetComponent<engine::Text>()->text;
        };
        EXPECT_EQ(text("Place"), c.placeText);
        EXPECT_FALSE(text("Line").empty());
        lines.insert(text("Line"));
        EXPECT_EQ(root.Find("Crown")->GetGameObject().ActiveSelf(), c.crown);
    }
    EXPECT_EQ(lines.size(), 4u) << "a line of its own for 1st, 2nd, 3rd, and one for the rest";
}

TEST(LevelCompleteLines, APlacePastTheListTakesTheLastLineAndNoListGivesNone) {
    const std::vector<std::string> lines{"won", "second", "rest"};
    EXPECT_EQ(LevelCompleteScreen::LineForPlace(lines, 1), "won");
    EXPECT_EQ(LevelCompleteScreen::LineForPlace(lines, 2), "second");
    EXPECT_EQ(LevelCompleteScreen::LineForPlace(lines, 3), "rest");
    EXPECT_EQ(LevelCompleteScreen::LineForPlace(lines, 12), "rest");
    EXPECT_EQ(LevelCompleteScreen::LineForPlace(lines, 0), "won") << "a place below 1 reads as a win";
    EXPECT_EQ(LevelCompleteScreen::LineForPlace({}, 1), "");
}

// The race only announces; the screens it used to show itself follow from its events, and
// following them again (a second boot in one process) adds no second listener.
TEST_F(RaceScreensTest, TheScreensFollowTheRaceOnce) {
    BootLevel(3);
    GameScreenManager::FollowTheRace();
    for (const GameEvent* event : {&GameplayEvents::GameSceneReady, &GameplayEvents::LevelBuilt,
                                   &GameplayEvents::GameOverScreenDue, &GameplayEvents::LevelCompleteScreenDue})
        EXPECT_EQ(event->Count(), 1u);
    GameplayEvents::SendGameOverScreenDueEvent();
    EXPECT_NE(dynamic_cast<GameOverScreen*>(Current()), nullptr);
    GameplayEvents::SendLevelCompleteScreenDueEvent();
    EXPECT_NE(dynamic_cast<LevelCompleteScreen*>(Current()), nullptr);
}

// The first start screen comes up before its level is built: a press on it then is the
// player's start all the same, taken as soon as the race can start and recorded in its frames,
// whether the tap ended during the build or the finger was still down when it ended.
TEST_F(RaceScreensTest, APressWhileTheFirstLevelIsBuiltStartsTheRaceOnceItIsBuilt) {
    for (const bool heldThroughTheBuild : {false, true}) {
        SCOPED_TRACE(heldThroughTheBuild ? "held through the build" : "a tap during the build");
        Restart();
        Game().GetStore().SetInt("CurrentLevel", 3);
        ASSERT_TRUE(Game().GetScenes().LoadScene("Game", engine::LoadSceneMode::Single));
        Frames(1);
        m_game = GameManager::Instance();
        ASSERT_NE(m_game, nullptr);
        ASSERT_FALSE(m_game->IsLevelReady()) << "the level was built at once: nothing here to press early";
        auto* start = dynamic_cast<StartScreen*>(Current());
        ASSERT_NE(start, nullptr);
        const glm::vec2 button = start->GetGameObject()
                                     .GetComponentInChildren<engine::Button>()
                                     ->GetComponent<engine::RectTransform>()
                                     ->ScreenRect()
                                     .Center();
        if (heldThroughTheBuild) {
            Game().GetInput().QueuePress(button);
            for (int i = 0; i < 30 && !m_game->IsLevelReady(); ++i) Frames(1);
            ASSERT_TRUE(m_game->IsLevelReady());
            Frames(1);
            Game().GetInput().QueueRelease(button);
        } else {
            Game().GetInput().QueueTap(button);
        }
        for (int i = 0; i < 30 && !Gameplay(); ++i) Frames(1);
        EXPECT_TRUE(m_game->IsLevelReady());
        ASSERT_NE(Gameplay(), nullptr) << "the early press was lost";
        const RaceRecorder* recorder = RaceRecorder::InstanceIfAny();
        ASSERT_NE(recorder, nullptr);
        EXPECT_GT(recorder->Race().startPress, 0) << "a sent race of it would never start";
    }
}

TEST(RaceProgress, TheFractionRunsFromStartToFinishAndStaysInside) {
    struct Case {
        float start, finish, distance, expected;
    } cases[] = {
        {10, 110, 10, 0.0f},  {10, 110, 60, 0.5f}, {10, 110, 110, 1.0f}, {10, 110, 5, 0.0f},
        {10, 110, 500, 1.0f}, {10, 10, 10, 0.0f},  {10, 5, 7, 0.0f},     {10, 110, NAN, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(RaceProgressBar::Fraction(c.start, c.finish, c.distance), c.expected)
            << c.start << ".." << c.finish << " at " << c.distance;
}

TEST_F(RaceScreensTest, TheProgressBarFillsAsThePlayerRunsToTheFinishLine) {
    ASSERT_NO_FATAL_FAILURE(RaceWithTheLessonsLearnt());
    auto* bar = Gameplay()->GetGameObject().GetComponentInChildren<RaceProgressBar>();
    ASSERT_NE(bar, nullptr);
    EXPECT_LT(bar->Shown(), 0.01f);
    const float start = TrackDistance(Player());
    Frames(30);
    const float early = bar->Shown();
    EXPECT_GT(early, 0.0f);
    EXPECT_LT(early, 0.2f);

    // The line stands 12 m into the last chunk.
    const int last = static_cast<int>(m_game->CurrentRaceChunks()->size()) - 1;
    const float finish = m_game->GetDistanceUpToSpline(last - 1) + 12.0f;
    PlaceAt(Player(), start + 0.5f * (finish - start));
    Frames(1);
    EXPECT_NEAR(bar->Shown(), 0.5f, 0.03f);
    PlaceAt(Player(), finish - 0.1f * (finish - start));
    Frames(1);
    EXPECT_NEAR(bar->Shown(), 0.9f, 0.03f);
    Player().FinishedRace();
    Frames(1);
    EXPECT_FLOAT_EQ(bar->Shown(), 1.0f);
}

// The place label and the live ranking beside it are read by the same eye in the same frame:
// "6th" against a ranking row "5 YOU" is a lie in one of them. Level 5 without a tap: the player
// runs up to the pack and is level within a metre with a runner before it passes it.
TEST_F(RaceScreensTest, ThePlaceLabelAndTheRankingStandThePlayerAtOnePlaceInEveryFrame) {
    ASSERT_NO_FATAL_FAILURE(RaceWithTheLessonsLearnt());
    auto find = [&](const std::string& path) -> engine::GameObject* {
        engine::Transform* t = Gameplay()->GetGameObject().GetTransform().Find(path);
        return t ? &t->GetGameObject() : nullptr;
    };
    auto text = [&](const std::string& path) { return find(path)->GetComponent<engine::Text>()->text; };
    const std::string ranking = "Hud/GameHud/Ranking/RealTimeRanking/";
    ASSERT_NE(find(ranking + "Extra/Place"), nullptr);
    // The place the ranking shows for the player: a top row's number, or the extra row's.
    auto rankedPlace = [&]() -> std::string {
        for (const char* row : {"Row1", "Row2", "Row3"})
            if (find(ranking + row)->ActiveSelf() && text(ranking + row + "/Name") == "YOU")
                return text(ranking + row + "/Place");
        return find(ranking + "Extra")->ActiveSelf() ? text(ranking + "Extra/Place") : "none";
    };
    std::set<std::string> labelsSeen;
    int frames = 0;
    for (; frames < 60 * 90 && !Player().HasFinishedRace() && !Player().Killed(); ++frames) {
        Frames(1);
        const std::string label = text("Position");
        labelsSeen.insert(label);
        ASSERT_EQ(label, "Place: " + Helpers::GetOrdinalPosition(std::stoi(rankedPlace()), "", ""))
            << "frame " << frames << " of the race";
    }
    EXPECT_GE(labelsSeen.size(), 2u) << "the player passed a runner";
    EXPECT_GT(frames, 300);
}

TEST(PlaceRevealCurve, ItPopsPastFullSizeSettlesAndFadesAtTheEnd) {
    EXPECT_EQ(PlaceReveal::ScaleAt(0.0f), 0.0f);
    EXPECT_GT(PlaceReveal::ScaleAt(PlaceReveal::POP_SECONDS * 0.66f), 1.1f);
    EXPECT_FLOAT_EQ(PlaceReveal::ScaleAt(PlaceReveal::POP_SECONDS), 1.0f);
    EXPECT_FLOAT_EQ(PlaceReveal::ScaleAt(0.8f), 1.0f);
    EXPECT_FLOAT_EQ(PlaceReveal::OpacityAt(0.0f), 1.0f);
    EXPECT_FLOAT_EQ(PlaceReveal::OpacityAt(PlaceReveal::SECONDS - PlaceReveal::FADE_SECONDS), 1.0f);
    EXPECT_NEAR(PlaceReveal::OpacityAt(PlaceReveal::SECONDS - PlaceReveal::FADE_SECONDS / 2), 0.5f, 1e-4f);
    EXPECT_EQ(PlaceReveal::OpacityAt(PlaceReveal::SECONDS), 0.0f);
}

TEST_F(RaceScreensTest, CrossingTheLineRevealsThePlaceForAboutASecond) {
    ASSERT_NO_FATAL_FAILURE(RaceWithTheLessonsLearnt());
    auto* reveal = Gameplay()->GetGameObject().GetComponentInChildren<PlaceReveal>();
    ASSERT_NE(reveal, nullptr);
    engine::Text* label =
        reveal->GetGameObject().GetTransform().Find("Label")->GetGameObject().GetComponent<engine::Text>();
    EXPECT_FALSE(label->GetGameObject().ActiveSelf()) << "nothing is revealed during the race";

    // The photo finish's slow motion is on when the player crosses the line.
    Game().GetTime().SetTimeScale(0.3f);
    Player().FinishedRace();
    ASSERT_TRUE(reveal->Showing());
    EXPECT_TRUE(label->GetGameObject().ActiveSelf());
    EXPECT_EQ(label->text, Helpers::GetOrdinalPosition(Player().CurrentPlace(), "", ""));
    EXPECT_LT(label->GetTransform().LocalScale().x, 0.5f) << "it pops in from small";
    int frames = 0;
    while (reveal->Showing() && frames < 600) Frames(1), ++frames;
    EXPECT_FALSE(label->GetGameObject().ActiveSelf());
    // Frames run at a fixed step here: the reveal lasts its second, give or take a frame.
    const float seconds = static_cast<float>(frames) * Game().GetTime().UnscaledDeltaTime();
    EXPECT_NEAR(seconds, PlaceReveal::SECONDS, 0.05f);
    EXPECT_EQ(Current(), static_cast<UI::Screen*>(Gameplay())) << "gone before the result screen comes up";
}

TEST_F(RaceScreensTest, WithReduceMotionOnThePlaceStandsAtItsSizeWithoutAPop) {
    ReducedMotion::Set(true);
    ASSERT_NO_FATAL_FAILURE(RaceWithTheLessonsLearnt());
    auto* reveal = Gameplay()->GetGameObject().GetComponentInChildren<PlaceReveal>();
    ASSERT_NE(reveal, nullptr);
    engine::Text* label =
        reveal->GetGameObject().GetTransform().Find("Label")->GetGameObject().GetComponent<engine::Text>();
    Player().FinishedRace();
    for (int i = 0; i < 10 && reveal->Showing(); ++i, Frames(1))
        EXPECT_FLOAT_EQ(label->GetTransform().LocalScale().x, 1.0f) << "frame " << i;
    EXPECT_TRUE(reveal->Showing()) << "it still shows the place";
    ReducedMotion::Set(false);
}

}  // namespace
