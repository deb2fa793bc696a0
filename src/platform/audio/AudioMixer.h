#pragma once
// The mixer: designer data of named groups, each a gain on the way to its parent, and named
// snapshots that set every group's gain at once.
//
// A group's effective gain is its own gain times its parent's, up to the root; a source that
// outputs to a group is heard at (source volume × effective gain). A source with no group goes
// straight to the output. Snapshot transitions take a time: 0 applies the gains before the call
// returns (the mix picks them up within its next update); a longer time ramps them linearly in
// real time, one step per frame.
#include <memory>
#include <string>
#include <vector>

#include "platform/content/Reflection.h"

namespace engine {

class AudioSystem;

struct AudioMixerGroupData {
    std::string name;
    std::string parent;  // empty for the root
    static void Reflect(Reflector<AudioMixerGroupData>& r) {
        r.Field("name", &AudioMixerGroupData::name).Field("parent", &AudioMixerGroupData::parent);
    }
};

struct AudioMixerSnapshotData {
    std::string name;
    std::vector<float> volumes;  // linear gain per group, in the groups' order
    static void Reflect(Reflector<AudioMixerSnapshotData>& r) {
        r.Field("name", &AudioMixerSnapshotData::name).Field("volumes", &AudioMixerSnapshotData::volumes);
    }
};

struct AudioMixerData {
    std::vector<AudioMixerGroupData> groups;
    std::vector<AudioMixerSnapshotData> snapshots;
    // The gain of the whole output, after every group: the one place a mix may be made louder
    // than its sources (up to MAX_OUTPUT_GAIN), to reach a level a phone's speaker carries.
    float outputGain = 1.0f;
    static constexpr float MAX_OUTPUT_GAIN = 4.0f;
    static void Reflect(Reflector<AudioMixerData>& r) {
        r.Field("groups", &AudioMixerData::groups)
            .Field("snapshots", &AudioMixerData::snapshots)
            .Field("outputGain", &AudioMixerData::outputGain);
    }
    // Names unique, parents named earlier, one volume in 0..1 per group, an output gain in
    // 0..MAX_OUTPUT_GAIN.
    void Validate(BindContext& ctx) const;
};

class AudioMixer;

class AudioMixerGroup {
public:
    const std::string& Name() const { return m_name; }
    AudioMixer& Mixer() const { return *m_mixer; }
    float Volume() const { return m_volume; }
    // A gain that the game sets on top of the snapshot's, to duck a group under a cue for a
    // moment; snapshots leave it alone, so a switch flipped meanwhile keeps its meaning.
    float Duck() const { return m_duck; }
    void SetDuck(float gain);
    float EffectiveVolume() const {
        const float own = m_volume * m_duck;
        return m_parent ? own * m_parent->EffectiveVolume() : own;
    }

private:
    friend class AudioMixer;
    AudioMixer* m_mixer = nullptr;
    std::string m_name;
    AudioMixerGroup* m_parent = nullptr;
    float m_volume = 1.0f;
    float m_duck = 1.0f;
};

class AudioMixerSnapshot {
public:
    const std::string& Name() const { return m_name; }
    // Moves the mixer to this snapshot over `seconds` of real time (≤ 0: at once).
    void TransitionTo(float seconds);

private:
    friend class AudioMixer;
    AudioMixer* m_mixer = nullptr;
    std::string m_name;
    std::vector<float> m_volumes;
};

// The live mixer of one data asset, owned by the audio system for the rest of the run.
class AudioMixer {
public:
    AudioMixer(AudioSystem& system, const AudioMixerData& data);
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // Groups whose name contains `subPath` (case-sensitive; "" matches every group), in the
    // mixer's order.
    std::vector<AudioMixerGroup*> FindMatchingGroups(const std::string& subPath);
    AudioMixerSnapshot* FindSnapshot(const std::string& name);
    // The snapshot the last transition went to (null before the first).
    const AudioMixerSnapshot* CurrentSnapshot() const { return m_current; }

    // Advances a running transition by `realDelta` seconds.
    void Update(float realDelta);

private:
    friend class AudioMixerGroup;
    friend class AudioMixerSnapshot;
    void BeginTransition(AudioMixerSnapshot& target, float seconds);
    void SetVolumes(const std::vector<float>& volumes);

    AudioSystem& m_system;
    std::vector<std::unique_ptr<AudioMixerGroup>> m_groups;
    std::vector<std::unique_ptr<AudioMixerSnapshot>> m_snapshots;
    AudioMixerSnapshot* m_current = nullptr;
    std::vector<float> m_from;
    float m_transitionTime = 0.0f;
    float m_transitionElapsed = 0.0f;
    bool m_transitioning = false;
};

}  // namespace engine
