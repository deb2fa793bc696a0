/*
 * Checks what happens when a runner crosses the finish line, and when the level-complete screen
 * follows. The first test teleports runners onto the line in a frozen race, so the crossing falls
 * in a known frame; the second lets a whole race run into its slow-motion finish. The completion
 * event is sent once, at the player's finish, and the screen comes after a delay counted in scaled
 * time.
 */
#include <set>

#include "ScenarioFixture.h"
#include "racers/TriggerVolumes.h"

namespace {

using scenarios::EventCounter;

constexpr int LEVEL = 4;

class Finish : public scenarios::ScenarioFixture {
protected:
    // The track distance on the last chunk where the runner's root is nearest the finish line.
    float FinishLineDistance(Runner& r) {
        auto lines = World().FindComponents<FinishLine>();
        EXPECT_EQ(lines.size(), 1u);
        if (lines.empty()) return 0.0f;
        const glm::vec3 line = lines.front()->GetTransform().Position();
        const float total = m_game->GetTotalTrackLength();
        // The chunk before the last has index size - 2, so the distance up to and including it is
        // where the last chunk begins.
        const float from = m_game->GetDistanceUpToSpline(static_cast<int>(m_game->CurrentRaceChunks()->size()) - 2);
        float best = from;
        float bestGap = 1e9f;
        // Tries the last chunk in steps of 0.05 and keeps the closest spot. This moves the runner
        // and leaves it near the track's end, so the caller must place it again before running a
        // frame.
        for (float d = from; d < total; d += 0.05f) {
            PlaceAt(r, d);
            float gap = glm::length(r.GetTransform().Position() - line);
            if (gap < bestGap) {
                bestGap = gap;
                best = d;
            }
        }
        EXPECT_LT(bestGap, 0.5f) << "the finish line is not on the track";
        return best;
    }
};

// Every rag-doll part of the runner enters the line's trigger, so the finish is reported many
// times in the same step.
TEST_F(Finish, ARunnerTeleportedOntoTheLineFinishesInThatFrameAndOnlyOnce) {
    BootQuietLevel(LEVEL);
    StartFrozenRace();
    Runner& opponent = Opponent(0);
    // With a single body the line would be reported only once, and the test could not show that
    // repeats are ignored.
    ASSERT_GT(opponent.RagdollBodies().size(), 1u);
    EventCounter complete(GameplayEvents::LevelComplete);
    const float line = FinishLineDistance(opponent);
    PlaceAt(opponent, line - 10.0f);
    // A frame just short of the line shows that the finish comes from the crossing and not from
    // the earlier scan.
    Frames(1);
    ASSERT_FALSE(opponent.HasFinishedRace());
    PlaceAt(opponent, line);
    Frames(1);
    EXPECT_TRUE(opponent.HasFinishedRace());
    EXPECT_FALSE(opponent.Follower()->IsFollowing());
    EXPECT_FALSE(opponent.GetAnimator()->IsEnabled());
    for (const auto& body : opponent.RagdollBodies()) EXPECT_FALSE(body->IsKinematic());
    // A second of frames is longer than the 0.7 second delay, so a screen wrongly started by the
    // opponent would be up by now.
    Frames(60);
    EXPECT_EQ(complete.Count(), 0) << "an opponent's finish completed the level";
    EXPECT_FALSE(Showing<LevelCompleteScreen>());

    PlaceAt(Player(), line - 10.0f);
    Frames(1);
    ASSERT_FALSE(Player().HasFinishedRace());
    PlaceAt(Player(), line);
    Frames(1);
    EXPECT_TRUE(Player().HasFinishedRace());
    EXPECT_EQ(complete.Count(), 1);
    const double finished = ScaledNow();
    Player().FinishedRace();
    EXPECT_EQ(complete.Count(), 1) << "a repeated finish was not ignored";

    std::set<UI::Screen*> shown;
    double firstShown = -1.0;
    // Watches well past the delay and collects distinct screens, so a second one replacing the
    // first would make the set hold two.
    while (ScaledNow() - finished < 3.0) {
        Frames(1);
        if (auto* screen = dynamic_cast<LevelCompleteScreen*>(CurrentScreen())) {
            if (shown.empty()) firstShown = ScaledNow();
            shown.insert(screen);
        }
    }
    EXPECT_EQ(shown.size(), 1u);
    // The screen can only appear on a frame, hence the slack of one and a half frames at 60 a
    // second.
    EXPECT_NEAR(firstShown - finished, Runner::LEVEL_COMPLETE_DELAY, 1.5 / 60.0);
    EXPECT_EQ(complete.Count(), 1);
}

// A whole race: the camera reaches the last chunk before the player and slows time down.
TEST_F(Finish, TheLevelCompleteScreenFollowsPointSevenScaledSecondsAfterThePhotoFinish) {
    BootQuietLevel(LEVEL);
    EventCounter complete(GameplayEvents::LevelComplete);
    EventCounter photo(GameplayEvents::PhotoFinishEvent);
    GameplayEvents::SendRaceStartedEvent();
    // A crash also ends the loop, so the checks below report it at once instead of after 3600
    // frames.
    for (int i = 0; i < 60 * 60 && !Player().HasFinishedRace() && !Player().Killed(); ++i) Frames(1);
    ASSERT_FALSE(Player().Killed());
    ASSERT_TRUE(Player().HasFinishedRace());
    ASSERT_EQ(photo.Count(), 1);
    EXPECT_EQ(complete.Count(), 1);
    const engine::Time& time = Game().GetTime();
    const double scaledStart = time.ScaledTime();
    const double realStart = time.UnscaledTime();
    ASSERT_LT(time.TimeScale(), 1.0f) << "no slow motion at the finish";
    EXPECT_FALSE(Showing<LevelCompleteScreen>());

    float lastDelta = 0.0f;
    for (int i = 0; i < 600 && !Showing<LevelCompleteScreen>(); ++i) {
        Frames(1);
        lastDelta = time.DeltaTime();
    }
    ASSERT_TRUE(Showing<LevelCompleteScreen>());
    const double scaled = time.ScaledTime() - scaledStart;
    const double real = time.UnscaledTime() - realStart;
    EXPECT_GE(scaled, Runner::LEVEL_COMPLETE_DELAY - 1e-4);
    // The delay may run out in the middle of a frame, so the screen can be late by at most that
    // last frame's scaled length.
    EXPECT_LE(scaled, Runner::LEVEL_COMPLETE_DELAY + lastDelta + 1e-4);
    // At half speed, for example, 0.7 scaled seconds would take 1.4 real ones. A delay counted in
    // real time would fail here.
    EXPECT_GT(real, scaled + 0.1) << "the delay did not stretch under the slow motion";

    UI::Screen* screen = CurrentScreen();
    Frames(120);
    EXPECT_EQ(CurrentScreen(), screen);
    EXPECT_EQ(complete.Count(), 1);
}

}  // namespace
