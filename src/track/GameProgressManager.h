#pragma once
// The player's level index, 0-based, kept in the store under StoredKeys::CURRENT_LEVEL.
#include "core/MonoSingleton.h"
#include "core/StoredKeys.h"
#include "platform/content/Reflection.h"

namespace VNGameplay {

class GameProgressManager : public VNCore::MonoSingleton<GameProgressManager> {
public:
    static constexpr const char* LEVEL_KEY = StoredKeys::CURRENT_LEVEL;

    static int Level() { return Instance()->m_currentLevel; }
    void LevelCompleted();
    void SetLevel(int level);

    static void Reflect(engine::Reflector<GameProgressManager>&) {}

protected:
    void Init() override;

private:
    int m_currentLevel = 0;
};

}  // namespace VNGameplay
