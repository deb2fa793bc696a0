// A racing frame of the whole game takes nothing from the heap once the race is under way: on
// a phone an allocation in the frame is a stall waiting to happen. The real game races level
// 25 headless, steered by the autopilot as in `sim --autoplay`, and every allocation made
// through the global operator new during the measured frames is counted (this program
// replaces it). The test also checks that the frames were a race worth measuring: the player
// alive throughout, taps, opponents thrown and places changing.
#include <gtest/gtest.h>

#include <memory>

#include "app/Autopilot.h"
#include "core/GameplayEvents.h"
#include "platform/loop/Engine.h"
#include "race/GameManager.h"
#include "racers/GameStates.h"
#include "racers/Runner.h"
#include "support/AllocationCounter.h"
#include "support/ScratchDir.h"
#include "support/SeasonedGame.h"
#include "ui/NearMissFlash.h"

namespace {

constexpr int LEVEL = 25;
constexpr int MAX_WAIT_FRAMES = 2400;
// From the start signal on: the first looks, lane changes and shoves of every runner.
constexpr int WARM_UP_FRAMES = 240;
constexpr int MEASURED_FRAMES = 600;
// Far more than level 25 takes the autopilot from the start signal to the line.
constexpr int MAX_RACE_FRAMES = 60 * 60 * 5;

struct RaceEvents {
    int taps = 0;
    int thrown = 0;
    int placeChanges = 0;
};

struct Heard {
    int times = 0;
    void Hear() { ++times; }
};

class SteadyRace : public ::testing::Test {
protected:
    void SetUp() override {
        m_game = testsupport::BootSeasonedGame(m_data.Path(), LEVEL);
        m_bot = std::make_unique<lanerush::Autopilot>(*m_game, lanerush::Autopilot::Settings{});
        m_manager = GameManager::Instance();
        ASSERT_NE(m_manager, nullptr);
        for (int i = 0; i < MAX_WAIT_FRAMES && m_manager->GameState() != STATE_PLAY; ++i) Frame();
        ASSERT_EQ(m_manager->GameState(), STATE_PLAY) << "the race never started";
    }
    void TearDown() override {
        m_bot.reset();
        m_game.reset();
    }

    bool Frame() {
        const bool tapped = m_bot->BeforeFrame();
        m_game->Tick();
        return tapped;
    }
    bool PlayerRacing() const {
        const Runner* player = m_manager->PlayerRunner.Get();
        return m_manager->GameState() == STATE_PLAY && player && !player->Killed() && !player->HasFinishedRace();
    }
    int Thrown() const {
        int thrown = 0;
        for (const auto& opponent : m_manager->AIRacers())
            if (opponent && opponent->IsThrown()) ++thrown;
        return thrown;
    }

    // Counted while `frame` runs; zero means the heap was left alone.
    template <typename F>
    uint64_t Counted(F&& frame) {
        const uint64_t before = testsupport::Allocations();
        {
            testsupport::CountAllocations counting;
            frame();
        }
        return testsupport::Allocations() - before;
    }

    testsupport::ScratchDir m_data{"lanerush-steady-race"};
    std::unique_ptr<engine::Engine> m_game;
    std::unique_ptr<lanerush::Autopilot> m_bot;
    GameManager* m_manager = nullptr;
};

TEST_F(SteadyRace, RacingFramesAllocateNothing) {
    for (int i = 0; i < WARM_UP_FRAMES; ++i) {
        Frame();
        ASSERT_TRUE(PlayerRacing()) << "the player's race ended in the warm-up, frame " << i;
    }
    RaceEvents events;
    const int thrownBefore = Thrown();
    int place = m_manager->PlayerRunner->CurrentPlace();
    uint64_t allocations = 0;
    for (int i = 0; i < MEASURED_FRAMES; ++i) {
        bool tapped = false;
        const uint64_t made = Counted([&] { tapped = Frame(); });
        EXPECT_EQ(made, 0u) << "frame " << i << " of the race allocated";
        allocations += made;
        ASSERT_TRUE(PlayerRacing()) << "the player's race ended at measured frame " << i;
        events.taps += tapped ? 1 : 0;
        const int now = m_manager->PlayerRunner->CurrentPlace();
        events.placeChanges += now != place ? 1 : 0;
        place = now;
    }
    events.thrown = Thrown() - thrownBefore;
    EXPECT_EQ(allocations, 0u);
    // A race worth measuring: the finger at work, opponents thrown, the player gaining places.
    EXPECT_GT(events.taps, 0);
    EXPECT_GT(events.thrown, 0);
    EXPECT_GT(events.placeChanges, 0);
    RecordProperty("taps", events.taps);
    RecordProperty("thrown", events.thrown);
    RecordProperty("place_changes", events.placeChanges);
}

// The run-up to the line and the photo finish itself (the camera's slow motion and its first
// play of the finish state, the last changes of place) are race frames like any other: the
// frames are counted from the start signal until the player has crossed the line.
TEST_F(SteadyRace, TheWholeRaceToThePhotoFinishAllocatesNothing) {
    Heard photo;
    GameplayEvents::PhotoFinishEvent.Subscribe(BasicDelegate::Of<&Heard::Hear>(&photo));
    uint64_t allocations = 0;
    int frames = 0;
    int photoFrame = -1;
    for (; frames < MAX_RACE_FRAMES && !m_manager->PlayerRunner->HasFinishedRace(); ++frames) {
        // The autopilot takes its look at the whole track as the race starts: the test's
        // finger, not the game, so that look is left out of the count.
        if (frames == 0) m_bot->BeforeFrame();
        const uint64_t made = Counted([&] {
            if (frames == 0)
                m_game->Tick();
            else
                Frame();
        });
        EXPECT_EQ(made, 0u) << "frame " << frames << " after the start allocated"
                            << (photo.times ? ", in the photo finish" : "");
        allocations += made;
        if (photo.times && photoFrame < 0) photoFrame = frames;
        ASSERT_FALSE(m_manager->PlayerRunner->Killed()) << "the player fell at frame " << frames;
    }
    GameplayEvents::PhotoFinishEvent.Unsubscribe(BasicDelegate::Of<&Heard::Hear>(&photo));
    EXPECT_EQ(allocations, 0u);
    ASSERT_TRUE(m_manager->PlayerRunner->HasFinishedRace()) << "the player never reached the line";
    EXPECT_EQ(photo.times, 1);
    // The photo finish comes before the line, so some counted frames ran in its slow motion.
    EXPECT_GE(photoFrame, 0);
    EXPECT_LT(photoFrame, frames - 1);
    RecordProperty("frames", frames);
    RecordProperty("photo_finish_frame", photoFrame);
}

// The near-miss flash on the race screen, from the frame it begins in to its end: race frames
// like any other, with the border and the word drawn at every opacity they pass through.
TEST_F(SteadyRace, ANearMissFlashAllocatesNothing) {
    for (int i = 0; i < WARM_UP_FRAMES; ++i) Frame();
    ASSERT_TRUE(PlayerRacing());
    NearMissFlash* flash = m_game->GetWorld().FindFirstComponent<NearMissFlash>();
    ASSERT_NE(flash, nullptr);
    uint64_t allocations = Counted([&] {
        flash->Show();
        Frame();
    });
    int frames = 1;
    for (; frames < MEASURED_FRAMES && flash->Showing(); ++frames) allocations += Counted([&] { Frame(); });
    EXPECT_FALSE(flash->Showing());
    EXPECT_GT(frames, 30) << "the flash was over before it was seen";
    EXPECT_EQ(allocations, 0u);
    EXPECT_TRUE(PlayerRacing());
}

}  // namespace
