/*
 * Forwards scene requests to the current engine's scene manager, fetched anew on each call;
 * loading by name needs a valid scene and unloading a loaded one, or the call returns false and
 * requests nothing.
 */
#include "track/SceneHelper.h"

#include "platform/loop/Engine.h"

namespace VNGameplay {

namespace {
engine::SceneManager& Scenes() {
    return engine::Engine::Current().GetScenes();
}
}  // namespace

void SceneHelper::ReloadScene() {
    Scenes().ReloadActiveScene();
}

bool SceneHelper::LoadSceneByName(const std::string& name, engine::LoadSceneMode mode) {
    if (!Scenes().IsSceneValid(name)) return false;
    return Scenes().LoadScene(name, mode);
}

bool SceneHelper::IsSceneValid(const std::string& name) {
    return Scenes().IsSceneValid(name);
}

bool SceneHelper::UnloadScene(const std::string& name) {
    if (!Scenes().IsSceneValid(name) || !Scenes().IsLoaded(name)) return false;
    return Scenes().UnloadSceneAsync(name);
}

}  // namespace VNGameplay
