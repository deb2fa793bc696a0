/*
 * Keeps the current level in memory and passes each change on to the key-value store, from which
 * Init loads it, with 0 as the default.
 */
#include "progression/GameProgressManager.h"

#include "platform/store/KeyValueStore.h"

namespace VNGameplay {

void GameProgressManager::Init() { m_currentLevel = GetWorld().GetEngine().Store().GetInt(LEVEL_KEY, 0); }

void GameProgressManager::LevelCompleted() {
    // Counts on from the value in memory, so Init has to run first for stored progress to carry
    // on.
    m_currentLevel += 1;
    GetWorld().GetEngine().Store().SetInt(LEVEL_KEY, m_currentLevel);
}

void GameProgressManager::SetLevel(int level) {
    m_currentLevel = level;
    GetWorld().GetEngine().Store().SetInt(LEVEL_KEY, m_currentLevel);
}

}  // namespace VNGameplay
