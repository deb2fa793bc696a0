#pragma once
// Private to the physics service: the world behind PhysicsWorld, one struct shared by the
// files that implement it, each one concern:
//   PhysicsWorld.cpp     the public surface: settings, components coming and going, velocities
//   PhysicsBodies.cpp    bodies and shapes: which colliders make which body, building shapes
//                        (meshes shared), joints, flushing structure changes, removal
//   PhysicsSync.cpp      Bullet brought to the transforms before queries and steps, the step,
//                        and the simulated bodies written back
//   PhysicsQueries.cpp   ray casts and capsule overlaps
//   PhysicsTriggers.cpp  trigger overlaps found after each step, and their reports
//   PhysicsBroadphase.*  the broadphase (pairs searched from simulated bodies only, the bodies
//                        resting in its still part listed for the triggers that have no body)
//                        and the bounds upkeep of a step
// Only the physics .cpp files include this header.
#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/object/World.h"
#include "platform/physics/PhysicsBroadphase.h"
#include "platform/physics/PhysicsInternal.h"

namespace engine {
namespace physics {

inline constexpr float MIN_EXTENT = 1e-4f;
inline constexpr float DEFAULT_MARGIN = 0.04f;
// Rays longer than this are cut short: Bullet's broadphase loses precision on huge segments.
inline constexpr float MAX_RAY_LENGTH = 1.0e5f;

inline int LayerIndex(int layer) {
    return layer >= 0 && layer < 32 ? layer : 0;
}
inline int LayerOf(const GameObject& object) {
    return LayerIndex(object.Layer());
}
inline bool InMask(int layer, int mask) {
    return (static_cast<uint32_t>(mask) >> static_cast<uint32_t>(layer)) & 1u;
}

inline float Finite(float v, float fallback) {
    return std::isfinite(v) ? v : fallback;
}
inline glm::vec3 Finite(const glm::vec3& v, const glm::vec3& fallback) {
    return {Finite(v.x, fallback.x), Finite(v.y, fallback.y), Finite(v.z, fallback.z)};
}
inline bool AllFinite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

inline btTransform Pose(const glm::vec3& position, const glm::quat& rotation) {
    return btTransform(ToBt(glm::normalize(rotation)), ToBt(position));
}

// Where a collider's shape sits in the world: its object's pose with the centre offset, which
// scales with the object.
inline btTransform ColliderPose(const Collider& collider) {
    const Transform& t = collider.GetTransform();
    return Pose(t.TransformPoint(Finite(collider.Center(), glm::vec3(0.0f))), t.Rotation());
}

inline btTransform ObjectPose(const Transform& t) {
    return Pose(t.Position(), t.Rotation());
}

inline int Depth(const Transform& t) {
    int depth = 0;
    for (const Transform* p = t.Parent(); p; p = p->Parent()) ++depth;
    return depth;
}

// Removes entries[index] in O(1), keeping every entry's index right; returns the removed one.
template <class T>
std::unique_ptr<T> SwapRemove(std::vector<std::unique_ptr<T>>& entries, size_t index) {
    std::unique_ptr<T> removed = std::move(entries[index]);
    if (index + 1 != entries.size()) {
        entries[index] = std::move(entries.back());
        entries[index]->index = index;
    }
    entries.pop_back();
    return removed;
}

inline float LinearDamping(float drag) {
    return std::clamp(1.0f - std::exp(-std::max(0.0f, Finite(drag, 0.0f))), 0.0f, 1.0f);
}

inline Owner* OwnerOf(const btCollisionObject* object) {
    return object ? static_cast<Owner*>(object->getUserPointer()) : nullptr;
}
inline bool IsDynamicBody(const Owner* o) {
    return o->isBody && !static_cast<const BodyEntry*>(o)->kinematic;
}
inline bool IsTrigger(const Owner* o) {
    return !o->isBody && static_cast<const ColliderEntry*>(o)->trigger;
}
inline bool BodyRelated(const Owner* o) {
    return o->isBody || static_cast<const ColliderEntry*>(o)->owner != nullptr;
}
inline const BodyEntry* BodyOfOwner(const Owner* o) {
    return o->isBody ? static_cast<const BodyEntry*>(o) : static_cast<const ColliderEntry*>(o)->owner;
}
inline int SimLayer(const Owner* o) {
    return o->isBody ? static_cast<const BodyEntry*>(o)->simLayer : static_cast<const ColliderEntry*>(o)->simLayer;
}

inline ColliderEntry* ColliderAt(const btCollisionObject* object, int index) {
    Owner* o = OwnerOf(object);
    if (!o) return nullptr;
    if (!o->isBody) return static_cast<ColliderEntry*>(o);
    auto* b = static_cast<BodyEntry*>(o);
    if (index < 0 || index >= static_cast<int>(b->solids.size())) return nullptr;
    return b->solids[static_cast<size_t>(index)];
}

// A collider that queries and triggers may see: alive and not on its way out.
inline Collider* Usable(const ColliderEntry& e) {
    Collider* c = e.collider.Get();
    if (!c || c->IsDestroyed() || c->GetGameObject().IsDestroyed()) return nullptr;
    return c;
}

}  // namespace physics

using namespace physics;

struct PhysicsWorld::Impl {
    using ColliderEntry = physics::ColliderEntry;
    using BodyEntry = physics::BodyEntry;
    using JointEntry = physics::JointEntry;
    using Owner = physics::Owner;
    using TriangleMesh = physics::TriangleMesh;

    struct SimulationFilter : btOverlapFilterCallback {
        Impl* impl = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override {
            return impl->SimulationPair(proxy0, proxy1);
        }
    };

    explicit Impl(World& w);
    ~Impl();

    World& world;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    physics::Broadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    SimulationFilter filter;
    physics::DynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &config};
    uint32_t matrix[32];
    glm::vec3 gravity{0.0f, -9.81f, 0.0f};
    uint64_t nextId = 1;
    PhysicsCounters counters;

    std::vector<std::unique_ptr<ColliderEntry>> colliders;
    std::vector<std::unique_ptr<BodyEntry>> bodies;
    std::vector<std::unique_ptr<JointEntry>> joints;
    // Removed colliders whose shapes a compound may still hold until the next flush rebuilds it.
    std::vector<std::unique_ptr<ColliderEntry>> retired;
    // Mesh colliders also follow their builder's revision, which no transform change reports.
    std::vector<ColliderEntry*> meshes;
    TransformChangeLog changeLog;
    bool structureDirty = true;
    bool jointsDirty = false;
    bool matrixDirty = false;
    // Trigger overlaps seen at the last step, keyed by the two collider entries' ids, sorted.
    using PairKey = std::pair<uint64_t, uint64_t>;
    std::vector<PairKey> overlaps;
    // The entries of each object, linked through Owner::nextOnObject from the object's own
    // slot: a sync of the logged subtrees finds them without looking at any component. An
    // object already gone took its slot with it; its entries have nothing left to unlink.
    static Owner* EntriesOf(const GameObject& object) { return static_cast<Owner*>(object.PhysicsEntries()); }
    static void Link(GameObject& object, Owner& o) {
        o.object = Ref<GameObject>(object);
        o.nextOnObject = EntriesOf(object);
        object.SetPhysicsEntries(&o);
    }
    static void Unlink(Owner& o) {
        GameObject* object = o.object.Get();
        o.object.Reset();
        if (!object) {
            o.nextOnObject = nullptr;
            return;
        }
        Owner* first = EntriesOf(*object);
        for (Owner** p = &first; *p; p = &(*p)->nextOnObject)
            if (*p == &o) {
                *p = o.nextOnObject;
                break;
            }
        object->SetPhysicsEntries(first);
        o.nextOnObject = nullptr;
    }

    // Scratch buffers kept from frame to frame: a steady frame allocates nothing.
    std::vector<Ref<GameObject>> changedScratch;
    std::vector<const Transform*> loggedScratch;
    std::vector<const Transform*> stackScratch;

    bool LayersCollide(int a, int b) const { return (matrix[LayerIndex(a)] >> LayerIndex(b)) & 1u; }

    // Pairs the simulation resolves: at least one dynamic body, no triggers (their overlaps
    // are found after the step), layers that collide.
    bool SimulationPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
        const Owner* a = OwnerOf(static_cast<btCollisionObject*>(p0->m_clientObject));
        const Owner* b = OwnerOf(static_cast<btCollisionObject*>(p1->m_clientObject));
        if (!a || !b) return false;
        if (!IsDynamicBody(a) && !IsDynamicBody(b)) return false;
        if (IsTrigger(a) || IsTrigger(b)) return false;
        return LayersCollide(SimLayer(a), SimLayer(b));
    }

    // ---- structure ---------------------------------------------------------------------

    BodyEntry* ResolveOwner(const ColliderEntry& e) const;
    void RemoveObject(ColliderEntry& e);
    void Detach(ColliderEntry& e);
    void Attach(ColliderEntry& e, BodyEntry* owner);
    bool BuildMesh(ColliderEntry& e, const Collider& c);

    // The cached mesh with exactly these triangles, or a new one built and cached.
    std::shared_ptr<TriangleMesh> SharedTriangles(const std::vector<btScalar>& vertices,
                                                  const std::vector<int>& indices);
    // Meshes no collider uses any more are kept for the next level, up to this many in all
    // and up to meshCacheBudget bytes; past either, the unused ones asked for longest ago go
    // first. A count alone let a long session fill the heap with big meshes.
    static constexpr size_t MAX_CACHED_MESHES = 256;
    size_t meshCacheBudget = PhysicsWorld::DEFAULT_MESH_CACHE_BYTES;
    size_t meshCacheBytes = 0;
    uint64_t meshLookups = 0;
    std::unordered_multimap<uint64_t, std::shared_ptr<TriangleMesh>> meshCache;
    void TrimMeshCache();
    std::vector<int> meshIndices;
    std::vector<btScalar> meshVertices;

    // Builds the shape at `scale`; null when there is nothing to collide with (an empty mesh).
    void BuildShape(ColliderEntry& e, const glm::vec3& rawScale);
    void RebuildStandalone(ColliderEntry& e);
    void AddObject(ColliderEntry& e, const Collider& c);
    btTransform LocalToBody(const Collider& c, const Transform& bodyTransform) const;
    void RemoveBodyFromWorld(BodyEntry& b);
    void ApplyGravity(BodyEntry& b, const RigidBody& rb);
    void AddBodyToWorld(BodyEntry& b);
    void RebuildBody(BodyEntry& b);
    static float MassOf(const RigidBody& rb);
    static btVector3 Inertia(const BodyEntry& b, btCompoundShape& compound, float mass);
    // Mass, kinematic switch, damping and pose from the component, on a built body; from rest
    // when `fromRest` (a body just built or switched).
    void ApplySettings(BodyEntry& b, const RigidBody& rb, bool fromRest);
    // A change of settings alone, applied to the body where it is in the world: no rebuild,
    // no leaving and joining the world.
    void ApplySettingsInPlace(BodyEntry& b);

    // ---- joints ------------------------------------------------------------------------

    void DropConstraint(JointEntry& j);
    void RealizeJoint(JointEntry& j);

    // ---- flush and placement -----------------------------------------------------------

    void Flush(int depth = 0);
    void SyncCollider(ColliderEntry& e, Collider& c);
    void SyncBody(BodyEntry& b, RigidBody& rb);

    // Syncs the entries on the logged objects and below them, in the order a full pass would
    // visit them (Bullet's results depend on the order objects are updated in). False when
    // only a full pass can do: a logged object is gone. Mesh colliders need no look here: a
    // new mesh (or a lost builder) marks every placement changed, which asks for a full pass.
    bool SyncLogged(const std::vector<Ref<GameObject>>& changed);
    void SyncAll();

    // A flush keeps what it rebuilds current, so only the logged objects can be stale; a full
    // pass (after an untracked change, or on `forceFull`) also purges entries whose components
    // vanished without their hooks.
    void Sync(bool forceFull = false);
    // The entries of one sync by their index, so that each is met once and in the order of a
    // full pass without sorting pointers whose targets lie all over the heap.
    std::vector<uint64_t> colliderMarks;
    std::vector<uint64_t> bodyMarks;
    // Drops the entries whose components are gone without having left (once a step, so the
    // simulation never carries one).
    void PurgeVanished();
    uint64_t syncedEpoch = 0;

    // ---- removal -----------------------------------------------------------------------

    void RemoveColliderEntry(ColliderEntry& e);
    void RemoveBodyEntry(BodyEntry& b);

    // ---- stepping ----------------------------------------------------------------------

    std::vector<std::pair<int, BodyEntry*>> movingScratch;
    // The simulated bodies' proxies during a step: where the broadphase looks for new pairs.
    std::vector<btBroadphaseProxy*> simulatedScratch;
    void WriteBack();

    struct PendingReport {
        Ref<Collider> trigger;
        Ref<Collider> other;
    };
    struct TriggerCallback;  // PhysicsTriggers.cpp
    struct TriggerSweep;
    struct Found {
        PairKey key;
        size_t order;  // of the report, so that the first report of a pair is the one kept
        PendingReport report;
    };

    // Who hears of an overlap: the collider's object, and its body's object when the body
    // sits higher up (the body hears about what its parts touch).
    struct Listeners {
        Ref<GameObject> objects[2];
        int count = 0;
    };
    static Listeners ListenersOf(const Collider* c);
    void Deliver(const Listeners& targets, const Ref<Collider>& argument);
    void DetectTriggers();
    // Every collider entry attached as a trigger since it was last sorted out, so that a step
    // looks at the few triggers rather than at every collider. Put in the colliders' order
    // again whenever that may have changed.
    std::vector<ColliderEntry*> triggers;
    bool triggersUnsorted = false;
    void ListTrigger(ColliderEntry& e);
    void SortTriggers();
    std::vector<Found> foundScratch;
    std::vector<PairKey> nowScratch;
    std::vector<PendingReport> enteredScratch;
    std::vector<Ref<Component>> deliverScratch;
    std::vector<std::pair<Listeners, Listeners>> listenerScratch;

    void Step(float dt);
    BodyEntry* Built(const RigidBody& body);
};

}  // namespace engine
