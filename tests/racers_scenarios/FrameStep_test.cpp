/*
 * Checks which parts of a runner's frame step run, depending on the game state, on whether the
 * player is killed and on whether the runner is the player or an opponent. The fixture boots a
 * level, starts a frozen race and puts the player at a fixed distance. Each test sets up a
 * situation, sends taps and frames, and reads lanes, kills and event counts. Where nothing should
 * happen, a test also shows that the same input or spot does have an effect elsewhere.
 */
#include <vector>

#include "ScenarioFixture.h"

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
    // The player comes first and the opponents follow by index, so two results of Lanes can be
    // compared entry by entry as long as no runner is destroyed in between.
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
        Obstacle& obstacle = PlaceObstacle(SCENE + 1.0f, Player().InRightLane());
        PlaceAt(Player(), SCENE + 0.4f);
        EXPECT_LT(ObstacleDistanceAhead(Player()), Runner::PLAYER_OBSTACLE_REACH);
        return obstacle;
    }
};

TEST_F(FrameStep, InTheMenuWithoutAPromptAReleaseDoesNothing) {
    ObstacleInThePlayersFace();
    // Set before any frame runs, since one frame of play at this spot would kill the player.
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

    // With the obstacle gone, the opponent placed next is what a look-ahead would find.
    World().Destroy(crash.GetGameObject());
    Runner& opponent = Opponent(m_game->AIRacers().size() - 1);
    PlaceAt(opponent, TrackDistance(Player()) + 0.45f);
    // Matching the sideways position puts the opponent straight in the player's path; in the other
    // lane it would prove nothing.
    SetBodyX(opponent, BodyX(Player()));
    Frames(5);
    EXPECT_FALSE(opponent.IsThrown()) << "a killed player knocked over the opponent ahead";

    // Only the player's runner is left to hear the release.
    for (size_t i = 0; i < m_game->AIRacers().size(); ++i) World().Destroy(Opponent(i).GetGameObject());
    // Lets the destroyed opponents leave the world before the tap, so the one dismissal counted
    // below can only come from the player.
    Frames(1);
    m_game->SetGameState(STATE_MENU);
    m_game->FTUEActive = true;
    EventCounter dismiss(GameplayEvents::DisableFTUEEvent);
    Tap();
    EXPECT_EQ(dismiss.Count(), 1);
}

TEST_F(FrameStep, OpponentsNeverReactToThePointer) {
    EventCounter dismiss(GameplayEvents::DisableFTUEEvent);
    std::vector<bool> opponentLanes;
    for (size_t i = 0; i < m_game->AIRacers().size(); ++i) opponentLanes.push_back(Opponent(i).InRightLane());
    for (int tap = 0; tap < 3; ++tap) {
        const bool playerLane = Player().InRightLane();
        Tap();
        // The player's lane change proves that the tap arrived; without it, opponents standing
        // still would mean nothing.
        EXPECT_NE(Player().InRightLane(), playerLane) << "tap " << tap << " was not a tap";
        for (size_t i = 0; i < m_game->AIRacers().size(); ++i) {
            EXPECT_FALSE(Opponent(i).IsChangingLanes()) << "opponent " << i;
            EXPECT_EQ(Opponent(i).InRightLane(), opponentLanes[i]) << "opponent " << i;
        }
        // Gives the player's lane change time to play out before the next tap.
        Frames(20);
    }
    EXPECT_EQ(dismiss.Count(), 0);
}

}  // namespace
