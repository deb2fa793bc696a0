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
    static void Reflect(Reflector<AudioMixerData>& r) {
        r.Field("groups", &AudioMixerData::groups).Field("snapshots", &AudioMixerData::snapshots);
    }
    // Names unique, parents named earlier, one volume in 0..1 per group.
    void Validate(BindContext& ctx) const;
};

class AudioMixer;

class AudioMixerGroup {
public:
    const std::string& Name() const { return m_name; }
    AudioMixer& Mixer() const { return *m_mixer; }
    float Volume() const { return m_volume; }
    float EffectiveVolume() const { return m_parent ? m_volume * m_parent->EffectiveVolume() : m_volume; }

private:
    friend class AudioMixer;
    AudioMixer* m_mixer = nullptr;
    std::string m_name;
    AudioMixerGroup* m_parent = nullptr;
    float m_volume = 1.0f;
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
