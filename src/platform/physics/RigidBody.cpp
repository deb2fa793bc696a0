/*
 * Carries body settings, velocities and impulses between components and the physics world. Setters
 * store a value and ask for a refresh only when it changed, while velocities are read from and
 * written to the simulation. Calls other than enabling need a handle, so before a component joins,
 * settings are merely stored and velocities read as zero.
 */
#include "platform/physics/RigidBody.h"

#include <cmath>

#include "platform/loop/Engine.h"
#include "platform/object/World.h"
#include "platform/physics/PhysicsWorld.h"

namespace engine {

namespace {
// Content checks build objects in a world without an engine; they never reach physics.
PhysicsWorld* PhysicsOf(const Component& c) {
    World& world = c.GetWorld();
    return world.HasEngine() ? &world.GetEngine().GetPhysics() : nullptr;
}
bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
}  // namespace

void RigidBody::Reflect(Reflector<RigidBody>& r) {
    r.Field("mass", &RigidBody::m_mass)
        .Field("drag", &RigidBody::m_drag)
        .Field("angularDrag", &RigidBody::m_angularDrag)
        .Field("isKinematic", &RigidBody::m_isKinematic)
        .Field("useGravity", &RigidBody::m_useGravity);
}

// Null without a handle even if the engine has physics, so callers need just one check. OnEnable
// asks PhysicsOf directly, since joining cannot depend on a handle.
PhysicsWorld* RigidBody::Physics() const {
    return m_handle ? PhysicsOf(*this) : nullptr;
}

void RigidBody::Refresh() {
    if (PhysicsWorld* p = Physics()) p->Refresh(*this);
}

void RigidBody::SetMass(float mass) {
    if (mass == m_mass) return;
    m_mass = mass;
    Refresh();
}

void RigidBody::SetKinematic(bool kinematic) {
    if (kinematic == m_isKinematic) return;
    m_isKinematic = kinematic;
    Refresh();
}

void RigidBody::SetUseGravity(bool gravity) {
    if (gravity == m_useGravity) return;
    m_useGravity = gravity;
    Refresh();
}

void RigidBody::SetDrag(float drag) {
    if (drag == m_drag) return;
    m_drag = drag;
    Refresh();
}

void RigidBody::SetAngularDrag(float drag) {
    if (drag == m_angularDrag) return;
    m_angularDrag = drag;
    Refresh();
}

glm::vec3 RigidBody::Velocity() const {
    PhysicsWorld* p = Physics();
    return p ? p->VelocityOf(*this) : glm::vec3(0.0f);
}

void RigidBody::SetVelocity(const glm::vec3& velocity) {
    if (PhysicsWorld* p = Physics()) p->SetVelocityOf(*this, velocity);
}

glm::vec3 RigidBody::AngularVelocity() const {
    PhysicsWorld* p = Physics();
    return p ? p->AngularVelocityOf(*this) : glm::vec3(0.0f);
}

// A Force adds up in m_pendingForce even before the body has joined, while an impulse goes
// straight to the world and is dropped if there is no handle. Non-finite input is refused first,
// because one NaN would spoil the whole pending sum.
void RigidBody::AddForce(const glm::vec3& force, ForceMode mode) {
    if (!Finite(force)) return;
    if (mode == ForceMode::Force) {
        m_pendingForce += force;
        return;
    }
    if (PhysicsWorld* p = Physics()) p->ApplyImpulse(*this, force);
}

void RigidBody::OnEnable() {
    if (PhysicsWorld* p = PhysicsOf(*this)) p->Add(*this);
}

void RigidBody::OnDisable() {
    if (PhysicsWorld* p = Physics()) p->Remove(*this);
}

void RigidBody::OnDestroy() {
    OnDisable();
}

void RagdollJoint::Reflect(Reflector<RagdollJoint>& r) {
    r.Field("connectedBody", &RagdollJoint::connectedBody)
        .Field("anchor", &RagdollJoint::anchor)
        .Field("swingLimit", &RagdollJoint::swingLimitDegrees)
        .Field("twistLimit", &RagdollJoint::twistLimitDegrees);
}

// Removal comes before adding so that the joint is made anew rather than changed in place. A joint
// that never joined is left alone, as OnEnable will add it.
void RagdollJoint::Refresh() {
    if (!handle) return;
    if (PhysicsWorld* p = PhysicsOf(*this)) {
        p->Remove(*this);
        p->Add(*this);
    }
}

void RagdollJoint::OnEnable() {
    if (PhysicsWorld* p = PhysicsOf(*this)) p->Add(*this);
}

void RagdollJoint::OnDisable() {
    if (!handle) return;
    if (PhysicsWorld* p = PhysicsOf(*this)) p->Remove(*this);
}

// Once the handle is cleared, the check in OnDisable makes a second call harmless.
void RagdollJoint::OnDestroy() {
    OnDisable();
}

}  // namespace engine
