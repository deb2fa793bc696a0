/*
 * Takes SceneHelper through loading, unloading and reloading in one running game, with a frame run
 * after each successful change before the world is inspected.
 */
#include "track/SceneHelper.h"

#include <gtest/gtest.h>

#include "support/GameFixture.h"

namespace {

using VNGameplay::SceneHelper;

class SceneHelperTest : public testsupport::GameFixture {};

TEST_F(SceneHelperTest, LoadsUnloadsAndReloadsByName) {
    EXPECT_TRUE(SceneHelper::IsSceneValid("START"));
    // A scene is known by its bare name only; paths to it are refused.
    for (const char* bad : {"NOPE", "", "../content/scenes/START", "scenes/START"})
        EXPECT_FALSE(SceneHelper::IsSceneValid(bad)) << bad;
    EXPECT_FALSE(SceneHelper::LoadSceneByName("NOPE", engine::LoadSceneMode::Additive));
    EXPECT_FALSE(SceneHelper::UnloadScene("START"));  // valid, but not loaded

    ASSERT_TRUE(SceneHelper::LoadSceneByName("START", engine::LoadSceneMode::Single));
    Frames(1);
    ASSERT_TRUE(SceneHelper::LoadSceneByName("B01", engine::LoadSceneMode::Additive));
    Frames(1);
    // An additive load leaves START active, which decides what the reload below brings back.
    EXPECT_EQ(Game().GetScenes().ActiveSceneName(), "START");
    EXPECT_NE(Game().GetWorld().FindObject("B01"), nullptr);

    EXPECT_TRUE(SceneHelper::UnloadScene("B01"));
    Frames(1);
    EXPECT_EQ(Game().GetWorld().FindObject("B01"), nullptr);
    EXPECT_FALSE(SceneHelper::UnloadScene("B01"));

    // A reload replaces everything with a fresh copy of the active scene.
    engine::Ref<engine::GameObject> before = Game().GetWorld().FindObject("START");
    SceneHelper::ReloadScene();
    Frames(1);
    // Finding START by name could not tell the old copy from the new; the emptied reference proves
    // the old one was destroyed.
    EXPECT_FALSE(before);
    EXPECT_NE(Game().GetWorld().FindObject("START"), nullptr);
}

}  // namespace
