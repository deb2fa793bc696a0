#pragma once
// Shared by the engine-layer tests: a private scratch folder per test (content files are
// written there, never read from the real content/), a headless engine on top of it, and a
// log that test components append to so a test can check what ran, in which order.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/loop/Engine.h"
#include "support/ScratchDir.h"

namespace enginetest {

// Each engine test gets a folder of its own, named for the engine tests.
struct ScratchDir : testsupport::ScratchDir {
    ScratchDir() : testsupport::ScratchDir("lanerush-engine") {}
};

// A scratch folder holding content/ and data/, and a headless engine reading them.
class EngineFixture : public ::testing::Test {
protected:
    std::filesystem::path ContentDir() const { return m_dir.Path() / "content"; }
    void WriteContent(const std::string& relative, const std::string& text) {
        m_dir.Write("content/" + relative, text);
    }

    engine::Engine& MakeEngine() {
        std::filesystem::create_directories(ContentDir());
        m_engine = std::make_unique<engine::Engine>(
            engine::EngineOptions{ContentDir(), m_dir.Path() / "data", /*headless=*/true});
        return *m_engine;
    }
    engine::Engine& GetEngine() { return *m_engine; }
    engine::World& GetWorld() { return m_engine->GetWorld(); }
    int Frame() const { return m_engine->GetTime().FrameCount(); }

    void TearDown() override { m_engine.reset(); }

    ScratchDir m_dir;
    std::unique_ptr<engine::Engine> m_engine;
};

inline std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

inline ::testing::AssertionResult Near(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-4f) {
    if (glm::all(glm::lessThanEqual(glm::abs(actual - expected), glm::vec3(tolerance))))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not ("
                                         << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

// Same rotation (q and -q are the same rotation).
inline ::testing::AssertionResult SameRotation(const glm::quat& actual, const glm::quat& expected,
                                               float tolerance = 1e-4f) {
    float dot = std::abs(glm::dot(glm::normalize(actual), glm::normalize(expected)));
    if (dot >= 1.0f - tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rotations differ (|dot| = " << dot << ")";
}

}  // namespace enginetest
