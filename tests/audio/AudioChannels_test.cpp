// Channels, snapshots and switches through the facade, on the silent backend (the same state
// a device has, without a device).
#include <gtest/gtest.h>

#include "audio/AudioChannel.h"
#include "audio/AudioInterface.h"
#include "audio/AudioManager.h"
#include "audio/SoundToggleWidget.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/store/KeyValueStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "support/CoreFixture.h"

namespace {

using VNAudio::AudioClipReference;
using VNAudio::AudioManager;

// Builds a clip in memory whose length follows from its sample count: 0.5 seconds gives 11025
// samples at 22050 a second. The tests below compare these lengths with the number of frames they
// run.
AudioClipReference Clip(float seconds, float volume = 1.0f) {
    AudioClipReference ref;
    ref.audioClip.path = "test";
    ref.audioClip.clip =
        std::make_shared<engine::AudioClip>("tone", 1, 22050, std::vector<int16_t>(size_t(seconds * 22050), 1000));
    ref.volume = volume;
    return ref;
}

class AudioChannelsTest : public testsupport::CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        BootCore();
    }
    AudioManager& Manager() { return *Audio()->Manager(); }
    engine::AudioSource& Source(int channel) { return *Manager().GetAudioSourceForChannel(channel); }
    // Names the mixer's current snapshot. A placeholder stands for no snapshot, so a comparison
    // fails with readable text instead of following a null pointer.
    std::string Snapshot() {
        auto* audioInterface = Game().GetWorld().FindFirstComponent<VNAudio::AudioInterface>();
        const engine::AudioMixerSnapshot* s = audioInterface->GetAudioMixer()->CurrentSnapshot();
        return s ? s->Name() : "<none>";
    }
};

TEST_F(AudioChannelsTest, ChannelsFollowTheMixerGroups) {
    // An assertion that ends the test here, since the loop uses the channels at 0, 1 and 2 without
    // checking them.
    ASSERT_EQ(Manager().ChannelCount(), 3u);
    const char* names[] = {"Master Channel (0)", "Music Channel (1)", "Effects Channel (2)"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Manager().GetChannel(i)->GetGameObject().Name(), names[i]);
        EXPECT_EQ(Manager().GetChannel(i)->GetAudioMixerGroup(), Source(i).OutputGroup());
        // The channels live in the persistent scene, not in the scene of the current level.
        EXPECT_EQ(Manager().GetChannel(i)->GetGameObject().Scene(), engine::World::PERSISTENT_SCENE);
    }
    ASSERT_NE(Audio()->SoundList(), nullptr);
    EXPECT_TRUE(Audio()->SoundList()->MusicMain.HasClip());
}

TEST_F(AudioChannelsTest, SwitchesPickTheSnapshotAndNeverStopPlaybackOrCallbacks) {
    // The clips play at volume 0.5, so a gain of 0.5 means the group is open and 0 means that the
    // snapshot closes it.
    struct Case {
        bool music, sfx;
        const char* snapshot;
        float musicGain, sfxGain;
    } cases[] = {{true, true, "All", 0.5f, 0.5f},
                 {true, false, "Music", 0.5f, 0.0f},
                 {false, true, "SFX", 0.0f, 0.5f},
                 {false, false, "None", 0.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.snapshot);
        Audio()->SetMusicEnabled(c.music);
        Audio()->SetSFXEnabled(c.sfx);
        EXPECT_EQ(Snapshot(), c.snapshot);
        int ended = 0;
        Manager().Play(Clip(0.5f, 0.5f), AudioManager::CHANNEL_MUSIC, 0, true, false, [&] { ++ended; });
        Manager().Play(Clip(0.5f, 0.5f), AudioManager::CHANNEL_SFX, 0, true);
        EXPECT_TRUE(Source(AudioManager::CHANNEL_MUSIC).IsPlaying());
        EXPECT_FLOAT_EQ(Source(AudioManager::CHANNEL_MUSIC).OutputGain(), c.musicGain);
        EXPECT_FLOAT_EQ(Source(AudioManager::CHANNEL_SFX).OutputGain(), c.sfxGain);
        // Frames advance a sixtieth of a second, as the half-way fade checks below show, so 35
        // frames are about 0.58 seconds and outlast the clip of 0.5.
        Frames(35);
        // The callback must run in all four cases, including those where the music cannot be
        // heard: ending depends on time, not on gain.
        EXPECT_EQ(ended, 1);
        EXPECT_FALSE(Source(AudioManager::CHANNEL_MUSIC).IsPlaying());
    }
}

TEST_F(AudioChannelsTest, SettingASwitchToItsValueStillReappliesAndSavesBoth) {
    Manager().MuteForAds();
    EXPECT_EQ(Snapshot(), "None");
    // Music is already switched on here, so only a setter that applies the snapshot even for an
    // unchanged value can undo the mute.
    Audio()->SetMusicEnabled(true);
    EXPECT_EQ(Snapshot(), "All");
    ASSERT_TRUE(VNCore::Varnel::Save());
    // Opens the saved file separately instead of asking the running game. Only the music switch
    // was set above, yet the row must hold both.
    std::string row = engine::KeyValueStore(m_dataDir / "store.sqlite").GetString("save-bucket/Settings");
    EXPECT_NE(row.find("\"MUSIC_ENABLED\":{\"int\":1}"), std::string::npos) << row;
    EXPECT_NE(row.find("\"SFX_ENABLED\":{\"int\":1}"), std::string::npos) << row;
    // The advertisement handlers mute and restore through the same snapshots, so the stored
    // switches decide what comes back.
    Manager().HandleAdStartedShow();
    EXPECT_EQ(Snapshot(), "None");
    Manager().HandleAdShown("reward");
    EXPECT_EQ(Snapshot(), "All");
}

TEST_F(AudioChannelsTest, PlayWithoutForceOnAPlayingChannelChangesNothing) {
    int first = 0, second = 0;
    AudioClipReference a = Clip(1.0f), b = Clip(0.25f);
    Manager().Play(a, AudioManager::CHANNEL_SFX, 0, false, false, [&] { ++first; });
    // The channel is busy and force is false, so this call must be dropped whole, its callback
    // included.
    Manager().Play(b, AudioManager::CHANNEL_SFX, 0, false, false, [&] { ++second; });
    EXPECT_EQ(Source(AudioManager::CHANNEL_SFX).Clip(), a.audioClip.clip);
    // 70 frames are about 1.17 seconds, longer than either clip, so a wrongly accepted second
    // callback would have shown by now.
    Frames(70);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
}

// Each play starts a routine that waits for its clip's length, but the channel holds a single
// callback. A forced play replaces that callback and does not cancel the earlier routine, so both
// routines run the later one.
TEST_F(AudioChannelsTest, TwoForcedPlaysRunTheLaterCallbackOncePerPlay) {
    int first = 0, second = 0;
    Manager().Play(Clip(1.0f), AudioManager::CHANNEL_SFX, 0, true, false, [&] { ++first; });
    Frames(1);
    Manager().Play(Clip(2.0f), AudioManager::CHANNEL_SFX, 0, true, false, [&] { ++second; });
    // 56 frames have passed since the first call, just short of its 60.
    Frames(55);
    EXPECT_EQ(second, 0);
    Frames(10);  // the first clip's length has passed: its routine runs the current callback
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_TRUE(Source(AudioManager::CHANNEL_SFX).IsPlaying());
    // This makes 115 frames since the second call, whose clip lasts 120, so the count has not
    // moved yet.
    Frames(50);
    EXPECT_EQ(second, 1);
    Frames(10);  // and the second clip's length since the second call
    EXPECT_EQ(second, 2);
    // Two more seconds show that no routine is left over to run the callback a third time.
    Frames(120);
    EXPECT_EQ(second, 2);
    EXPECT_EQ(first, 0);
}

TEST_F(AudioChannelsTest, ImmediatePauseAndUnpauseKeepTheVolume) {
    engine::AudioSource& source = Source(AudioManager::CHANNEL_MUSIC);
    Manager().Play(Clip(3.0f, 0.8f), AudioManager::CHANNEL_MUSIC, 0, true, true);
    // A fade time of zero pauses within the call. The volume must stay at 0.8 and not drop to
    // zero, so that unpausing has the right level to return to.
    Manager().PauseChannel(AudioManager::CHANNEL_MUSIC, 0.0f);
    EXPECT_TRUE(Manager().GetChannel(AudioManager::CHANNEL_MUSIC)->GetChannelPaused());
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_FLOAT_EQ(source.Volume(), 0.8f);
    Manager().UnpauseChannel(AudioManager::CHANNEL_MUSIC, 0.0f);
    EXPECT_FALSE(Manager().GetChannel(AudioManager::CHANNEL_MUSIC)->GetChannelPaused());
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_FLOAT_EQ(source.Volume(), 0.8f);
}

TEST_F(AudioChannelsTest, AFadeOutEndsPausedAndAnInterruptingFadeInStartsWhereItStopped) {
    engine::AudioSource& source = Source(AudioManager::CHANNEL_MUSIC);
    Manager().Play(Clip(10.0f), AudioManager::CHANNEL_MUSIC, 0, true, true);
    Manager().PauseChannel(AudioManager::CHANNEL_MUSIC, 1.0f);
    Frames(30);
    float midway = source.Volume();
    // Half of a one-second fade from 1 to 0 has passed after 30 frames, which leaves about 0.5.
    EXPECT_NEAR(midway, 0.5f, 0.05f);
    EXPECT_TRUE(source.IsPlaying());
    Manager().UnpauseChannel(AudioManager::CHANNEL_MUSIC, 1.0f);
    // The fade-out stopped where it was; the fade-in's first step (taken at once) rises from there.
    EXPECT_GT(source.Volume(), midway);
    // The fade-in spreads the remaining 0.5 over a full second, so one step is about 0.5 / 60 =
    // 0.008, inside the tolerance. Starting again from silence would miss it by far.
    EXPECT_NEAR(source.Volume(), midway, 0.01f);
    Frames(70);
    EXPECT_FLOAT_EQ(source.Volume(), 1.0f);
    EXPECT_TRUE(source.IsPlaying());

    Manager().PauseChannel(AudioManager::CHANNEL_MUSIC, 0.5f);
    // The fade takes 30 frames, so 40 leave it finished, with the volume exactly at zero.
    Frames(40);
    EXPECT_FLOAT_EQ(source.Volume(), 0.0f);
    EXPECT_FALSE(source.IsPlaying());  // left paused
    Manager().UnpauseChannel(AudioManager::CHANNEL_MUSIC, 0.5f);
    EXPECT_TRUE(source.IsPlaying());  // a fade-in from silence unpauses first
    Frames(40);
    EXPECT_FLOAT_EQ(source.Volume(), 1.0f);
}

TEST_F(AudioChannelsTest, VolumeRampsAreImmediateForNoTimeAndLinearOtherwise) {
    engine::AudioSource& source = Source(AudioManager::CHANNEL_SFX);
    Manager().SetChannelVolumeInTime(AudioManager::CHANNEL_SFX, 0.3f, 0.0f);
    EXPECT_FLOAT_EQ(source.Volume(), 0.3f);
    // A negative time is treated like zero: the volume is set at once.
    Manager().SetChannelVolumeInTime(AudioManager::CHANNEL_SFX, 0.7f, -1.0f);
    EXPECT_FLOAT_EQ(source.Volume(), 0.7f);
    Manager().SetChannelVolumeInTime(AudioManager::CHANNEL_SFX, 0.1f, 1.0f);
    Frames(30);
    // Half way from 0.7 to 0.1 is 0.4.
    EXPECT_NEAR(source.Volume(), 0.4f, 0.02f);
    Frames(35);
    // After 65 frames the ramp is over, and the volume rests exactly on the target instead of
    // running past it.
    EXPECT_FLOAT_EQ(source.Volume(), 0.1f);
}

TEST_F(AudioChannelsTest, ChannelsOutsideTheListPlayOnceAtTheOrigin) {
    engine::AudioSystem& system = Game().GetAudio();
    // Besides the one-shot constant these are the first index after the three channels, one far
    // above and one below zero.
    for (int channel : {AudioManager::CHANNEL_ONESHOT, 3, 99, -7}) {
        SCOPED_TRACE(channel);
        Manager().Play(Clip(0.2f), channel);
        Manager().PlayOneShot(Clip(0.2f), channel);
        // Play and PlayOneShot each make an object of their own, so two are alive at once.
        EXPECT_EQ(system.TemporaryObjects(), 2u);
        Manager().Stop(channel);  // ignored
        // 20 frames are about 0.33 seconds, enough for the clips of 0.2 to end and their objects
        // to disappear.
        Frames(20);
        EXPECT_EQ(system.TemporaryObjects(), 0u);
    }
    // A reference without a clip must do nothing on either path: no temporary object is made, and
    // the effects channel stays idle.
    AudioClipReference empty;
    Manager().Play(empty, AudioManager::CHANNEL_SFX);
    Manager().Play(empty, 42);
    Manager().PlayOneShot(empty, AudioManager::CHANNEL_SFX);
    EXPECT_EQ(system.TemporaryObjects(), 0u);
    EXPECT_FALSE(Source(AudioManager::CHANNEL_SFX).IsPlaying());
    EXPECT_EQ(Source(AudioManager::CHANNEL_SFX).OneShotsPlaying(), 0);
}

TEST_F(AudioChannelsTest, OneShotsOverlapAndKeepThePitchTheyStartedWith) {
    engine::AudioSource& source = Source(AudioManager::CHANNEL_SFX);
    Manager().PlayOneShot(Clip(0.5f), AudioManager::CHANNEL_SFX, 1.0f, 2.0f);
    EXPECT_FLOAT_EQ(source.Pitch(), 2.0f);  // set after the one-shot started
    Manager().PlayOneShot(Clip(0.5f), AudioManager::CHANNEL_SFX);
    EXPECT_EQ(source.OneShotsPlaying(), 2);
    // One-shots are counted apart from the source's main clip, so two of them sounding still leave
    // it as not playing.
    EXPECT_FALSE(source.IsPlaying());
    Frames(40);
    EXPECT_EQ(source.OneShotsPlaying(), 0);
}

TEST_F(AudioChannelsTest, TheSoundSwitchTurnsEffectsOnWithMusic) {
    Audio()->SetMusicEnabled(false);
    Audio()->SetSFXEnabled(false);
    auto& widget = Game().GetWorld().CreateGameObject("Toggle").AddComponent<VNGameplay::SoundToggleWidget>();
    // This single handler moves both switches together, on with the first press and off with the
    // second.
    widget.OnMusicTooglePressed();
    EXPECT_TRUE(Audio()->MusicEnabled());
    EXPECT_TRUE(Audio()->SFXEnabled());
    widget.OnMusicTooglePressed();
    EXPECT_FALSE(Audio()->MusicEnabled());
    EXPECT_FALSE(Audio()->SFXEnabled());
}

// The start screen's gear is a plain selectable button: a press on it is what the click hears.
// A press beside a button is tried with the settings panel open, beside its DONE button: on the
// bare start screen a tap off the buttons starts the race, whose countdown has a sound of its own.
class AutoClickTest : public testsupport::CoreFixture {
protected:
    // Finds the first button whose object has this name, or null. Null is an expected answer,
    // since the test uses it to tell whether the settings panel is open.
    engine::GameObject* ButtonNamed(const std::string& name) {
        for (auto* button : Game().GetWorld().FindComponents<engine::Button>())
            if (button->GetGameObject().Name() == name) return &button->GetGameObject();
        return nullptr;
    }
};

TEST_F(AutoClickTest, APressOnASelectableClicksInItsOwnFrameUnlessTaggedOrMuted) {
    struct Case {
        const char* name;
        bool effects;
        std::string tag;
        int clicks;
        bool offTheButton = false;  // pressed beside the settings panel's DONE button instead
    } cases[] = {{"plain", true, "Untagged", 1},
                 {"tagged", true, VNAudio::AudioAutoButton::DONT_TRIGGER_AUTO_SOUND_TAG, 0},
                 {"effects off", false, "Untagged", 0},
                 {"beside the button", true, "Untagged", 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts a new game, because the tag, the effects switch and an open panel would
        // otherwise carry over into the next one.
        Restart();
        BootWholeGame();
        Frames(2);
        engine::GameObject* gear = ButtonNamed("SettingsButton");
        ASSERT_NE(gear, nullptr);
        engine::AudioSource& sfx = *Audio()->Manager()->GetAudioSourceForChannel(AudioManager::CHANNEL_SFX);
        engine::GameObject* pressed = gear;
        if (c.offTheButton) {
            Game().GetInput().QueueTap(gear->GetComponent<engine::RectTransform>()->ScreenRect().Center());
            // Waits until the gear's own click has faded and the panel's button exists, so that
            // the sound is not counted against the press under test. The limit of 600 frames turns
            // a panel that never opens into a failure instead of an endless loop.
            for (int i = 0; i < 600 && (sfx.OneShotsPlaying() > 0 || !ButtonNamed("CloseButton")); ++i) Frames(1);
            pressed = ButtonNamed("CloseButton");
            ASSERT_NE(pressed, nullptr) << "the gear opens the settings panel";
        }
        // The tag is set only now, on the object that is about to be pressed, so opening the panel
        // was not affected by it.
        pressed->SetTag(c.tag);
        Audio()->SetSFXEnabled(c.effects);
        // Starting from zero means the count after the tap belongs to that tap alone.
        EXPECT_EQ(sfx.OneShotsPlaying(), 0);
        const engine::UIRect rect = pressed->GetComponent<engine::RectTransform>()->ScreenRect();
        glm::vec2 at = rect.Center();
        if (c.offTheButton) {
            at.x = rect.min.x - 4.0f;
            // Confirms that the point 4 units left of the button does not lie on some other
            // button, which would click in its place.
            ASSERT_EQ(engine::ButtonAtScreenPoint(Game().GetWorld(), at), nullptr);
        }
        Game().GetInput().QueueTap(at);
        // A single frame has to both handle the queued tap and start the click; a sound one frame
        // late would fail.
        Frames(1);
        EXPECT_EQ(sfx.OneShotsPlaying(), c.clicks);
        if (c.offTheButton) {
            EXPECT_NE(ButtonNamed("CloseButton"), nullptr) << "the panel is still open";
        }
    }
}

}  // namespace

namespace {

class FocusTest : public testsupport::CoreFixture {};

TEST_F(FocusTest, LeavingSilencesAtOnceAndComingBackRestoresTheStoredSwitches) {
    BootCore();
    VNAudio::AudioManager& manager = *Audio()->Manager();
    // With effects off the stored switches ask for the Music snapshot. A return that simply opened
    // everything would give All and be noticed.
    Audio()->SetSFXEnabled(false);
    manager.Play(Clip(5.0f), AudioManager::CHANNEL_MUSIC, 0, true, true);
    engine::AudioSource& music = *manager.GetAudioSourceForChannel(AudioManager::CHANNEL_MUSIC);
    auto* audioInterface = Game().GetWorld().FindFirstComponent<VNAudio::AudioInterface>();
    auto snapshot = [&] { return audioInterface->GetAudioMixer()->CurrentSnapshot()->Name(); };
    engine::World& world = Game().GetWorld();
    ASSERT_EQ(snapshot(), "Music");

    // Minimising: a pause and a focus loss, coming back in either order.
    world.SendApplicationPause(true);
    world.SendApplicationFocus(false);
    EXPECT_EQ(snapshot(), "None");
    EXPECT_TRUE(Game().GetAudio().IsMuted());
    EXPECT_FLOAT_EQ(music.OutputGain(), 0.0f);
    EXPECT_TRUE(music.IsPlaying());  // silenced, not stopped
    // Focus alone is not enough to bring the sound back: the pause is still in force, and both
    // must be lifted.
    world.SendApplicationFocus(true);
    EXPECT_TRUE(Game().GetAudio().IsMuted()) << "still paused";
    world.SendApplicationPause(false);
    EXPECT_FALSE(Game().GetAudio().IsMuted());
    EXPECT_EQ(snapshot(), "Music");
    // The clip has full volume and was never stopped, so its gain returns to 1 without another
    // Play.
    EXPECT_FLOAT_EQ(music.OutputGain(), 1.0f);

    // Losing focus without a pause, as when another window is chosen, must silence and restore in
    // the same way.
    world.SendApplicationFocus(false);
    EXPECT_FLOAT_EQ(music.OutputGain(), 0.0f);
    world.SendApplicationFocus(true);
    EXPECT_EQ(snapshot(), "Music");
}

}  // namespace
