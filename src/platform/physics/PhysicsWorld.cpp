// The public surface of the physics world: settings, components coming and going, velocities.
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/physics/PhysicsWorldInternal.h"

namespace engine {

PhysicsWorld::Impl::Impl(World& w) : world(w) {
    for (uint32_t& row : matrix) row = 0xffffffffu;
    filter.impl = this;
    dynamics.bodies = &bodies;
    dynamics.getPairCache()->setOverlapFilterCallback(&filter);
    // Moved static objects have their bounds updated one by one; refreshing thousands of
    // unmoved ones every step would be wasted.
    dynamics.setForceUpdateAllAabbs(false);
    // New pairs are looked for once, in the step, rather than on every bounds update:
    // moving hundreds of kinematic parts would otherwise search the tree for each.
    broadphase.m_deferedcollide = true;
    dynamics.setGravity(ToBt(gravity));
    solver.setRandSeed(0);
    changeLog.world = &w;
    Transform::RegisterLog(changeLog);
    // Room for a race's trigger contacts from the start: the scratch lists grow to their
    // busiest frame, and that frame may come long after the race has settled.
    constexpr size_t TRIGGER_CONTACTS = 256;
    foundScratch.reserve(TRIGGER_CONTACTS);
    nowScratch.reserve(TRIGGER_CONTACTS);
    overlaps.reserve(TRIGGER_CONTACTS);
    enteredScratch.reserve(TRIGGER_CONTACTS);
    listenerScratch.reserve(TRIGGER_CONTACTS);
    deliverScratch.reserve(TRIGGER_CONTACTS);
}

PhysicsWorld::Impl::~Impl() {
    Transform::UnregisterLog(changeLog);
    for (auto& j : joints) DropConstraint(*j);
    for (auto& b : bodies) {
        RemoveBodyFromWorld(*b);
        if (RigidBody* rb = b->body.Get()) rb->SetHandle(nullptr);
    }
    for (auto& c : colliders) {
        RemoveObject(*c);
        if (Collider* col = c->collider.Get()) col->SetHandle(nullptr);
    }
    for (auto& j : joints)
        if (RagdollJoint* rj = j->joint.Get()) rj->handle = nullptr;
}

PhysicsWorld::PhysicsWorld(World& world) : m_impl(std::make_unique<Impl>(world)) {}

PhysicsWorld::~PhysicsWorld() = default;

glm::vec3 PhysicsWorld::Gravity() const {
    return m_impl->gravity;
}

void PhysicsWorld::SetGravity(const glm::vec3& gravity) {
    if (!AllFinite(gravity)) return;
    m_impl->gravity = gravity;
    m_impl->dynamics.setGravity(ToBt(gravity));
    for (auto& b : m_impl->bodies)
        if (RigidBody* rb = b->body.Get(); rb && b->rigidBody && !b->kinematic) {
            m_impl->ApplyGravity(*b, *rb);
            b->rigidBody->activate(true);
        }
}

void PhysicsWorld::SetLayerCollision(int layerA, int layerB, bool collide) {
    if (layerA < 0 || layerA > 31 || layerB < 0 || layerB > 31) {
        spdlog::warn("physics: layer collision {}-{} ignored: layers are 0 to 31", layerA, layerB);
        return;
    }
    uint32_t& ab = m_impl->matrix[layerA];
    uint32_t& ba = m_impl->matrix[layerB];
    uint32_t bitB = 1u << layerB, bitA = 1u << layerA;
    if (collide) {
        ab |= bitB;
        ba |= bitA;
    } else {
        ab &= ~bitB;
        ba &= ~bitA;
    }
    m_impl->matrixDirty = true;
    m_impl->structureDirty = true;
}

bool PhysicsWorld::LayersCollide(int layerA, int layerB) const {
    return m_impl->LayersCollide(layerA, layerB);
}

const PhysicsCounters& PhysicsWorld::Counters() const {
    return m_impl->counters;
}

size_t PhysicsWorld::JointsInWorld() const {
    return static_cast<size_t>(m_impl->dynamics.getNumConstraints());
}

size_t PhysicsWorld::CachedMeshBytes() const {
    return m_impl->meshCacheBytes;
}

void PhysicsWorld::SetMeshCacheBudget(size_t bytes) {
    m_impl->meshCacheBudget = bytes;
    m_impl->TrimMeshCache();
}

size_t PhysicsWorld::BroadphasePairs() const {
    return static_cast<size_t>(m_impl->broadphase.getOverlappingPairCache()->getNumOverlappingPairs());
}

void PhysicsWorld::Step(float dt) {
    if (!(dt > 0.0f) || !std::isfinite(dt)) return;
    m_impl->Step(dt);
}

void PhysicsWorld::Add(Collider& collider) {
    if (collider.Handle()) return;
    auto entry = std::make_unique<ColliderEntry>();
    entry->isBody = false;
    entry->id = m_impl->nextId++;
    entry->collider = &collider;
    m_impl->Link(collider.GetGameObject(), *entry);
    entry->isMesh = dynamic_cast<MeshCollider*>(&collider) != nullptr;
    entry->index = m_impl->colliders.size();
    collider.SetHandle(entry.get());
    if (entry->isMesh) m_impl->meshes.push_back(entry.get());
    m_impl->colliders.push_back(std::move(entry));
    m_impl->structureDirty = true;
}

void PhysicsWorld::Remove(Collider& collider) {
    auto* e = static_cast<ColliderEntry*>(collider.Handle());
    if (!e) return;
    collider.SetHandle(nullptr);
    m_impl->RemoveColliderEntry(*e);
}

void PhysicsWorld::Refresh(Collider& collider) {
    auto* e = static_cast<ColliderEntry*>(collider.Handle());
    if (!e) return;
    e->ownerDirty = true;
    e->shapeDirty = true;
    m_impl->structureDirty = true;
}

void PhysicsWorld::Add(RigidBody& body) {
    if (body.Handle()) return;
    auto entry = std::make_unique<BodyEntry>();
    entry->isBody = true;
    entry->id = m_impl->nextId++;
    entry->body = &body;
    m_impl->Link(body.GetGameObject(), *entry);
    entry->index = m_impl->bodies.size();
    body.SetHandle(entry.get());
    m_impl->bodies.push_back(std::move(entry));
    // Colliders below that so far were static (or a higher body's) may now be this body's.
    std::vector<const Transform*> stack{&body.GetTransform()};
    while (!stack.empty()) {
        const Transform* t = stack.back();
        stack.pop_back();
        for (const auto& component : t->GetGameObject().Components())
            if (auto* c = dynamic_cast<Collider*>(component.get()); c && c->Handle())
                static_cast<ColliderEntry*>(c->Handle())->ownerDirty = true;
        for (const Transform* child : t->Children()) stack.push_back(child);
    }
    m_impl->jointsDirty = true;
    m_impl->structureDirty = true;
}

void PhysicsWorld::Remove(RigidBody& body) {
    auto* b = static_cast<BodyEntry*>(body.Handle());
    if (!b) return;
    body.SetHandle(nullptr);
    m_impl->RemoveBodyEntry(*b);
}

void PhysicsWorld::Refresh(RigidBody& body) {
    auto* b = static_cast<BodyEntry*>(body.Handle());
    if (!b) return;
    // Batched: a rag-doll switches all its parts at once, and they are rebuilt together at the
    // next query or step. A velocity or impulse given right after a release flushes first
    // (Built), so it acts on the dynamic body.
    b->settingsDirty = true;
    m_impl->structureDirty = true;
}

void PhysicsWorld::Add(RagdollJoint& joint) {
    if (joint.handle) return;
    auto entry = std::make_unique<JointEntry>();
    entry->joint = &joint;
    entry->index = m_impl->joints.size();
    joint.handle = entry.get();
    m_impl->joints.push_back(std::move(entry));
    m_impl->jointsDirty = true;
    m_impl->structureDirty = true;
}

void PhysicsWorld::Remove(RagdollJoint& joint) {
    auto* j = static_cast<JointEntry*>(joint.handle);
    if (!j) return;
    joint.handle = nullptr;
    m_impl->DropConstraint(*j);
    SwapRemove(m_impl->joints, j->index);
}

glm::vec3 PhysicsWorld::VelocityOf(const RigidBody& body) {
    BodyEntry* b = m_impl->Built(body);
    if (!b) return glm::vec3(0.0f);
    b->RestoreVelocity();
    return ToGlm(b->rigidBody->getLinearVelocity());
}

glm::vec3 PhysicsWorld::AngularVelocityOf(const RigidBody& body) {
    BodyEntry* b = m_impl->Built(body);
    if (!b) return glm::vec3(0.0f);
    b->RestoreVelocity();
    return ToGlm(b->rigidBody->getAngularVelocity());
}

void PhysicsWorld::SetVelocityOf(RigidBody& body, const glm::vec3& velocity) {
    BodyEntry* b = m_impl->Built(body);
    if (!b || b->kinematic || !AllFinite(velocity)) return;
    b->rigidBody->setLinearVelocity(ToBt(velocity));
    b->rigidBody->activate(true);
}

void PhysicsWorld::ApplyImpulse(RigidBody& body, const glm::vec3& impulse) {
    BodyEntry* b = m_impl->Built(body);
    if (!b || b->kinematic || !AllFinite(impulse)) return;
    b->rigidBody->applyCentralImpulse(ToBt(impulse));
    b->rigidBody->activate(true);
}

}  // namespace engine
