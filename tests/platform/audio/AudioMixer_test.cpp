// The mixer: group gains along the parent chain, snapshot transitions, and designer data that
// cannot make a mixer.
#include "platform/audio/AudioMixer.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/content/ResourceStore.h"
#include "platform/loop/Engine.h"
#include "support/ScratchDir.h"

namespace engine {
namespace {

std::shared_ptr<AudioMixerData> ThreeGroups() {
    auto data = std::make_shared<AudioMixerData>();
    data->groups = {{"Master", ""}, {"Music", "Master"}, {"Effects", "Master"}};
    data->snapshots = {{"All", {1.0f, 1.0f, 1.0f}}, {"Quiet", {0.5f, 0.2f, 1.0f}}, {"None", {0.0f, 1.0f, 1.0f}}};
    return data;
}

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
    source.SetClip(std::make_shared<AudioClip>("c", 1, 22050, std::vector<int16_t>(22050, 0)));
    source.Play();

    mixer.FindSnapshot("Quiet")->TransitionTo(0.0f);
    EXPECT_EQ(mixer.CurrentSnapshot()->Name(), "Quiet");
    EXPECT_FLOAT_EQ(groups[1]->EffectiveVolume(), 0.1f);
    EXPECT_FLOAT_EQ(source.OutputGain(), 0.08f);
    mixer.FindSnapshot("None")->TransitionTo(0.0f);
    EXPECT_FLOAT_EQ(source.OutputGain(), 0.0f);  // a silent master silences its children

    mixer.FindSnapshot("All")->TransitionTo(1.0f);
    mixer.Update(0.5f);
    EXPECT_FLOAT_EQ(groups[0]->Volume(), 0.5f);
    mixer.Update(0.75f);
    EXPECT_FLOAT_EQ(groups[0]->Volume(), 1.0f);
    EXPECT_FLOAT_EQ(source.OutputGain(), 0.8f);
    EXPECT_EQ(mixer.FindSnapshot("Nope"), nullptr);
}

TEST_F(AudioMixerTest, ADelayedPlayCountsAsPlayingAndEndsAClipLengthAfterItsStart) {
    AudioSource& source = m_engine.GetWorld().CreateGameObject("S").AddComponent<AudioSource>();
    source.SetClip(std::make_shared<AudioClip>("c", 1, 22050, std::vector<int16_t>(11025, 0)));  // half a second
    source.Play(static_cast<uint64_t>(AudioSource::DELAY_SAMPLE_RATE));                          // one second of delay
    EXPECT_TRUE(source.IsPlaying());
    m_engine.TickFrames(80);
    EXPECT_TRUE(source.IsPlaying());
    m_engine.TickFrames(15);
    EXPECT_FALSE(source.IsPlaying());
}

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
    };
    ResourceStore resources(m_dir.Path());
    for (const Case& c : cases) {
        std::string name = std::string("Mixer") + std::to_string(&c - cases);
        std::ofstream(m_dir.Path() / (name + ".json")) << c.json;
        EXPECT_THROW(resources.LoadAsset<AudioMixerData>(name), ContentError) << c.name;
    }
}

}  // namespace
}  // namespace engine
