// The typewriter's talking sound goes out through the audio facade on the effects channel.
#include <gtest/gtest.h>

#include "audio/AudioManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/ui/Graphics.h"
#include "support/CoreFixture.h"
#include "ui/UIUtilities.h"

namespace {

// Adds nothing to the fixture; it only gives the tests a suite name of their own.
class TalkSoundTest : public testsupport::CoreFixture {};

TEST_F(TalkSoundTest, EverySecondTypedStepSaysTheTalkClip) {
    BootWholeGame();
    const VNAudio::AudioSoundList& list = *Audio()->SoundList();
    ASSERT_TRUE(list.Talk.audioClip.clip) << "the sound list has a Talk clip";
    engine::AudioSource* sfx = Audio()->Manager()->GetAudioSourceForChannel(VNAudio::AudioManager::CHANNEL_SFX);
    ASSERT_NE(sfx, nullptr);
    Frames(1);
    const int before = sfx->OneShotsStarted();

    engine::GameObject& prompt = Game().GetWorld().CreateGameObject("Prompt");
    prompt.SetActive(false);
    prompt.AddComponent<engine::Text>();
    auto& writer = prompt.AddComponent<VNGameplay::TextWriter>();
    prompt.SetActive(true);
    writer.SetText("Hi there", nullptr);  // m_sound starts off: the second step talks
    EXPECT_EQ(sfx->OneShotsStarted(), before);
    Frames(3);
    // A one-shot, which leaves the channel's own clip and volume to the cues.
    EXPECT_GT(sfx->OneShotsStarted(), before);
    EXPECT_GE(sfx->OneShotsPlaying(), 1);
    EXPECT_NE(sfx->Clip(), list.Talk.audioClip.clip);
}

}  // namespace
