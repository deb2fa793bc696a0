#pragma once
// A headless engine over the real content and a data folder of its own, with every game type
// registered: the starting point of the game's tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/GameTypes.h"
#include "platform/loop/Engine.h"
#include "support/ScratchDir.h"

namespace testsupport {

class GameFixture : public ::testing::Test {
protected:
    void SetUp() override {
        m_dataDir = MakeTempDir("lanerush-data");
        RegisterGameTypes();
        Restart();
    }
    void TearDown() override {
        m_engine.reset();
        std::error_code ec;
        std::filesystem::remove_all(m_dataDir, ec);
    }
    // A new run over the same data folder, as a relaunch of the game would be.
    void Restart(std::filesystem::path content = LANERUSH_TEST_CONTENT_DIR) {
        m_engine.reset();
        m_engine = std::make_unique<engine::Engine>(engine::EngineOptions{content, m_dataDir, true});
    }
    engine::Engine& Game() { return *m_engine; }
    void Frames(int n) { m_engine->TickFrames(n); }

    std::filesystem::path m_dataDir;
    std::unique_ptr<engine::Engine> m_engine;
};

}  // namespace testsupport
