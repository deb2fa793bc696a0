// The race's sounds follow the race events: a whole level played by the bot, with the cues
// counted on the effects channel and the music channel's clip followed.
#include <gtest/gtest.h>

#include "app/Autopilot.h"
#include "audio/AudioManager.h"
#include "core/GameplayEvents.h"
#include "platform/audio/AudioSource.h"
#include "race/GameManager.h"
#include "racers/Runner.h"
#include "support/CoreFixture.h"
#include "ui/UIUtilities.h"

namespace {

using VNAudio::AudioManager;

// Which events a frame sent; the test reads the channels after that frame, when every listener
// (in whatever order they run) has acted.
struct Heard {
    std::vector<std::string> pending;
    std::map<std::string, int> cuesAt, laneChangesAt, thrownAt;
    std::map<std::string, engine::AudioClipPtr> musicAt;
    void Note(const std::string& event) { pending.push_back(event); }
    void Countdown() { Note("countdown"); }
    void Started() { Note("started"); }
    void PhotoFinish() { Note("photo"); }
    void Complete() { Note("complete"); }
};

class RaceCuesTest : public testsupport::CoreFixture {};

TEST_F(RaceCuesTest, ALevelSoundsItsEventsAndSwitchesTheMusic) {
    BootWholeGame();
    const VNAudio::AudioSoundList& list = *Audio()->SoundList();
    Heard heard;
    engine::AudioSource* sfx = Audio()->Manager()->GetAudioSourceForChannel(AudioManager::CHANNEL_SFX);
    engine::AudioSource* music = Audio()->Manager()->GetAudioSourceForChannel(AudioManager::CHANNEL_MUSIC);
    Frames(1);
    EXPECT_EQ(music->Clip(), list.MusicMenu.audioClip.clip);
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_TRUE(music->Loop());

    GameplayEvents::RaceCountdownEvent.Subscribe(BasicDelegate::Of<&Heard::Countdown>(&heard));
    GameplayEvents::RaceStartedEvent.Subscribe(BasicDelegate::Of<&Heard::Started>(&heard));
    GameplayEvents::PhotoFinishEvent.Subscribe(BasicDelegate::Of<&Heard::PhotoFinish>(&heard));
    GameplayEvents::LevelComplete.Subscribe(BasicDelegate::Of<&Heard::Complete>(&heard));
    // The tutorial's typewriter talks on the effects channel too; its sound has a test of its
    // own, so here it is counted apart and the channel holds the race's cues alone.
    int talks = 0;
    VNGameplay::TextWriter::SetTalkSound([&talks] { ++talks; });
    lanerush::Autopilot bot(Game(), {true, true});
    int laneChanges = 0, thrown = 0;
    bool wasChanging = false;
    for (int frame = 0; frame < 60 * 40 && !heard.cuesAt.count("complete"); ++frame) {
        bot.BeforeFrame();
        Frames(1);
        Runner* player = GameManager::Instance()->PlayerRunner.Get();
        bool changing = player && player->IsChangingLanes();
        laneChanges += changing && !wasChanging;
        wasChanging = changing;
        thrown = 0;
        for (const auto& opponent : GameManager::Instance()->AIRacers()) thrown += opponent && opponent->IsThrown();
        for (const std::string& event : heard.pending) {
            heard.cuesAt[event] = sfx->OneShotsStarted();
            heard.musicAt[event] = music->Clip();
            heard.laneChangesAt[event] = laneChanges;
            heard.thrownAt[event] = thrown;
        }
        heard.pending.clear();
    }
    Frames(90);  // the confetti pops come in the slow motion after the photo finish
    GameplayEvents::RaceCountdownEvent.Unsubscribe(BasicDelegate::Of<&Heard::Countdown>(&heard));
    GameplayEvents::RaceStartedEvent.Unsubscribe(BasicDelegate::Of<&Heard::Started>(&heard));
    GameplayEvents::PhotoFinishEvent.Unsubscribe(BasicDelegate::Of<&Heard::PhotoFinish>(&heard));
    GameplayEvents::LevelComplete.Unsubscribe(BasicDelegate::Of<&Heard::Complete>(&heard));
    VNGameplay::TextWriter::SetTalkSound({});
    EXPECT_GT(talks, 0) << "the first level's prompts type their lines";

    ASSERT_TRUE(heard.cuesAt.count("countdown") && heard.cuesAt.count("started") && heard.cuesAt.count("photo") &&
                heard.cuesAt.count("complete"));
    const int laneChangesInRace = heard.laneChangesAt["photo"] - heard.laneChangesAt["started"];
    const int thrownInRace = heard.thrownAt["photo"] - heard.thrownAt["started"];
    EXPECT_GT(laneChangesInRace, 0);
    EXPECT_GT(thrownInRace, 0);
    // The countdown's frame: the start button's click and the first beep; then two more beeps
    // and "go" with the start, and the race music.
    EXPECT_EQ(heard.cuesAt["countdown"], 1 + 1);
    EXPECT_EQ(heard.cuesAt["started"] - heard.cuesAt["countdown"], 2 + 1);
    EXPECT_EQ(heard.musicAt["countdown"], list.MusicMenu.audioClip.clip);
    EXPECT_EQ(heard.musicAt["started"], list.MusicMain.audioClip.clip);
    // In the race: a whoosh per lane change, a bump per thrown opponent, then the swell.
    EXPECT_EQ(heard.cuesAt["photo"] - heard.cuesAt["started"], laneChangesInRace + thrownInRace + 1);
    // After the photo finish: confetti pops until the finish; the fanfare and the menu music
    // with the level's completion; the rest of the pops after it (five in all).
    EXPECT_EQ(heard.musicAt["complete"], list.MusicMenu.audioClip.clip);
    const int afterPhoto = (laneChanges - heard.laneChangesAt["photo"]) + (thrown - heard.thrownAt["photo"]);
    EXPECT_EQ(sfx->OneShotsStarted() - heard.cuesAt["photo"], 5 + 1 + afterPhoto);
}

}  // namespace
