/*
 * Turns mixer data into live groups and snapshots and moves the groups' volumes from one snapshot
 * to the next. A snapshot hands itself to its mixer, which either sets the volumes at once or
 * notes where they stand and lets Update blend them call by call. Volume and duck changes both end
 * in the audio system's ApplyGains, so registered sources pick them up straight away.
 */
#include "platform/audio/AudioMixer.h"

#include <algorithm>
#include <set>

#include "platform/audio/AudioSystem.h"

namespace engine {

void AudioMixerData::Validate(BindContext& ctx) const {
    std::set<std::string> names;
    for (size_t i = 0; i < groups.size(); ++i) {
        ctx.Child("groups/" + std::to_string(i), [&] {
            if (groups[i].name.empty()) ctx.Fail("expected a group name");
            // Only groups already passed are in the set, so a group that names itself or a later
            // one as its parent is reported. That rules out loops, on which EffectiveVolume would
            // recurse without end.
            if (!groups[i].parent.empty() && !names.count(groups[i].parent))
                ctx.Fail("expected a parent group named before this one");
            if (!names.insert(groups[i].name).second) ctx.Fail("expected group names to be unique");
        });
    }
    for (size_t i = 0; i < snapshots.size(); ++i) {
        ctx.Child("snapshots/" + std::to_string(i), [&] {
            if (snapshots[i].volumes.size() != groups.size()) ctx.Fail("expected one volume per group");
            for (float v : snapshots[i].volumes)
                if (v < 0.0f || v > 1.0f) ctx.Fail("expected volumes in 0..1");
        });
    }
    // Written as a negated range so that NaN, which fails both comparisons, is reported too.
    if (!(outputGain >= 0.0f && outputGain <= MAX_OUTPUT_GAIN))
        ctx.Child("outputGain", [&] { ctx.Fail("expected an output gain in 0..4"); });
}

void AudioMixerSnapshot::TransitionTo(float seconds) {
    m_mixer->BeginTransition(*this, seconds);
}

AudioMixer::AudioMixer(AudioSystem& system, const AudioMixerData& data) : m_system(system) {
    system.SetOutputGain(data.outputGain);
    for (const AudioMixerGroupData& g : data.groups) {
        auto group = std::make_unique<AudioMixerGroup>();
        group->m_mixer = this;
        group->m_name = g.name;
        for (auto& earlier : m_groups)
            if (earlier->m_name == g.parent) group->m_parent = earlier.get();
        m_groups.push_back(std::move(group));
    }
    for (const AudioMixerSnapshotData& s : data.snapshots) {
        auto snapshot = std::make_unique<AudioMixerSnapshot>();
        snapshot->m_mixer = this;
        snapshot->m_name = s.name;
        snapshot->m_volumes = s.volumes;
        // One volume per group, with missing ones at full gain, lets Update index this list by
        // group.
        snapshot->m_volumes.resize(m_groups.size(), 1.0f);
        m_snapshots.push_back(std::move(snapshot));
    }
}

std::vector<AudioMixerGroup*> AudioMixer::FindMatchingGroups(const std::string& subPath) {
    std::vector<AudioMixerGroup*> found;
    for (auto& g : m_groups)
        if (g->m_name.find(subPath) != std::string::npos) found.push_back(g.get());
    return found;
}

AudioMixerSnapshot* AudioMixer::FindSnapshot(const std::string& name) {
    for (auto& s : m_snapshots)
        if (s->m_name == name) return s.get();
    return nullptr;
}

void AudioMixerGroup::SetDuck(float gain) {
    const float clamped = std::clamp(gain, 0.0f, 1.0f);
    // An unchanged gain spares the walk over the sources.
    if (clamped == m_duck) return;
    m_duck = clamped;
    m_mixer->m_system.ApplyGains();
}

void AudioMixer::SetVolumes(const std::vector<float>& volumes) {
    for (size_t i = 0; i < m_groups.size() && i < volumes.size(); ++i) m_groups[i]->m_volume = volumes[i];
    m_system.ApplyGains();
}

void AudioMixer::BeginTransition(AudioMixerSnapshot& target, float seconds) {
    m_current = &target;
    if (seconds <= 0.0f) {
        m_transitioning = false;
        SetVolumes(target.m_volumes);
        return;
    }
    // Starting from the volumes as they stand now lets a transition that cuts off a running one go
    // on without a jump.
    m_from.clear();
    for (auto& g : m_groups) m_from.push_back(g->m_volume);
    m_transitionTime = seconds;
    m_transitionElapsed = 0.0f;
    m_transitioning = true;
}

void AudioMixer::Update(float realDelta) {
    if (!m_transitioning || !m_current) return;
    m_transitionElapsed += realDelta;
    float t = std::clamp(m_transitionElapsed / m_transitionTime, 0.0f, 1.0f);
    std::vector<float> volumes(m_groups.size());
    // From 1.0 to 0.2 over 2 s, 0.5 s in: t is 0.25 and the volume is 1.0 + (0.2 - 1.0) * 0.25 =
    // 0.8.
    for (size_t i = 0; i < volumes.size(); ++i) volumes[i] = m_from[i] + (m_current->m_volumes[i] - m_from[i]) * t;
    if (t >= 1.0f) m_transitioning = false;
    SetVolumes(volumes);
}

}  // namespace engine
