#pragma once
// Scene utilities over the engine's scene loading.
#include <string>

#include "platform/scene/SceneManager.h"

namespace VNGameplay {

struct SceneHelper {
    // Loads the active scene again, replacing everything but the persistent objects.
    static void ReloadScene();
    // False if no scene of that name can be loaded; otherwise requests the load.
    static bool LoadSceneByName(const std::string& name, engine::LoadSceneMode mode);
    static bool IsSceneValid(const std::string& name);
    // False if no loaded scene has that name; otherwise requests its unload.
    static bool UnloadScene(const std::string& name);
};

}  // namespace VNGameplay
