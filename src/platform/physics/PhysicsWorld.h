#pragma once
// PhysicsWorld: the rigid-body simulation and the queries game code asks of it, on Bullet.
//
// One per engine; reached through Engine::GetPhysics(). Layers are the object layers 0..31, with
// a collision matrix that says which pairs of layers touch (all do by default). Every query
// and every step first brings static and kinematic colliders to their transforms' current
// world placement, so objects moved earlier in the same frame are seen where they now are.
// Steps are fixed (the frame's scaled delta, one substep), and a new world starts from the
// same solver state, so the same inputs simulate the same way.
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

namespace engine {

class Collider;
class RigidBody;
class RagdollJoint;
class Transform;
class World;

struct RaycastHit {
    Collider* collider = nullptr;
    Transform* transform = nullptr;  // the collider's object's transform
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
};

// Queries asked of the world since it was made (benchmarks read them).
struct PhysicsCounters {
    uint64_t raycasts = 0;
    uint64_t overlaps = 0;
};

constexpr int ALL_LAYERS = -1;
constexpr int LayerBit(int layer) {
    return 1 << layer;
}

class PhysicsWorld {
public:
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    glm::vec3 Gravity() const;
    void SetGravity(const glm::vec3& gravity);
    void SetLayerCollision(int layerA, int layerB, bool collide);
    bool LayersCollide(int layerA, int layerB) const;

    // Advances the simulation by `dt` seconds (nothing for dt <= 0, so forces added while
    // paused wait for the next step), then reports new trigger overlaps through OnTriggerEnter.
    // The overlaps are those at the placements after the step, including objects moved by
    // their transforms since the last one. Static mesh colliders (the road) enter no trigger.
    void Step(float dt);

    // The nearest collider hit along the ray within `maxDistance`, among layers in `layerMask`.
    // Triggers are not hit unless `hitTriggers`.
    bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, RaycastHit& hit,
                 int layerMask = ALL_LAYERS, bool hitTriggers = false);
    // Every collider touching the capsule from `point0` to `point1` with `radius`, triggers
    // included, nearest first: ordered by the distance from `point0` to where each touches.
    std::vector<Collider*> OverlapCapsule(const glm::vec3& point0, const glm::vec3& point1, float radius,
                                          int layerMask = ALL_LAYERS);

    const PhysicsCounters& Counters() const;
    // Pairs of objects whose bounds overlap in the broadphase.
    size_t BroadphasePairs() const;
    // Joints the solver takes into account: those with at least one simulated body.
    size_t JointsInWorld() const;
    // The heap held by the cache of mesh colliders' triangles and trees, those in use included.
    // Meshes no collider uses are let go of once the cache holds more than the budget.
    static constexpr size_t DEFAULT_MESH_CACHE_BYTES = size_t{1} << 20;
    size_t CachedMeshBytes() const;
    void SetMeshCacheBudget(size_t bytes);

    // Called by the components; game code does not need these.
    void Add(Collider& collider);
    void Remove(Collider& collider);
    void Refresh(Collider& collider);
    void Add(RigidBody& body);
    void Remove(RigidBody& body);
    void Refresh(RigidBody& body);
    void Add(RagdollJoint& joint);
    void Remove(RagdollJoint& joint);
    // The simulated state of a registered body (zero for one that is not in the world); a
    // kinematic body ignores impulses and velocity changes.
    glm::vec3 VelocityOf(const RigidBody& body);
    glm::vec3 AngularVelocityOf(const RigidBody& body);
    void SetVelocityOf(RigidBody& body, const glm::vec3& velocity);
    void ApplyImpulse(RigidBody& body, const glm::vec3& impulse);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace engine
