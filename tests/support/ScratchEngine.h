#pragma once
// A headless engine over a content folder of the test's own, for components tested on small
// hand-written templates. The fixture registers only the types its test names, so the engine's
// own tests build without the game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/content/Template.h"
#include "platform/loop/Engine.h"
#include "support/ScratchDir.h"

namespace testsupport {

class ScratchEngineFixture : public ::testing::Test {
protected:
    // The component types the test's templates may name.
    virtual void RegisterTypes() = 0;

    void SetUp() override {
        RegisterTypes();
        m_root = MakeTempDir("lanerush-scratch");
        std::filesystem::create_directories(m_root / "content");
        m_engine = std::make_unique<engine::Engine>(engine::EngineOptions{m_root / "content", m_root / "data", true});
    }
    void TearDown() override {
        m_engine.reset();
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }

    engine::World& World() { return m_engine->GetWorld(); }
    void Frames(int n) { m_engine->TickFrames(n); }

    void WriteContent(const std::string& path, const std::string& text) {
        auto file = m_root / "content" / (path + ".json");
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    // Writes a template and builds it at the root of the world.
    engine::GameObject& Build(const std::string& path, const std::string& text) {
        WriteContent(path, text);
        auto tmpl = m_engine->GetResources().LoadTemplate(path);
        return engine::Instantiate(World(), *tmpl, nullptr, nullptr, nullptr, &m_engine->GetResources());
    }
    template <class T>
    T& Find(engine::GameObject& root, const std::string& path) {
        engine::GameObject* object = path.empty() ? &root : &root.GetTransform().Find(path)->GetGameObject();
        T* component = object->GetComponent<T>();
        if (!component) throw std::runtime_error("no such component at '" + path + "'");
        return *component;
    }

    std::filesystem::path m_root;
    std::unique_ptr<engine::Engine> m_engine;
};

}  // namespace testsupport
