/*
 * Checks runners on generated levels: their places and looks at the start, their running, how the
 * player wins places, and what happens with unusual level data. BootLevel brings a level up, after
 * which Player() and Opponent(i) give the runners, opponent 0 being the front-most. The tests
 * about places move the player by hand and call CheckPlace themselves instead of running frames,
 * so the number of checks is exact. Two tests restart the game on an altered copy of the content,
 * which leaves the real tables untouched.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "core/GameplayEvents.h"
#include "platform/content/ContentError.h"
#include "racers/Obstacle.h"
#include "support/RaceFixture.h"

namespace {

class RunnerTest : public testsupport::RaceFixture {};

TEST_F(RunnerTest, OpponentsTakePlacesAndColoursInTheOrderTheyWereMade) {
    BootLevel(25);
    const auto& opponents = m_game->AIRacers();
    ASSERT_GE(opponents.size(), 4u);
    const auto* firstChunk = (*m_game->CurrentRaceChunks())[0]->GetComponent<ChunkSpline>();
    float previous = 1e9f;
    for (size_t i = 0; i < opponents.size(); ++i) {
        Runner& r = *opponents[i];
        EXPECT_EQ(r.CurrentPlace(), static_cast<int>(i) + 1);
        // Six colours in turn: opponents 0 to 5 take Opponent1 to Opponent6, and opponent 6 takes
        // Opponent1 again.
        EXPECT_EQ(r.Colour().path, "Materials/Opponent" + std::to_string(i % 6 + 1));
        EXPECT_EQ(r.BodyRoot()->Layer(), Runner::OPPONENT_LAYER);
        EXPECT_NE(r.Spline(), firstChunk->Spline()) << "opponent " << i << " stands on the start chunk";
        // Front-most first, each further one 5 to 20 units behind the one before.
        float d = TrackDistance(r);
        if (i > 0) {
            EXPECT_GE(previous - d, 5.0f - 1e-3f);
            EXPECT_LE(previous - d, 20.0f + 1e-3f);
        }
        previous = d;
    }
    // The player starts behind everyone, so with n opponents the place is n + 1.
    EXPECT_EQ(Player().CurrentPlace(), static_cast<int>(opponents.size()) + 1);
    EXPECT_EQ(Player().Colour().path, "Materials/Player");
    EXPECT_EQ(Player().BodyRoot()->Layer(), Runner::PLAYER_LAYER);
    EXPECT_FALSE(Player().Crown()->ActiveSelf());
    EXPECT_FALSE(Player().PlaceLabel()->GetGameObject().ActiveSelf());
    // Counts opponents only; with the player included it would be one higher.
    EXPECT_EQ(Runner::AIIndex(), static_cast<int>(opponents.size()));
}

TEST_F(RunnerTest, PlaceLabelsShowTheCrownFirstThenColouredOrdinals) {
    BootLevel(25);
    struct Case {
        int place;
        bool crown;
        const char* text;
        const char* font;
    };
    // A null text means the label is hidden and not looked at. 11 checks that the teens take "th"
    // although they end in 1, and 22 that an ending in 2 gives "nd" without the silver font, which
    // belongs to place 2 alone.
    const Case cases[] = {
        {1, true, nullptr, nullptr},
        {2, false, "2nd", "Fonts/PlaceSilver"},
        {3, false, "3rd", "Fonts/PlaceBronze"},
        {4, false, "4th", "Fonts/Place"},
        {11, false, "11th", "Fonts/Place"},
        {22, false, "22nd", "Fonts/Place"},
    };
    Runner& r = Opponent(0);
    for (const Case& c : cases) {
        // The number is given first; SetCurrentPlace then brings the crown and the label in line
        // with it.
        r.SetCurrentPlaceValue(c.place);
        r.SetCurrentPlace();
        EXPECT_EQ(r.Crown()->ActiveSelf(), c.crown) << c.place;
        EXPECT_EQ(r.PlaceLabel()->GetGameObject().ActiveSelf(), !c.crown) << c.place;
        if (c.text) {
            EXPECT_EQ(r.PlaceLabel()->Text(), c.text);
            EXPECT_EQ(r.PlaceLabel()->Font().path, c.font);
        }
    }
}

TEST_F(RunnerTest, RunnersWaitForTheStartThenRunTheJoinedTrackAtTheirSpeed) {
    BootLevel(4);
    std::vector<Runner*> runners{&Player()};
    for (size_t i = 0; i < m_game->AIRacers().size(); ++i) runners.push_back(&Opponent(i));
    std::vector<float> start;
    for (Runner* r : runners) start.push_back(TrackDistance(*r));
    // No race start has been sent yet, so these frames must move nobody.
    Frames(120);
    for (size_t i = 0; i < runners.size(); ++i) EXPECT_FLOAT_EQ(TrackDistance(*runners[i]), start[i]);

    // Obstacles would stop the player; this is about running, not crashing.
    for (Obstacle* obstacle : Game().GetWorld().FindComponents<Obstacle>())
        Game().GetWorld().Destroy(obstacle->GetGameObject());
    GameplayEvents::SendRaceStartedEvent();
    const double raceStart = Game().GetTime().ScaledTime();
    const float total = m_game->GetTotalTrackLength();
    int frames = 0;
    std::set<engine::TrackSpline*> visited;
    // Until the player nears the end, every second of race time is speed units of track.
    while (TrackDistance(Player()) + Player().Speed() < total - 1.0f && frames < 60 * 60) {
        Frames(60);
        frames += 60;
        visited.insert(Player().ActiveSpline());
        // Race time, which the photo finish slows down near the end.
        float seconds = static_cast<float>(Game().GetTime().ScaledTime() - raceStart);
        for (size_t i = 0; i < runners.size(); ++i) {
            float expected = runners[i]->Speed() * seconds;
            // Past the end, or knocked over by the player catching up from behind.
            if (start[i] + expected > total - 1.0f || runners[i]->IsThrown() || runners[i]->HasFinishedRace()) continue;
            // The tolerance grows with the distance: 1 unit after 100, 3 after 300.
            EXPECT_NEAR(TrackDistance(*runners[i]) - start[i], expected, expected * 0.01f)
                << "runner " << i << " at " << seconds << " s";
        }
    }
    // The set is filled once every 60 frames, so this relies on each chunk being long enough for
    // the player to be on it at one of those moments.
    EXPECT_EQ(visited.size(), m_game->CurrentRaceChunks()->size()) << "the player did not pass through every chunk";
}

TEST_F(RunnerTest, ThePlayerGainsAPlaceOnlyWhenStrictlyAheadAndOnePerFrame) {
    BootLevel(25);
    const int n = m_game->Racers();
    // The last two opponents are overtaken below, and at least one more has to stay ahead to show
    // that its place is left alone.
    ASSERT_GE(n, 3);
    Runner& last = Opponent(static_cast<size_t>(n - 1));
    Runner& secondLast = Opponent(static_cast<size_t>(n - 2));

    PlaceAt(Player(), TrackDistance(last));
    ASSERT_FLOAT_EQ(TrackDistance(Player()), TrackDistance(last));
    Player().CheckPlace();
    EXPECT_EQ(Player().CurrentPlace(), n + 1) << "a tie is not a pass";

    // Past both at once: one place now, the next on the following check.
    PlaceAt(Player(), TrackDistance(secondLast) + 0.5f);
    Player().CheckPlace();
    EXPECT_EQ(Player().CurrentPlace(), n);
    EXPECT_EQ(last.CurrentPlace(), n + 1);
    // The fixed "th" holds only while n + 1 takes that ending, as 11 does and 21 or 22 would not.
    EXPECT_EQ(last.PlaceLabel()->Text(), std::to_string(n + 1) + "th");
    EXPECT_EQ(secondLast.CurrentPlace(), n - 1);
    Player().CheckPlace();
    EXPECT_EQ(Player().CurrentPlace(), n - 1);
    EXPECT_EQ(secondLast.CurrentPlace(), n);
    for (int i = 0; i < n - 2; ++i) EXPECT_EQ(Opponent(static_cast<size_t>(i)).CurrentPlace(), i + 1);

    // Falling behind again never costs a place.
    PlaceAt(Player(), 1.0f);
    Player().CheckPlace();
    EXPECT_EQ(Player().CurrentPlace(), n - 1);
    EXPECT_FALSE(Player().Crown()->ActiveSelf());
}

TEST_F(RunnerTest, PassingTheLeaderCrownsThePlayer) {
    BootLevel(25);
    PlaceAt(Player(), m_game->GetTotalTrackLength() - 1.0f);
    // One check per opponent is enough to reach the front; the three extra ones show that the
    // place stops at 1.
    for (int i = 0; i < m_game->Racers() + 3; ++i) Player().CheckPlace();
    EXPECT_EQ(Player().CurrentPlace(), 1);
    EXPECT_TRUE(Player().Crown()->ActiveSelf());
    EXPECT_EQ(Opponent(0).CurrentPlace(), 2);
    EXPECT_FALSE(Opponent(0).Crown()->ActiveSelf());
    EXPECT_EQ(Opponent(0).PlaceLabel()->Font().path, "Fonts/PlaceSilver");
}

TEST_F(RunnerTest, WithoutOpponentsThePlayerLeadsFromTheStart) {
    // Opponents as fast as the player would never be caught: none are placed.
    auto content = testsupport::MakeTempDir("lanerush-even");
    std::filesystem::copy(LANERUSH_TEST_CONTENT_DIR, content, std::filesystem::copy_options::recursive);
    auto table = nlohmann::json::parse(std::ifstream(content / "Tables" / "ScenarioDifficulty.json"));
    // The record changed is the one BootLevel(3) uses below.
    table["Levels"][3]["m_aiSpeed"] = table["Levels"][3]["m_playerSpeed"];
    std::ofstream(content / "Tables" / "ScenarioDifficulty.json") << table.dump();
    Restart(content);
    BootLevel(3);
    EXPECT_EQ(m_game->Racers(), 0);
    EXPECT_EQ(Player().CurrentPlace(), 1);
    int sent = 0;
    struct Counter {
        int* n;
        void Hear() { ++*n; }
    } counter{&sent};
    GameplayEvents::UpdatePlaceEvent.Subscribe(BasicDelegate::Of<&Counter::Hear>(&counter));
    Player().CheckPlace();
    // An equal delegate, with the same method and object, takes the subscription back. It has to
    // go before counter leaves its scope, because the event outlives this test.
    GameplayEvents::UpdatePlaceEvent.Unsubscribe(BasicDelegate::Of<&Counter::Hear>(&counter));
    EXPECT_EQ(sent, 0);
    // Leading from the start is not taking the lead: the place is 1, but no update is sent and the
    // crown stays hidden.
    EXPECT_FALSE(Player().Crown()->ActiveSelf());
    // The game is ended before the folder it runs on is removed.
    m_engine.reset();
    std::filesystem::remove_all(content);
}

TEST_F(RunnerTest, ANegativeOpponentSpeedIsRefusedBeforeAnyRunnerIsPlaced) {
    // Backwards opponents would put the first candidate beyond the finish and make a race that
    // cannot be lost; the table is refused where it says so.
    auto content = testsupport::MakeTempDir("lanerush-backwards");
    std::filesystem::copy(LANERUSH_TEST_CONTENT_DIR, content, std::filesystem::copy_options::recursive);
    auto table = nlohmann::json::parse(std::ifstream(content / "Tables" / "ScenarioDifficulty.json"));
    table["Levels"][4]["m_aiSpeed"] = -30.0;
    std::ofstream(content / "Tables" / "ScenarioDifficulty.json") << table.dump();
    Restart(content);
    // Written out as a try block because the error's path is inspected too. The failure line is
    // reached only if neither the load nor the first frame throws.
    try {
        Game().GetScenes().LoadScene("Game", engine::LoadSceneMode::Single);
        Frames(1);
        ADD_FAILURE() << "the game scene loaded";
    } catch (const engine::ContentError& e) {
        // The path names the exact value refused; the 4 is the index of the record altered above.
        EXPECT_EQ(e.JsonPath(), "/Levels/4/m_aiSpeed") << e.what();
    }
    // The refusal leaves no game manager behind.
    EXPECT_FALSE(GameManager::HasInstance());
    m_engine.reset();
    std::filesystem::remove_all(content);
}

TEST_F(RunnerTest, ALevelIndexPastTheTableLoopsBackInsteadOfReadingPastIt) {
    BootLevel(57);  // the table has 40 records: the last 20 are replayed
    // Index 57 goes to record 20, the first of the replayed ones, 20 to 39. The stored level is
    // set to 20 as well, so the store no longer holds an index past the table.
    EXPECT_EQ(m_game->CurrentScenarioGenerated(), 20);
    EXPECT_EQ(Game().GetStore().GetInt("CurrentLevel", -1), 20);
    EXPECT_GT(Player().Speed(), 0.0f);
}

TEST_F(RunnerTest, TheStartLaneIsOneOfTheTwoMarkers) {
    BootLevel(25);
    for (size_t i = 0; i < m_game->AIRacers().size(); ++i) {
        Runner& r = Opponent(i);
        // The lane is an offset in the local frame of the body's parent, so the check does not
        // depend on which way the track runs there.
        float x = r.BodyRoot()->GetTransform().LocalPosition().x;
        EXPECT_FLOAT_EQ(x, r.InRightLane() ? 1.0f : -1.0f);
    }
}

}  // namespace
