/*
 * Steps a frozen race frame by frame to check what a pointer release does in play, in the menu and
 * once the player is killed. The fixture puts the player at a fixed spot on the track, and each
 * test then arranges obstacles, opponents or a button around it. Input goes in through Tap() or
 * the input queue and takes effect as frames run. The results are read from lane flags, kill and
 * throw states, and event counters created before the input they have to hear.
 */
#include <vector>

#include "ScenarioFixture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"

namespace {

using scenarios::EventCounter;

constexpr int LEVEL = 4;
constexpr float SCENE = 20.0f;

class FrameStep : public scenarios::ScenarioFixture {
protected:
    void SetUp() override {
        ScenarioFixture::SetUp();
        BootQuietLevel(LEVEL);
        StartFrozenRace();
        PlaceAt(Player(), SCENE);
    }
    // The player comes first, then the opponents in index order, so two Lanes() results taken at
    // different times can be compared element by element.
    std::vector<Runner*> Everyone() {
        std::vector<Runner*> all{&Player()};
        for (size_t i = 0; i < m_game->AIRacers().size(); ++i) all.push_back(&Opponent(i));
        return all;
    }
    std::vector<bool> Lanes() {
        std::vector<bool> lanes;
        for (Runner* r : Everyone()) lanes.push_back(r->InRightLane());
        return lanes;
    }
    void ExpectNobodyChangingLanes() {
        for (Runner* r : Everyone()) EXPECT_FALSE(r->IsChangingLanes()) << r->GetGameObject().Name();
    }
    // An obstacle 0.25 ahead of the player's body, well inside its look-ahead.
    Obstacle& ObstacleInThePlayersFace() {
        // The obstacle takes the player's current lane. It stands at 21.0 and the player then
        // moves up to 20.4, leaving 0.6 of track between the two positions.
        Obstacle& obstacle = PlaceObstacle(SCENE + 1.0f, Player().InRightLane());
        PlaceAt(Player(), SCENE + 0.4f);
        EXPECT_LT(ObstacleDistanceAhead(Player()), Runner::PLAYER_OBSTACLE_REACH);
        return obstacle;
    }
};

TEST_F(FrameStep, InTheMenuWithoutAPromptAReleaseDoesNothing) {
    ObstacleInThePlayersFace();
    m_game->SetGameState(STATE_MENU);
    m_game->FTUEActive = false;
    const auto lanes = Lanes();
    EventCounter dismiss(GameplayEvents::DisableFTUEEvent);
    EventCounter gameOver(GameplayEvents::GameOver);
    Tap();
    Frames(3);
    ExpectNobodyChangingLanes();
    EXPECT_EQ(Lanes(), lanes);
    EXPECT_EQ(dismiss.Count(), 0);
    EXPECT_FALSE(Player().Killed()) << "the look-ahead ran outside play";
    // The same spot in play: the quiet frames above were the state's doing.
    m_game->SetGameState(STATE_PLAY);
    Frames(1);
    EXPECT_TRUE(Player().Killed());
    EXPECT_EQ(gameOver.Count(), 1);
}

// The kill comes from the look-ahead in the first frame; the asserts stop the test there if it
// fails, since everything after depends on a dead player.
TEST_F(FrameStep, AKilledPlayerNeitherSteersNorLooksAheadButStillDismissesAPrompt) {
    Obstacle& crash = ObstacleInThePlayersFace();
    EventCounter gameOver(GameplayEvents::GameOver);
    Frames(1);
    ASSERT_TRUE(Player().Killed());
    ASSERT_EQ(gameOver.Count(), 1);

    // Still in reach: a look-ahead would crash it again.
    const bool lane = Player().InRightLane();
    Tap();
    Frames(5);
    EXPECT_EQ(gameOver.Count(), 1);
    EXPECT_EQ(Player().InRightLane(), lane);
    EXPECT_FALSE(Player().IsChangingLanes());

    // With the obstacle gone, the opponent is what stands ahead of the player.
    World().Destroy(crash.GetGameObject());
    Runner& opponent = Opponent(m_game->AIRacers().size() - 1);
    PlaceAt(opponent, TrackDistance(Player()) + 0.45f);
    // Lined up sideways with the player's body; an opponent off to one side would stay standing
    // whatever the player did.
    SetBodyX(opponent, BodyX(Player()));
    Frames(5);
    EXPECT_FALSE(opponent.IsThrown()) << "a killed player knocked over the opponent ahead";

    // Only the player's runner is left to hear the release.
    for (size_t i = 0; i < m_game->AIRacers().size(); ++i) World().Destroy(Opponent(i).GetGameObject());
    Frames(1);
    m_game->SetGameState(STATE_MENU);
    // The menu test sends the same tap with this flag false and counts no dismissal, so the flag
    // makes the difference here.
    m_game->FTUEActive = true;
    EventCounter dismiss(GameplayEvents::DisableFTUEEvent);
    Tap();
    EXPECT_EQ(dismiss.Count(), 1);
}

TEST_F(FrameStep, OpponentsNeverReactToThePointer) {
    EventCounter dismiss(GameplayEvents::DisableFTUEEvent);
    std::vector<bool> opponentLanes;
    // Read once before the taps, because these lanes must never change, while the player's lane is
    // read again for each tap because it flips.
    for (size_t i = 0; i < m_game->AIRacers().size(); ++i) opponentLanes.push_back(Opponent(i).InRightLane());
    for (int tap = 0; tap < 3; ++tap) {
        const bool playerLane = Player().InRightLane();
        Tap();
        // Shows that the tap reached the race; without this, opponents staying put would prove
        // nothing.
        EXPECT_NE(Player().InRightLane(), playerLane) << "tap " << tap << " was not a tap";
        for (size_t i = 0; i < m_game->AIRacers().size(); ++i) {
            EXPECT_FALSE(Opponent(i).IsChangingLanes()) << "opponent " << i;
            EXPECT_EQ(Opponent(i).InRightLane(), opponentLanes[i]) << "opponent " << i;
        }
        // Long enough for the slide to finish, since a tap during it would be refused and the next
        // round's lane check would fail.
        Frames(20);
    }
    EXPECT_EQ(dismiss.Count(), 0);
}

// The race hears a tap where the finger comes up, wherever that is: even a button's tap is
// a lane change (no screen shows one during play; each that does sets STATE_MENU first).
struct ReleaseCase {
    const char* what;
    bool pressOnButton;
    bool releaseNextFrame;  // false: press and release in one frame
    bool releaseOnButton;
    // Expected button clicks: 1 only when both press and release land on the button.
    int clicks;
};

TEST_F(FrameStep, TheRaceHearsEveryReleaseWhereverItLandsAndOnlyThat) {
    engine::GameObject& overlay = World().CreateGameObject("TestOverlay");
    overlay.AddComponent<engine::Canvas>().SetSortingOrder(100);
    engine::GameObject& pad = World().CreateGameObject("Pad", &overlay.GetTransform());
    auto& rect = pad.AddComponent<engine::RectTransform>();
    rect.anchorMin = rect.anchorMax = rect.pivot = {0.0f, 0.0f};
    rect.sizeDelta = {200.0f, 200.0f};
    int clicks = 0;
    pad.AddComponent<engine::Button>().OnClick = [&clicks] { ++clicks; };
    Frames(1);
    const glm::vec2 onButton = rect.ScreenRect().Center();
    const glm::vec2 elsewhere{540.0f, 900.0f};
    // Both points are checked first, so a layout mistake stops the test here and does not show up
    // as a wrong click count.
    ASSERT_EQ(engine::ButtonAtScreenPoint(World(), onButton), pad.GetComponent<engine::Button>());
    ASSERT_EQ(engine::ButtonAtScreenPoint(World(), elsewhere), nullptr);

    const ReleaseCase cases[] = {
        {"tap elsewhere", false, false, false, 0},
        {"tap on a button", true, false, true, 1},
        {"press elsewhere, release later", false, true, false, 0},
        {"press on a button, release on it later", true, true, true, 1},
        {"press on a button, release off it later", true, true, false, 0},
    };
    for (const ReleaseCase& c : cases) {
        SCOPED_TRACE(c.what);
        clicks = 0;
        // Read anew for each case, because every release leaves the player in the other lane.
        const bool lane = Player().InRightLane();
        engine::Input& input = Game().GetInput();
        input.QueuePress(c.pressOnButton ? onButton : elsewhere);
        // When this is false, the press and release are both queued before the single frame below.
        if (c.releaseNextFrame) {
            Frames(1);
            EXPECT_EQ(Player().InRightLane(), lane) << "moved on the press";
            EXPECT_FALSE(Player().IsChangingLanes());
        }
        input.QueueRelease(c.releaseOnButton ? onButton : elsewhere);
        Frames(1);
        EXPECT_NE(Player().InRightLane(), lane) << "the release was not a lane change";
        // This follows where the press landed, not the release: pressing on the button and
        // releasing off it gives true with 0 clicks.
        EXPECT_EQ(Game().GetControls().IsButtonTap(), c.pressOnButton);
        EXPECT_EQ(clicks, c.clicks);
        Frames(20);  // the slide ends
        const bool settled = Player().InRightLane();
        // No press or release is queued with this move, so a lane change here could only come from
        // the pointer moving.
        input.QueueMove(onButton);
        Frames(1);
        EXPECT_EQ(Player().InRightLane(), settled) << "a move changed lanes";
        EXPECT_FALSE(Player().IsChangingLanes());
    }
}

}  // namespace
