// The mixer: group gains along the parent chain, snapshot transitions, and designer data that
// cannot make a mixer.
#include "platform/audio/AudioMixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/content/ResourceStore.h"
#include "platform/loop/Engine.h"
#include "support/ScratchDir.h"

namespace engine {
namespace {

// Snapshot volumes are matched to groups by position, here Master, Music, Effects. Parents stand
// before their children, as loaded mixer data must. Each call returns a new asset, so a test may
// change its copy.
std::shared_ptr<AudioMixerData> ThreeGroups() {
    auto data = std::make_shared<AudioMixerData>();
    data->groups = {{"Master", ""}, {"Music", "Master"}, {"Effects", "Master"}};
    data->snapshots = {{"All", {1.0f, 1.0f, 1.0f}}, {"Quiet", {0.5f, 0.2f, 1.0f}}, {"None", {0.0f, 1.0f, 1.0f}}};
    return data;
}

// m_dir is declared before m_engine because the engine's options take its path; it is also
// destroyed after the engine.
class AudioMixerTest : public ::testing::Test {
protected:
    testsupport::ScratchDir m_dir;
    Engine m_engine{EngineOptions{m_dir.Path(), m_dir.Path(), true}};
};

TEST_F(AudioMixerTest, GainsMultiplyDownTheChainAndSnapshotsMoveThemAtOnceOrOverTime) {
    std::shared_ptr<AudioMixerData> data = ThreeGroups();
    AudioMixer& mixer = m_engine.GetAudio().MixerFor(data);
    EXPECT_EQ(&m_engine.GetAudio().MixerFor(data), &mixer);  // one live mixer per asset
    std::vector<AudioMixerGroup*> groups = mixer.FindMatchingGroups("");
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(mixer.FindMatchingGroups("Mus").size(), 1u);
    AudioSource& source = m_engine.GetWorld().CreateGameObject("S").AddComponent<AudioSource>();
    source.SetOutputGroup(groups[1]);
    source.SetVolume(0.8f);
    // One second of silence: the gains are read as numbers, so the samples do not matter.
    source.SetClip(std::make_shared<AudioClip>("c", 1, 22050, std::vector<int16_t>(22050, 0)));
    source.Play();

    // A transition of zero seconds applies at once, without an Update.
    mixer.FindSnapshot("Quiet")->TransitionTo(0.0f);
    EXPECT_EQ(mixer.CurrentSnapshot()->Name(), "Quiet");
    // Quiet sets Master to 0.5 and Music to 0.2, so Music's effective volume is 0.1; the source's
    // own 0.8 brings that to 0.08.
    EXPECT_FLOAT_EQ(groups[1]->EffectiveVolume(), 0.1f);
    EXPECT_FLOAT_EQ(source.OutputGain(), 0.08f);
    mixer.FindSnapshot("None")->TransitionTo(0.0f);
    EXPECT_FLOAT_EQ(source.OutputGain(), 0.0f);  // a silent master silences its children

    // Master starts from the 0 that None left and heads for 1 over one second. Half a second
    // brings it to 0.5; the next 0.75 s overshoots the end and must stop at 1.
    mixer.FindSnapshot("All")->TransitionTo(1.0f);
    mixer.Update(0.5f);
    EXPECT_FLOAT_EQ(groups[0]->Volume(), 0.5f);
    mixer.Update(0.75f);
    EXPECT_FLOAT_EQ(groups[0]->Volume(), 1.0f);
    EXPECT_FLOAT_EQ(source.OutputGain(), 0.8f);
    EXPECT_EQ(mixer.FindSnapshot("Nope"), nullptr);
}

TEST_F(AudioMixerTest, ADuckLowersAGroupAndItsSourcesOnTopOfTheSnapshotWhichLeavesItAlone) {
    std::shared_ptr<AudioMixerData> data = ThreeGroups();
    // Set before MixerFor, since creating the mixer is what hands this gain to the audio system.
    data->outputGain = 1.5f;
    AudioMixer& mixer = m_engine.GetAudio().MixerFor(data);
    EXPECT_FLOAT_EQ(m_engine.GetAudio().OutputGain(), 1.5f) << "the asset sets the output's gain";
    std::vector<AudioMixerGroup*> groups = mixer.FindMatchingGroups("");
    AudioSource& source = m_engine.GetWorld().CreateGameObject("S").AddComponent<AudioSource>();
    source.SetOutputGroup(groups[1]);
    source.SetClip(std::make_shared<AudioClip>("c", 1, 22050, std::vector<int16_t>(22050, 0)));
    source.Play();
    mixer.FindSnapshot("Quiet")->TransitionTo(0.0f);
    groups[1]->SetDuck(0.5f);
    // Master 0.5 times Music 0.2 times the duck 0.5 is 0.05. Effects, with volume 1 under the same
    // Master, stays at 0.5.
    EXPECT_FLOAT_EQ(source.OutputGain(), 0.05f);
    EXPECT_FLOAT_EQ(groups[2]->EffectiveVolume(), 0.5f) << "a sibling is not ducked";
    mixer.FindSnapshot("All")->TransitionTo(0.0f);
    EXPECT_FLOAT_EQ(source.OutputGain(), 0.5f) << "a snapshot keeps the duck";
    // A duck above 1 counts as 1, so the source returns to the full volume of the All snapshot.
    groups[1]->SetDuck(2.0f);
    EXPECT_FLOAT_EQ(source.OutputGain(), 1.0f) << "a duck never raises a group";
}

TEST(AudioPan, AOneShotIsHeardOnItsSideAndTheOutputIsStereo) {
    testsupport::ScratchDir dir;
    EngineOptions options{dir.Path(), dir.Path(), true};
    // Loopback renders into memory, so the test measures the mixed output itself and needs no
    // sound card.
    options.audio = AudioOutput::Loopback;
    Engine engine(options);
    ASSERT_TRUE(engine.GetAudio().HasDevice());
    // A tenth of a second at 44100 Hz. The 2048 frames rendered below fit inside it, so the clip
    // does not end during a measurement.
    std::vector<int16_t> tone(4410);
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = int16_t(8000.0 * std::sin(double(i) * 0.3));
    auto clip = std::make_shared<AudioClip>("tone", 1, 44100, tone);
    AudioSource& source = engine.GetWorld().CreateGameObject("S").AddComponent<AudioSource>();
    // Left and right energy of a short render of the clip played at `pan`.
    auto heard = [&](float pan) {
        // Ends the previous one-shot, whose tail would otherwise be mixed into this measurement.
        source.Stop();
        source.PlayOneShot(clip, 1.0f, pan);
        // Two interleaved channels per frame: left at even places, right at odd ones.
        std::vector<float> out(2 * 2048);
        EXPECT_TRUE(engine.GetAudio().RenderLoopback(out.data(), 2048));
        double left = 0.0, right = 0.0;
        // Sums squares, because the samples swing around zero and a plain sum would nearly cancel
        // out.
        for (size_t i = 0; i < 2048; ++i) left += out[2 * i] * out[2 * i], right += out[2 * i + 1] * out[2 * i + 1];
        return std::pair{left, right};
    };
    auto [cl, cr] = heard(0.0f);
    EXPECT_GT(cl, 0.0);
    EXPECT_NEAR(cl / cr, 1.0, 0.01) << "the middle is heard on both sides alike";
    auto [ll, lr] = heard(-0.5f);
    EXPECT_GT(ll, 2.0 * lr);
    auto [rl, rr] = heard(0.5f);
    EXPECT_GT(rr, 2.0 * rl);
    // Panning moves the sound without changing its loudness from side to side: the total energy at
    // -0.5 and 0.5 may differ by 5 percent.
    EXPECT_NEAR(ll + lr, rl + rr, 0.05 * (ll + lr)) << "either side as loud";
}

TEST_F(AudioMixerTest, ADelayedPlayCountsAsPlayingAndEndsAClipLengthAfterItsStart) {
    AudioSource& source = m_engine.GetWorld().CreateGameObject("S").AddComponent<AudioSource>();
    source.SetClip(std::make_shared<AudioClip>("c", 1, 22050, std::vector<int16_t>(11025, 0)));  // half a second
    // The delay is counted in samples at DELAY_SAMPLE_RATE, not at the clip's 22050 Hz, so this
    // value is one second whatever the clip's rate.
    source.Play(static_cast<uint64_t>(AudioSource::DELAY_SAMPLE_RATE));                          // one second of delay
    EXPECT_TRUE(source.IsPlaying());
    // Delay and clip take 1.5 s, which is 90 frames of 1/60 s. After 80 frames the source is still
    // playing; 15 more pass the end.
    m_engine.TickFrames(80);
    EXPECT_TRUE(source.IsPlaying());
    m_engine.TickFrames(15);
    EXPECT_FALSE(source.IsPlaying());
}

// These rules are checked when the asset is loaded, before any mixer is made from it. A parent
// must come earlier in the list than its child, names must be unique and not empty, and a snapshot
// needs one volume per group.
TEST_F(AudioMixerTest, MixerDataThatCannotMakeAMixerIsAContentError) {
    struct Case {
        const char* name;
        const char* json;
    } cases[] = {
        {"unnamed group", R"({"groups":[{"name":"","parent":""}],"snapshots":[]})"},
        {"parent after child", R"({"groups":[{"name":"A","parent":"B"},{"name":"B","parent":""}],"snapshots":[]})"},
        {"twice the same name", R"({"groups":[{"name":"A","parent":""},{"name":"A","parent":""}],"snapshots":[]})"},
        {"volume count", R"({"groups":[{"name":"A","parent":""}],"snapshots":[{"name":"S","volumes":[1,1]}]})"},
        {"loud volume", R"({"groups":[{"name":"A","parent":""}],"snapshots":[{"name":"S","volumes":[1.5]}]})"},
        {"negative output gain", R"({"outputGain":-1,"groups":[{"name":"A","parent":""}],"snapshots":[]})"},
        {"huge output gain", R"({"outputGain":10,"groups":[{"name":"A","parent":""}],"snapshots":[]})"},
    };
    ResourceStore resources(m_dir.Path());
    for (const Case& c : cases) {
        // The case's index gives each case its own file, Mixer0 to Mixer6, so no case can be
        // answered from an earlier load in the shared store.
        std::string name = std::string("Mixer") + std::to_string(&c - cases);
        std::ofstream(m_dir.Path() / (name + ".json")) << c.json;
        EXPECT_THROW(resources.LoadAsset<AudioMixerData>(name), ContentError) << c.name;
    }
}

}  // namespace
}  // namespace engine
