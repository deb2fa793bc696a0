#pragma once
// RigidBody: makes its object's colliders (its own and its children's without a body of their
// own) one simulated body. A kinematic body follows its transform and pushes others; a
// non-kinematic one is moved by the simulation, which writes its world position and rotation
// back to the object after each step (parents before children, so rag-doll limbs nest); moving
// a dynamic body's transform by hand teleports it. A body switched from kinematic to dynamic
// starts from rest. While the component is disabled its colliders are static ones.
#include <glm/glm.hpp>

#include "platform/content/Reflection.h"
#include "platform/object/Component.h"

namespace engine {

class PhysicsWorld;

enum class ForceMode {
    Force,    // a continuous force, applied over one physics step (mass-dependent)
    Impulse,  // an instant change of momentum
};

class RigidBody : public Component {
public:
    float Mass() const { return m_mass; }
    void SetMass(float mass);
    bool IsKinematic() const { return m_isKinematic; }
    void SetKinematic(bool kinematic);
    bool UsesGravity() const { return m_useGravity; }
    void SetUseGravity(bool gravity);
    // Velocity lost per second: the speed left after one second of free flight is e^-drag.
    float Drag() const { return m_drag; }
    void SetDrag(float drag);
    float AngularDrag() const { return m_angularDrag; }
    void SetAngularDrag(float drag);
    glm::vec3 Velocity() const;
    void SetVelocity(const glm::vec3& velocity);
    glm::vec3 AngularVelocity() const;
    void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    // Passes field changes made outside the setters (content, tests) on to the simulation.
    void Refresh();

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    static void Reflect(Reflector<RigidBody>& r);

    void* Handle() const { return m_handle; }
    void SetHandle(void* handle) { m_handle = handle; }
    // Force added since the last step, applied and cleared by the step.
    const glm::vec3& PendingForce() const { return m_pendingForce; }
    void ClearPendingForce() { m_pendingForce = glm::vec3(0.0f); }

private:
    PhysicsWorld* Physics() const;

    float m_mass = 1.0f;
    float m_drag = 0.0f;
    float m_angularDrag = 0.05f;
    bool m_isKinematic = false;
    bool m_useGravity = true;
    glm::vec3 m_pendingForce{0.0f};
    void* m_handle = nullptr;
};

// Joins its object's RigidBody to `connectedBody` at `anchor` (local to this object), with
// limits on how far it may swing and twist: the joints of a rag-doll. The twist is about this
// object's up (y) axis; the pose the two bodies have when joined is the joint's rest pose. The
// joint waits until both bodies are in the world, and joined bodies do not collide.
class RagdollJoint : public Component {
public:
    // Joins the bodies anew from their current poses (after connectedBody or a limit changed).
    void Refresh();
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    static void Reflect(Reflector<RagdollJoint>& r);

    Ref<RigidBody> connectedBody;
    glm::vec3 anchor{0.0f};
    float swingLimitDegrees = 40.0f;
    float twistLimitDegrees = 20.0f;
    void* handle = nullptr;
};

}  // namespace engine
