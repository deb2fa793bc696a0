// The opponents' labels keep out of the player's way: shown while the race runs, faded out
// over the player's runner, once their runner is thrown, and while the race is not running.
#include <gtest/gtest.h>

#include "platform/render/TextMesh.h"
#include "presentation/CameraController.h"
#include "racers_scenarios/ScenarioFixture.h"
#include "ranking/RunnerNameTag.h"

namespace scenarios {
namespace {

constexpr float SCENE = 40.0f;
constexpr int FADE_FRAMES = 20;  // more than the labels' fade takes

class Labels : public ScenarioFixture {
protected:
    void SetUp() override {
        ScenarioFixture::SetUp();
        BootQuietLevel(3);
        if (HasFatalFailure()) return;
        StartFrozenRace();
        for (size_t i = 0; i < m_game->AIRacers().size(); ++i) PlaceAt(Opponent(i), SCENE + 60.0f + 5.0f * i);
        // The camera rig, stopped where it rides in a race: as far ahead of the player as it
        // started.
        CameraController* rig = World().FindFirstComponent<CameraController>();
        ASSERT_NE(rig, nullptr);
        rig->Follower()->SetSpeed(0.0f);
        const float ahead =
            m_game->GetDistanceOnTrack(*rig->Follower()->Spline(), float(rig->Follower()->GetPercent())) -
            TrackDistance(Player());
        PlaceAt(Player(), SCENE);
        float relative = 0.0f;
        ChunkSpline& chunk = ChunkAt(SCENE + ahead, relative);
        rig->Follower()->SetSpline(chunk.Spline());
        rig->Follower()->SetPercent(relative);
        SettleInLane(Player(), false);
    }
    float PlaceOpacity(Runner& r) { return r.PlaceLabel()->Opacity(); }
    float NameOpacity(Runner& r) { return r.GetComponent<RunnerNameTag>()->NameLabel()->Opacity(); }
};

TEST_F(Labels, ShownAheadHiddenOverThePlayerWhenThrownAndOutsideTheRace) {
    Runner& opponent = Opponent(0);
    SettleInLane(opponent, true);
    PlaceAt(opponent, SCENE + 12.0f);
    Frames(FADE_FRAMES);
    EXPECT_FLOAT_EQ(PlaceOpacity(opponent), 1.0f) << "ahead in the other lane, clear of everything";
    EXPECT_FLOAT_EQ(NameOpacity(opponent), 1.0f);

    // Level with the player and a step behind it: its labels would stand on the player.
    SettleInLane(opponent, false);
    PlaceAt(opponent, SCENE - 0.5f);
    Frames(FADE_FRAMES);
    EXPECT_FLOAT_EQ(PlaceOpacity(opponent), 0.0f) << "over the player's runner";
    EXPECT_FLOAT_EQ(NameOpacity(opponent), 0.0f);

    PlaceAt(opponent, SCENE + 12.0f);
    Frames(FADE_FRAMES);
    ASSERT_FLOAT_EQ(PlaceOpacity(opponent), 1.0f) << "and back when it has moved on";
    m_game->SetGameState(STATE_MENU);
    Frames(FADE_FRAMES);
    EXPECT_FLOAT_EQ(PlaceOpacity(opponent), 0.0f) << "no labels outside the race (screens, prompts)";
    m_game->SetGameState(STATE_PLAY);
    Frames(FADE_FRAMES);
    ASSERT_FLOAT_EQ(PlaceOpacity(opponent), 1.0f);
    opponent.ThrowRagdoll();
    Frames(FADE_FRAMES);
    EXPECT_FLOAT_EQ(PlaceOpacity(opponent), 0.0f) << "a thrown runner loses its labels";
    EXPECT_FLOAT_EQ(NameOpacity(opponent), 0.0f);
}

}  // namespace
}  // namespace scenarios
