#pragma once
// A headless engine on an empty content folder, and the small components the physics tests
// build their scenes from.
#include <gtest/gtest.h>

#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

#include "platform/object/EngineTestSupport.h"
#include "platform/physics/Colliders.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace physicstest {

using engine::Collider;
using engine::GameObject;

// Writes down every trigger entry its object hears, as "<own object>:<other collider's object>".
struct TriggerLog : engine::Component {
    std::vector<std::string>* log = nullptr;
    std::vector<Collider*> others;
    void OnTriggerEnter(Collider& other) override {
        others.push_back(&other);
        if (log) log->push_back(GetGameObject().Name() + ":" + other.GetGameObject().Name());
    }
};

// Moves its object in Update, as a spline follower moves a runner.
struct Mover : engine::Component {
    glm::vec3 step{0.0f};
    void Update() override { GetTransform().SetLocalPosition(GetTransform().LocalPosition() + step); }
};

class PhysicsFixture : public enginetest::EngineFixture {
protected:
    void SetUp() override { MakeEngine(); }
    engine::PhysicsWorld& Physics() { return GetEngine().GetPhysics(); }

    GameObject& Make(const std::string& name, const glm::vec3& position, int layer = 0,
                     engine::Transform* parent = nullptr) {
        GameObject& o = GetWorld().CreateGameObject(name, parent);
        o.SetLayer(layer);
        o.GetTransform().SetLocalPosition(position);
        return o;
    }
    engine::BoxCollider& Box(const std::string& name, const glm::vec3& position, const glm::vec3& size = {1, 1, 1},
                             int layer = 0, bool trigger = false) {
        auto& box = Make(name, position, layer).AddComponent<engine::BoxCollider>();
        box.SetSize(size);
        box.SetTrigger(trigger);
        return box;
    }
    engine::RigidBody& Body(GameObject& o, bool kinematic, float mass = 1.0f) {
        auto& body = o.AddComponent<engine::RigidBody>();
        body.SetKinematic(kinematic);
        body.SetMass(mass);
        return body;
    }
};

}  // namespace physicstest
