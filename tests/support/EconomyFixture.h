#pragma once
// The game's types over the real content, with helpers to build objects from a JSON node or a
// content template, and a listener that records what an event carried.
#include <memory>
#include <string>
#include <vector>

#include "platform/content/Template.h"
#include "platform/object/GameObject.h"
#include "platform/object/World.h"
#include "support/GameFixture.h"

namespace testsupport {

class EconomyFixture : public GameFixture {
protected:
    engine::GameObject& Build(const std::string& node) {
        auto tmpl = engine::Template::Parse(engine::ContentValue::parse(node), "Tests/Node", "node.json", false);
        m_templates.push_back(tmpl);
        return engine::Instantiate(Game().GetWorld(), *tmpl, nullptr, nullptr, nullptr, &Game().GetResources());
    }
    engine::GameObject& BuildTemplate(const std::string& path) {
        auto tmpl = Game().GetResources().LoadTemplate(path);
        return engine::Instantiate(Game().GetWorld(), *tmpl, nullptr, nullptr, nullptr, &Game().GetResources());
    }
    template <class T>
    T& Add(const std::string& name) {
        return Game().GetWorld().CreateGameObject(name).AddComponent<T>();
    }
    std::vector<std::shared_ptr<engine::Template>> m_templates;
};

// Records every value an event sent, in order.
template <class T>
struct Heard {
    std::vector<T> values;
    void On(T value) { values.push_back(value); }
};

}  // namespace testsupport
