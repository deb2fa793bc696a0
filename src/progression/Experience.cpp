/*
 * Turns awarded XP into levels against a table of targets, then passes the outcome to listeners
 * and, if asked, to the store. The manager hands each award to its component, which adds it,
 * compares the sum with the current target and reports whether a level ended. Level, maximum and
 * targets are copied from the table in the component's Init, so the table has to be set before
 * that runs.
 */
#include "progression/Experience.h"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "core/Tessary.h"

namespace VNGameplay {

void ExpData::Validate(engine::BindContext& ctx) const {
    ctx.Child("levelData", [&] {
        if (levelData.empty()) ctx.Fail("expected at least one level");
        for (size_t i = 0; i < levelData.size(); ++i) {
            ctx.Child(std::to_string(i) + "/nextLevelXP", [&] {
                int target = levelData[i].nextLevelXP;
                // Each level's own target in per-level mode, a running total in accumulative
                // mode: only the latter must rise, and the table does not know its mode (the
                // Experience using it does; `validate` checks the pair).
                if (target < 0) ctx.Fail("expected a target of 0 or more");
            });
        }
    });
}

void Experience::Reflect(engine::Reflector<Experience>& r) {
    r.Field("m_xpData", &Experience::m_xpData).Field("m_accumulativeXP", &Experience::m_accumulativeXP);
}

void Experience::Awake() {
    // Values given to Init before this point stay; without the check a loaded level would fall
    // back to 0.
    if (!m_initialized) Init(0, 0);
}

int Experience::TargetOf(int level) const {
    // With no table both targets come out as 0, and CurrentXPNormalized then reads 1 instead of
    // dividing by zero.
    if (!m_xpData || level < 0 || level >= static_cast<int>(m_xpData->levelData.size())) return 0;
    return m_xpData->levelData[static_cast<size_t>(level)].nextLevelXP;
}

int ExpData::FirstTargetNotRising() const {
    // Starts at 1 because the first target has none before it. Equal targets count as not rising:
    // 100, 250, 250 gives 2.
    for (size_t i = 1; i < levelData.size(); ++i)
        if (levelData[i].nextLevelXP <= levelData[i - 1].nextLevelXP) return static_cast<int>(i);
    return -1;
}

void Experience::Init(int level, int currentXP) {
    if (m_accumulativeXP && m_xpData && m_xpData->FirstTargetNotRising() >= 0)
        spdlog::error("experience table '{}': totals must rise from level to level, level {} does not", m_xpData.path,
                      m_xpData->FirstTargetNotRising());
    m_maxLevel = m_xpData ? static_cast<int>(m_xpData->levelData.size()) : 0;
    // A stored level beyond a table that has since been shortened keeps its XP at the last level.
    m_level = std::clamp(level, 0, std::max(m_maxLevel - 1, 0));
    if (m_level != level) spdlog::warn("experience level {} is outside the table; using {}", level, m_level);
    m_currentXP = currentXP;
    m_currentXPTarget = TargetOf(m_level);
    m_lastXPTarget = m_level > 0 ? TargetOf(m_level - 1) : 0;
    m_initialized = true;
}

// With targets 100 and 250, 90 XP and an award of 30 reach 120 and end level 0. In accumulative
// mode the XP stays 120 and the bar reads (120 - 100) / (250 - 100), about 0.13; in per-level mode
// 20 is left over and it reads 20 / 250 = 0.08.
bool Experience::GiveXP(int xp) {
    // Holds when there is no table or an empty one, since the level is otherwise kept below the
    // maximum.
    if (m_level >= m_maxLevel) return false;
    m_currentXP = SaturatingAdd32(m_currentXP, xp);
    if (m_currentXP < m_currentXPTarget) return false;
    if (!m_accumulativeXP) m_currentXP -= m_currentXPTarget;
    m_level += 1;
    if (m_level >= m_maxLevel) m_level = m_maxLevel - 1;
    // Must come before the current target is replaced. When the last level ends the index stays
    // put, so both targets become equal and the accumulative bar reads 1.
    m_lastXPTarget = m_currentXPTarget;
    m_currentXPTarget = TargetOf(m_level);
    return true;
}

float Experience::CurrentXPNormalized() const {
    if (m_accumulativeXP) {
        // Widened to 64 bits so that subtracting two distant 32-bit values cannot overflow.
        int64_t range = static_cast<int64_t>(m_currentXPTarget) - m_lastXPTarget;
        if (range == 0) return 1.0f;
        return static_cast<float>(static_cast<double>(static_cast<int64_t>(m_currentXP) - m_lastXPTarget) /
                                  static_cast<double>(range));
    }
    if (m_currentXPTarget == 0) return 1.0f;
    return static_cast<float>(static_cast<double>(m_currentXP) / m_currentXPTarget);
}

void ExperienceManager::Init() {
    m_xp = GetComponent<Experience>();
    if (!m_xp) {
        spdlog::error("ExperienceManager on '{}' has no Experience component", GetGameObject().Name());
        return;
    }
    if (m_saveBetweenBoots) {
        m_xp->Init(VNCore::Varnel::GetInt(CURRENT_LEVEL, 0), VNCore::Varnel::GetInt(CURRENT_XP, 0));
    }
}

void ExperienceManager::GiveXP(int xp) {
    if (!m_xp) return;
    // The component is already up to date when the events go out, level first and then progress.
    // The level is stored when it changes, the XP after every award.
    if (m_xp->GiveXP(xp)) {
        SendLevelUpEvent(m_xp->Level());
        if (m_saveBetweenBoots) VNCore::Varnel::SetInt(CURRENT_LEVEL, m_xp->Level());
    }
    SendXPChangedEvent(m_xp->CurrentXPNormalized());
    if (m_saveBetweenBoots) VNCore::Varnel::SetInt(CURRENT_XP, m_xp->CurrentXP());
}

}  // namespace VNGameplay
