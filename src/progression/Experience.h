#pragma once
// Experience levels: the designers' level table (ExpData), the component that applies awarded
// XP and detects level-ups (Experience), and the manager that owns one, keeps it in the store
// (StoredKeys::EXPERIENCE_LEVEL and EXPERIENCE_XP) when asked to, and announces XP changes and
// level-ups.
//
// An award ends at most one level; a surplus waits for the next award, so the normalised XP
// may read above 1 until then.
#include <cstdint>
#include <vector>

#include "core/MonoSingleton.h"
#include "core/StoredKeys.h"
#include "platform/content/ResourceStore.h"
#include "progression/ValueEvent.h"

namespace VNGameplay {

struct LevelData {
    int nextLevelXP = 0;
    static void Reflect(engine::Reflector<LevelData>& r) { r.Field("nextLevelXP", &LevelData::nextLevelXP); }
};

// Checked on load: at least one level, no negative target, every target above the one before.
struct ExpData {
    std::vector<LevelData> levelData;
    static void Reflect(engine::Reflector<ExpData>& r) { r.Field("levelData", &ExpData::levelData); }
    void Validate(engine::BindContext& ctx) const;
    // The first level whose target is not above the one before it (which an accumulative
    // table must be), or -1.
    int FirstTargetNotRising() const;
};

class Experience : public engine::Component {
public:
    void Init(int level, int currentXP);
    // True when the award ended a level.
    bool GiveXP(int xp);

    int Level() const { return m_level; }
    int CurrentXP() const { return m_currentXP; }
    int MaxLevel() const { return m_maxLevel; }
    int CurrentXPTarget() const { return m_currentXPTarget; }
    int LastXPTarget() const { return m_lastXPTarget; }
    // Progress through the current level; 1 (a full bar) once the last level's range is spent.
    float CurrentXPNormalized() const;
    void SetAccumulative(bool accumulative) { m_accumulativeXP = accumulative; }
    void SetData(engine::AssetRef<ExpData> data) { m_xpData = std::move(data); }

    void Awake() override;
    static void Reflect(engine::Reflector<Experience>& r);

private:
    int TargetOf(int level) const;

    engine::AssetRef<ExpData> m_xpData;
    bool m_accumulativeXP = true;
    bool m_initialized = false;
    int m_level = 0;
    int m_currentXP = 0;
    int m_currentXPTarget = 0;
    int m_lastXPTarget = 0;
    int m_maxLevel = 0;
};

class ExperienceManager : public VNCore::MonoSingleton<ExperienceManager> {
public:
    static constexpr const char* CURRENT_XP = StoredKeys::EXPERIENCE_XP;
    static constexpr const char* CURRENT_LEVEL = StoredKeys::EXPERIENCE_LEVEL;
    using FloatDelegate = ValueEvent<float>;
    using IntDelegate = ValueEvent<int>;
    static inline FloatDelegate XPChanged;
    static inline IntDelegate LevelUp;

    void GiveXP(int xp);
    static void SendXPChangedEvent(float normalizedValue) { XPChanged.Send(normalizedValue); }
    static void SendLevelUpEvent(int newValue) { LevelUp.Send(newValue); }

    int Level() const { return m_xp ? m_xp->Level() : 0; }
    int CurrentXP() const { return m_xp ? m_xp->CurrentXP() : 0; }
    int MaxLevel() const { return m_xp ? m_xp->MaxLevel() : 0; }
    float CurrentXPNormalized() const { return m_xp ? m_xp->CurrentXPNormalized() : 0.0f; }
    Experience* Xp() const { return m_xp.Get(); }

    static void Reflect(engine::Reflector<ExperienceManager>& r) {
        r.Field("m_saveBetweenBoots", &ExperienceManager::m_saveBetweenBoots);
    }

protected:
    void Init() override;

private:
    bool m_saveBetweenBoots = false;
    engine::Ref<Experience> m_xp;
};

}  // namespace VNGameplay
