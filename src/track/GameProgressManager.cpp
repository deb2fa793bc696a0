/*
 * Keeps the level index in memory in step with the store: Init reads it, defaulting to 0, and both
 * setters write it back.
 */
#include "track/GameProgressManager.h"

#include "core/Tessary.h"

namespace VNGameplay {

void GameProgressManager::Init() {
    m_currentLevel = VNCore::Varnel::GetInt(LEVEL_KEY, 0);
}

void GameProgressManager::LevelCompleted() {
    m_currentLevel += 1;
    VNCore::Varnel::SetInt(LEVEL_KEY, m_currentLevel);
}

void GameProgressManager::SetLevel(int level) {
    m_currentLevel = level;
    VNCore::Varnel::SetInt(LEVEL_KEY, m_currentLevel);
}

}  // namespace VNGameplay
