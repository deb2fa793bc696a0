#include <gtest/gtest.h>

#include "audio/AudioManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/content/Template.h"
#include "platform/store/KeyValueStore.h"
#include "ranking/ScoreManager.h"
#include "support/CoreFixture.h"

using VNAudio::AudioManager;
using VNGameplay::ScoreManager;

namespace {

class NewRecordSoundTest : public testsupport::CoreFixture {
protected:
    // The result panel after a game of `score` against a stored best of `best`: whether the
    // effects channel then sounds a one-shot (the new-record clip; nothing else plays there).
    bool RecordSounded(int best, int score) {
        Game().GetStore().SetInt("bestScoreDetaulf", best);
        BootCore();
        ScoreManager::Instance()->AddScore(score);
        auto tmpl = Game().GetResources().LoadTemplate("Prefabs/UI/ResultScore");
        engine::Instantiate(Game().GetWorld(), *tmpl, nullptr, nullptr, nullptr, &Game().GetResources());
        engine::AudioSource* sfx = Audio()->Manager()->GetAudioSourceForChannel(AudioManager::CHANNEL_SFX);
        const int before = sfx->OneShotsStarted();
        Frames(1);
        const auto& clip = Audio()->SoundList()->NewRecord.audioClip.clip;
        return clip && sfx->OneShotsStarted() > before && sfx->OneShotsPlaying() > 0;
    }
};

TEST_F(NewRecordSoundTest, ANewBestPlaysTheNewRecordSound) {
    EXPECT_TRUE(RecordSounded(50, 51));
}

TEST_F(NewRecordSoundTest, EqualingTheBestPlaysNothing) {
    EXPECT_FALSE(RecordSounded(50, 50));
}

TEST_F(NewRecordSoundTest, AFirstGameHasNoRecordToBeatAndPlaysNothing) {
    EXPECT_FALSE(RecordSounded(0, 51));
}

}  // namespace
