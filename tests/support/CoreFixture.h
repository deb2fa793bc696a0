#pragma once
// A game run with only the core start-up alive (facade, save data, silent audio): the listed
// managers stay asleep, so no level is built unless a test asks for the whole game.
#include <gtest/gtest.h>

#include "core/CoreBootstrap.h"
#include "core/Tessary.h"
#include "platform/object/GameObject.h"
#include "platform/object/World.h"
#include "support/GameFixture.h"

namespace testsupport {

class CoreFixture : public GameFixture {
protected:
    void BootCore() {
        auto coreOnly = [](const std::vector<engine::GameObject*>& roots) {
            for (engine::GameObject* root : roots)
                if (auto* bootstrap = root->GetComponent<VNCore::CoreBootstrap>())
                    bootstrap->ClearSceneExecutionOrder();
        };
        ASSERT_TRUE(Game().GetScenes().LoadScene("Game", engine::LoadSceneMode::Single, coreOnly));
        Frames(1);
        ASSERT_NE(Core(), nullptr);
        ASSERT_NE(Audio(), nullptr);
    }
    void BootWholeGame() {
        ASSERT_TRUE(Game().GetScenes().LoadScene("Game", engine::LoadSceneMode::Single));
        Frames(1);
    }
    VNCore::Tessary::CoreAccess* Core() { return VNCore::Tessary::Instance().Core(); }
    VNCore::Tessary::AudioAccess* Audio() { return VNCore::Tessary::Instance().Audio(); }
    VNCore::CoreBootstrap* Bootstrap() { return Game().GetWorld().FindFirstComponent<VNCore::CoreBootstrap>(); }
};

}  // namespace testsupport
