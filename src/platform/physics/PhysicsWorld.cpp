#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>

#include <glm/gtx/quaternion.hpp>
#include <spdlog/spdlog.h>

#include "platform/object/GameObject.h"
#include "platform/object/World.h"
#include "platform/physics/PhysicsInternal.h"

namespace engine {

using namespace physics;

// ---- ChainSnapshot -------------------------------------------------------------------------

ChainSnapshot::Change ChainSnapshot::Compare(const Transform* from, const Transform* stop) const {
    if (!m_valid) return Change::Reparented;
    size_t i = 0;
    bool moved = false;
    for (const Transform* t = from; t && t != stop; t = t->Parent(), ++i) {
        if (i >= m_count) return Change::Reparented;
        const Link& link = At(i);
        if (link.transform != t || link.parent != t->Parent()) return Change::Reparented;
        if (!moved && (link.position != t->LocalPosition() || link.rotation != t->LocalRotation() ||
                       link.scale != t->LocalScale()))
            moved = true;
    }
    if (i != m_count) return Change::Reparented;
    return moved ? Change::Moved : Change::None;
}

void ChainSnapshot::Capture(const Transform* from, const Transform* stop) {
    m_overflow.clear();
    m_count = 0;
    for (const Transform* t = from; t && t != stop; t = t->Parent(), ++m_count) {
        Link link{t, t->Parent(), t->LocalPosition(), t->LocalRotation(), t->LocalScale()};
        if (m_count < INLINE)
            m_inline[m_count] = link;
        else
            m_overflow.push_back(link);
    }
    m_valid = true;
}

namespace {

constexpr float MIN_EXTENT = 1e-4f;
constexpr float DEFAULT_MARGIN = 0.04f;
// Rays longer than this are cut short: Bullet's broadphase loses precision on huge segments.
constexpr float MAX_RAY_LENGTH = 1.0e5f;

int LayerIndex(int layer) { return layer >= 0 && layer < 32 ? layer : 0; }
int LayerOf(const GameObject& object) { return LayerIndex(object.Layer()); }
bool InMask(int layer, int mask) { return (static_cast<uint32_t>(mask) >> static_cast<uint32_t>(layer)) & 1u; }

float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }
glm::vec3 Finite(const glm::vec3& v, const glm::vec3& fallback) {
    return {Finite(v.x, fallback.x), Finite(v.y, fallback.y), Finite(v.z, fallback.z)};
}
bool AllFinite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

btTransform Pose(const glm::vec3& position, const glm::quat& rotation) {
    return btTransform(ToBt(glm::normalize(rotation)), ToBt(position));
}

// Where a collider's shape sits in the world: its object's pose with the centre offset, which
// scales with the object.
btTransform ColliderPose(const Collider& collider) {
    const Transform& t = collider.GetTransform();
    return Pose(t.TransformPoint(Finite(collider.Center(), glm::vec3(0.0f))), t.Rotation());
}

btTransform ObjectPose(const Transform& t) { return Pose(t.Position(), t.Rotation()); }

int Depth(const Transform& t) {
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

float LinearDamping(float drag) { return std::clamp(1.0f - std::exp(-std::max(0.0f, Finite(drag, 0.0f))), 0.0f, 1.0f); }

Owner* OwnerOf(const btCollisionObject* object) {
    return object ? static_cast<Owner*>(object->getUserPointer()) : nullptr;
}
bool IsDynamicBody(const Owner* o) { return o->isBody && !static_cast<const BodyEntry*>(o)->kinematic; }
bool IsTrigger(const Owner* o) { return !o->isBody && static_cast<const ColliderEntry*>(o)->trigger; }
bool BodyRelated(const Owner* o) {
    return o->isBody || static_cast<const ColliderEntry*>(o)->owner != nullptr;
}
const BodyEntry* BodyOfOwner(const Owner* o) {
    return o->isBody ? static_cast<const BodyEntry*>(o) : static_cast<const ColliderEntry*>(o)->owner;
}
int SimLayer(const Owner* o) {
    return o->isBody ? static_cast<const BodyEntry*>(o)->simLayer : static_cast<const ColliderEntry*>(o)->simLayer;
}

ColliderEntry* ColliderAt(const btCollisionObject* object, int index) {
    Owner* o = OwnerOf(object);
    if (!o) return nullptr;
    if (!o->isBody) return static_cast<ColliderEntry*>(o);
    auto* b = static_cast<BodyEntry*>(o);
    if (index < 0 || index >= static_cast<int>(b->solids.size())) return nullptr;
    return b->solids[static_cast<size_t>(index)];
}

// A collider that queries and triggers may see: alive and not on its way out.
Collider* Usable(const ColliderEntry& e) {
    Collider* c = e.collider.Get();
    if (!c || c->IsDestroyed() || c->GetGameObject().IsDestroyed()) return nullptr;
    return c;
}


}  // namespace

// ---- the world -----------------------------------------------------------------------------

struct PhysicsWorld::Impl {
    struct SimulationFilter : btOverlapFilterCallback {
        Impl* impl = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override {
            return impl->SimulationPair(proxy0, proxy1);
        }
    };

    explicit Impl(World& w) : world(w) {
        for (uint32_t& row : matrix) row = 0xffffffffu;
        filter.impl = this;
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
    }

    ~Impl() {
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

    World& world;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    SimulationFilter filter;
    btDiscreteDynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &config};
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
    // The entries of each object, linked through Owner::nextOnObject: a sync of the logged
    // subtrees finds them without looking at any component.
    std::unordered_map<const GameObject*, Owner*> entriesOf;
    void Link(const GameObject* object, Owner& o) {
        Owner*& head = entriesOf[object];
        o.nextOnObject = head;
        head = &o;
    }
    void Unlink(const GameObject* object, Owner& o) {
        auto it = entriesOf.find(object);
        if (it == entriesOf.end()) return;
        for (Owner** p = &it->second; *p; p = &(*p)->nextOnObject)
            if (*p == &o) {
                *p = o.nextOnObject;
                break;
            }
        o.nextOnObject = nullptr;
        if (!it->second) entriesOf.erase(it);
    }

    // Scratch buffers kept from frame to frame: a steady frame allocates nothing.
    std::vector<Ref<GameObject>> changedScratch;
    std::vector<const Transform*> loggedScratch;
    std::vector<const Transform*> stackScratch;
    std::vector<ColliderEntry*> syncColliders;
    std::vector<BodyEntry*> syncBodies;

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

    BodyEntry* ResolveOwner(const ColliderEntry& e) const {
        Collider* c = e.collider.Get();
        if (!c || e.isMesh) return nullptr;
        for (const Transform* t = &c->GetTransform(); t; t = t->Parent())
            for (const auto& component : t->GetGameObject().Components())
                if (auto* rb = dynamic_cast<RigidBody*>(component.get()); rb && rb->Handle() && !rb->IsDestroyed())
                    return static_cast<BodyEntry*>(rb->Handle());
        return nullptr;
    }

    void RemoveObject(ColliderEntry& e) {
        if (e.inWorld) dynamics.removeCollisionObject(e.object.get());
        e.inWorld = false;
    }

    void Detach(ColliderEntry& e) {
        if (e.role == ColliderEntry::Role::Solid && e.owner) {
            std::erase(e.owner->solids, &e);
            e.owner->dirty = true;
        }
        if (e.role == ColliderEntry::Role::Standalone) RemoveObject(e);
        e.role = ColliderEntry::Role::None;
        e.childIndex = -1;
        structureDirty = true;
    }

    void Attach(ColliderEntry& e, BodyEntry* owner) {
        Collider* c = e.collider.Get();
        e.owner = owner;
        e.trigger = c && c->IsTrigger();
        if (owner && !e.trigger) {
            e.role = ColliderEntry::Role::Solid;
            owner->solids.push_back(&e);
            owner->dirty = true;
        } else {
            e.role = ColliderEntry::Role::Standalone;
            e.shapeDirty = true;
        }
        e.snapshot.Invalidate();
        structureDirty = true;
    }

    bool BuildMesh(ColliderEntry& e, const Collider& c) {
        if (!e.mesh) e.mesh = std::make_unique<MeshShapeData>();
        MeshShapeData& m = *e.mesh;
        VolumeMeshBuilder* builder = m.builder.Get();
        if (!builder) {
            builder = c.GetGameObject().GetComponent<VolumeMeshBuilder>();
            m.builder = builder;
        }
        int revision = builder ? builder->Revision() : -1;
        if (m.triangles && m.revision == revision) return true;
        m.triangles.reset();
        m.revision = revision;
        if (!builder) return false;
        const MeshData& data = builder->Mesh();
        if (data.positions.size() > static_cast<size_t>(INT_MAX / 3)) return false;
        std::vector<int>& indices = meshIndices;
        std::vector<btScalar>& vertices = meshVertices;
        indices.clear();
        vertices.clear();
        for (const auto& slot : data.indices)
            for (size_t i = 0; i + 2 < slot.size(); i += 3) {
                uint32_t a = slot[i], b = slot[i + 1], d = slot[i + 2];
                // A bad index would read past the vertices; such a triangle is left out.
                if (a >= data.positions.size() || b >= data.positions.size() || d >= data.positions.size()) continue;
                indices.push_back(static_cast<int>(a));
                indices.push_back(static_cast<int>(b));
                indices.push_back(static_cast<int>(d));
            }
        if (indices.empty()) return false;
        vertices.reserve(data.positions.size() * 3);
        for (const glm::vec3& p : data.positions) {
            glm::vec3 q = Finite(p, glm::vec3(0.0f));
            vertices.insert(vertices.end(), {q.x, q.y, q.z});
        }
        m.triangles = SharedTriangles(vertices, indices);
        return true;
    }

    // The cached mesh with exactly these triangles, or a new one built and cached.
    std::shared_ptr<TriangleMesh> SharedTriangles(std::vector<btScalar>& vertices, std::vector<int>& indices) {
        uint64_t key = 1469598103934665603ull;  // FNV-1a over the bytes of both arrays
        auto mix = [&key](const void* bytes, size_t size) {
            for (size_t i = 0; i < size; ++i) key = (key ^ static_cast<const unsigned char*>(bytes)[i]) * 1099511628211ull;
        };
        mix(vertices.data(), vertices.size() * sizeof(btScalar));
        mix(indices.data(), indices.size() * sizeof(int));
        auto [first, last] = meshCache.equal_range(key);
        for (auto it = first; it != last; ++it)
            if (it->second->vertices == vertices && it->second->indices == indices) return it->second;
        auto mesh = std::make_shared<TriangleMesh>();
        mesh->vertices = vertices;
        mesh->indices = indices;
        mesh->array = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(mesh->indices.size() / 3), mesh->indices.data(), static_cast<int>(3 * sizeof(int)),
            static_cast<int>(mesh->vertices.size() / 3), mesh->vertices.data(), static_cast<int>(3 * sizeof(btScalar)));
        mesh->shape = std::make_unique<btBvhTriangleMeshShape>(mesh->array.get(), true);
        if (meshCache.size() >= MAX_CACHED_MESHES)
            std::erase_if(meshCache, [](const auto& entry) { return entry.second.use_count() == 1; });
        meshCache.emplace(key, mesh);
        return mesh;
    }
    // Meshes no collider uses any more are kept for the next level, up to this many in all.
    static constexpr size_t MAX_CACHED_MESHES = 256;
    std::unordered_multimap<uint64_t, std::shared_ptr<TriangleMesh>> meshCache;
    std::vector<int> meshIndices;
    std::vector<btScalar> meshVertices;

    // Builds the shape at `scale`; null when there is nothing to collide with (an empty mesh).
    void BuildShape(ColliderEntry& e, const glm::vec3& rawScale) {
        e.shape.reset();
        e.builtScale = rawScale;
        e.shapeDirty = false;
        Collider* c = e.collider.Get();
        if (!c) return;
        glm::vec3 s = glm::abs(Finite(rawScale, glm::vec3(1.0f)));
        if (auto* box = dynamic_cast<BoxCollider*>(c)) {
            glm::vec3 half = glm::max(glm::abs(Finite(box->Size(), glm::vec3(1.0f))) * s * 0.5f, glm::vec3(MIN_EXTENT));
            auto shape = std::make_unique<btBoxShape>(ToBt(half));
            // The margin lies inside the box; it must not exceed the box itself.
            shape->setMargin(std::min(DEFAULT_MARGIN, 0.5f * std::min({half.x, half.y, half.z})));
            e.shape = std::move(shape);
        } else if (auto* sphere = dynamic_cast<SphereCollider*>(c)) {
            float r = std::abs(Finite(sphere->Radius(), 0.5f)) * std::max({s.x, s.y, s.z});
            e.shape = std::make_unique<btSphereShape>(std::max(r, MIN_EXTENT));
        } else if (auto* capsule = dynamic_cast<CapsuleCollider*>(c)) {
            float r = std::max(std::abs(Finite(capsule->Radius(), 0.5f)) * std::max(s.x, s.z), MIN_EXTENT);
            float h = std::abs(Finite(capsule->Height(), 2.0f)) * s.y;
            e.shape = std::make_unique<btCapsuleShape>(r, std::max(0.0f, h - 2.0f * r));
        } else if (dynamic_cast<MeshCollider*>(c)) {
            if (!BuildMesh(e, *c)) return;
            glm::vec3 signedScale = Finite(rawScale, glm::vec3(1.0f));
            for (int i = 0; i < 3; ++i)
                if (std::abs(signedScale[i]) < MIN_EXTENT) signedScale[i] = signedScale[i] < 0 ? -MIN_EXTENT : MIN_EXTENT;
            e.shape = std::make_unique<btScaledBvhTriangleMeshShape>(e.mesh->triangles->shape.get(), ToBt(signedScale));
        }
    }

    void RebuildStandalone(ColliderEntry& e) {
        RemoveObject(e);
        Collider* c = e.collider.Get();
        if (!c) return;
        const Transform& t = c->GetTransform();
        BuildShape(e, t.LossyScale());
        e.snapshot.Capture(&t, nullptr);
        if (!e.shape) return;
        if (!e.object) {
            e.object = std::make_unique<btCollisionObject>();
            e.object->setUserPointer(static_cast<Owner*>(&e));
        }
        e.object->setCollisionShape(e.shape.get());
        e.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                    (e.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
        e.object->setWorldTransform(ColliderPose(*c));
        AddObject(e, *c);
    }

    void AddObject(ColliderEntry& e, const Collider& c) {
        e.simLayer = LayerOf(c.GetGameObject());
        dynamics.addCollisionObject(e.object.get());
        // Static objects never wake; they are kept out of the per-step bounds refresh.
        e.object->forceActivationState(ISLAND_SLEEPING);
        e.inWorld = true;
    }

    btTransform LocalToBody(const Collider& c, const Transform& bodyTransform) const {
        return ObjectPose(bodyTransform).inverse() * ColliderPose(c);
    }

    void RemoveBodyFromWorld(BodyEntry& b) {
        for (JointEntry* j : b.joints)
            if (j->inWorld) {
                dynamics.removeConstraint(j->constraint.get());
                j->inWorld = false;
            }
        if (b.inWorld) dynamics.removeRigidBody(b.rigidBody.get());
        b.inWorld = false;
    }

    void ApplyGravity(BodyEntry& b, const RigidBody& rb) {
        if (b.kinematic) return;
        b.rigidBody->setGravity(rb.UsesGravity() ? ToBt(gravity) : btVector3(0, 0, 0));
    }

    void AddBodyToWorld(BodyEntry& b) {
        RigidBody* rb = b.body.Get();
        if (!rb || !b.rigidBody) return;
        b.simLayer = LayerOf(rb->GetGameObject());
        dynamics.addRigidBody(b.rigidBody.get());
        ApplyGravity(b, *rb);
        b.inWorld = true;
        for (JointEntry* j : b.joints) RealizeJoint(*j);
    }

    void RebuildBody(BodyEntry& b) {
        RigidBody* rb = b.body.Get();
        if (!rb) return;
        RemoveBodyFromWorld(b);
        const Transform& bodyTransform = rb->GetTransform();
        b.scale = bodyTransform.LossyScale();
        auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.solids.size()));
        for (size_t i = 0; i < b.solids.size(); ++i) {
            ColliderEntry& e = *b.solids[i];
            Collider* c = e.collider.Get();
            if (!c) continue;  // purged at the next placement pass
            const Transform& t = c->GetTransform();
            glm::vec3 scale = t.LossyScale();
            if (e.shapeDirty || !e.shape || scale != e.builtScale) BuildShape(e, scale);
            e.childIndex = compound->getNumChildShapes();
            e.snapshot.Capture(&t, &bodyTransform);
            if (e.shape) compound->addChildShape(LocalToBody(*c, bodyTransform), e.shape.get());
        }
        // Solids without a shape must not shift the indices of the others.
        b.solids.erase(std::remove_if(b.solids.begin(), b.solids.end(),
                                      [&](ColliderEntry* e) {
                                          if (e->shape && e->collider) return false;
                                          e->role = ColliderEntry::Role::None;
                                          e->ownerDirty = true;
                                          return true;
                                      }),
                       b.solids.end());
        for (size_t i = 0; i < b.solids.size(); ++i) b.solids[i]->childIndex = static_cast<int>(i);
        b.solidLayers = 0;
        for (ColliderEntry* e : b.solids) {
            e->simLayer = LayerOf(e->collider->GetGameObject());
            b.solidLayers |= 1u << e->simLayer;
        }
        btCollisionShape* shape = b.solids.empty() ? static_cast<btCollisionShape*>(&b.empty) : compound.get();

        bool wasKinematic = b.kinematic;
        bool firstBuild = !b.rigidBody;
        b.kinematic = rb->IsKinematic();
        float mass = Finite(rb->Mass(), 1.0f);
        mass = std::max(mass, 1e-4f);
        btVector3 inertia(0, 0, 0);
        if (!b.kinematic) {
            if (b.solids.empty())
                inertia = btVector3(1, 1, 1) * (0.1f * mass);  // a solid ball of radius 0.5
            else
                compound->calculateLocalInertia(mass, inertia);
            inertia.setMax(btVector3(1e-6f, 1e-6f, 1e-6f));
        }
        if (firstBuild) {
            btRigidBody::btRigidBodyConstructionInfo info(b.kinematic ? 0.0f : mass, nullptr, shape, inertia);
            b.rigidBody = std::make_unique<btRigidBody>(info);
            b.rigidBody->setUserPointer(static_cast<Owner*>(&b));
        } else {
            b.rigidBody->setCollisionShape(shape);
        }
        b.compound = std::move(compound);  // the old one is out of the world now
        btRigidBody& body = *b.rigidBody;
        if (b.kinematic) {
            body.setMassProps(0.0f, btVector3(0, 0, 0));
            body.setCollisionFlags((body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT) &
                                   ~btCollisionObject::CF_STATIC_OBJECT);
            body.forceActivationState(DISABLE_DEACTIVATION);
        } else {
            body.setMassProps(mass, inertia);
            body.setCollisionFlags(body.getCollisionFlags() &
                                   ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT));
            body.forceActivationState(ACTIVE_TAG);
            body.setDeactivationTime(0);
        }
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.updateInertiaTensor();
        body.setDamping(LinearDamping(rb->Drag()), LinearDamping(rb->AngularDrag()));
        btTransform pose = ObjectPose(bodyTransform);
        body.setWorldTransform(pose);
        body.setInterpolationWorldTransform(pose);
        if (firstBuild || wasKinematic != b.kinematic) {
            // A released body starts from rest: the speed its transform was moved at is not
            // a velocity the game gave it.
            body.setLinearVelocity(btVector3(0, 0, 0));
            body.setAngularVelocity(btVector3(0, 0, 0));
            body.setInterpolationLinearVelocity(btVector3(0, 0, 0));
            body.setInterpolationAngularVelocity(btVector3(0, 0, 0));
        }
        body.clearForces();
        b.snapshot.Capture(&bodyTransform, nullptr);
        b.dirty = false;
        AddBodyToWorld(b);
    }

    // ---- joints ------------------------------------------------------------------------

    void DropConstraint(JointEntry& j) {
        if (j.inWorld) dynamics.removeConstraint(j.constraint.get());
        j.inWorld = false;
        j.constraint.reset();
        if (j.a) std::erase(j.a->joints, &j);
        if (j.b && j.b != j.a) std::erase(j.b->joints, &j);
        j.a = j.b = nullptr;
    }

    void RealizeJoint(JointEntry& j) {
        RagdollJoint* rj = j.joint.Get();
        if (!rj) return;
        RigidBody* own = rj->GetComponent<RigidBody>();
        RigidBody* other = rj->connectedBody.Get();
        auto* a = own && own->Handle() ? static_cast<BodyEntry*>(own->Handle()) : nullptr;
        auto* b = other && other->Handle() && !other->IsDestroyed() ? static_cast<BodyEntry*>(other->Handle()) : nullptr;
        if (a != j.a || b != j.b) {
            DropConstraint(j);
            if (!a || !b || a == b) return;
            j.a = a;
            j.b = b;
            a->joints.push_back(&j);
            b->joints.push_back(&j);
        }
        if (!a || !b || a == b || !a->inWorld || !b->inWorld || j.inWorld) return;
        if (!j.constraint) {
            const Transform& t = rj->GetTransform();
            glm::vec3 worldAnchor = t.TransformPoint(Finite(rj->anchor, glm::vec3(0.0f)));
            const btTransform& aPose = a->rigidBody->getWorldTransform();
            const btTransform& bPose = b->rigidBody->getWorldTransform();
            // Bullet twists about the frame's x axis; a limb runs along its object's up axis.
            btTransform frameA(btQuaternion(btVector3(0, 0, 1), SIMD_HALF_PI), aPose.inverse() * ToBt(worldAnchor));
            btTransform frameB = bPose.inverse() * aPose * frameA;
            j.constraint = std::make_unique<btConeTwistConstraint>(*a->rigidBody, *b->rigidBody, frameA, frameB);
            float swing = glm::radians(std::clamp(Finite(rj->swingLimitDegrees, 40.0f), 0.0f, 180.0f));
            float twist = glm::radians(std::clamp(Finite(rj->twistLimitDegrees, 20.0f), 0.0f, 180.0f));
            j.constraint->setLimit(swing, swing, twist);
        }
        // Neighbouring limbs overlap at the joint by design.
        dynamics.addConstraint(j.constraint.get(), true);
        j.inWorld = true;
    }

    // ---- flush and placement -----------------------------------------------------------

    void Flush(int depth = 0) {
        if (!structureDirty) return;
        for (auto& e : colliders) {
            if (!e->ownerDirty) continue;
            e->ownerDirty = false;
            if (!e->collider) continue;
            BodyEntry* owner = ResolveOwner(*e);
            Detach(*e);
            Attach(*e, owner);
        }
        for (auto& e : colliders) {
            if (!e->shapeDirty || !e->collider) continue;
            if (e->role == ColliderEntry::Role::Standalone)
                RebuildStandalone(*e);
            else if (e->role == ColliderEntry::Role::Solid && e->owner)
                e->owner->dirty = true;
        }
        for (auto& b : bodies)
            if (b->dirty) RebuildBody(*b);
        if (matrixDirty) {
            matrixDirty = false;
            // Every simulated pair involves a body; adding them again filters the pairs anew.
            for (auto& b : bodies) {
                RemoveBodyFromWorld(*b);
                AddBodyToWorld(*b);
            }
        }
        if (jointsDirty) {
            jointsDirty = false;
            for (auto& j : joints) RealizeJoint(*j);
        }
        retired.clear();
        // Rebuilding bodies may have handed colliders back for another owner.
        structureDirty = false;
        bool again = std::any_of(colliders.begin(), colliders.end(), [](const auto& e) { return e->ownerDirty; }) ||
                     std::any_of(bodies.begin(), bodies.end(), [](const auto& b) { return b->dirty && b->body; });
        if (again && depth < 4) {
            structureDirty = true;
            Flush(depth + 1);
        }
    }

    void SyncCollider(ColliderEntry& e, Collider& c) {
        const Transform& t = c.GetTransform();
        if (e.role == ColliderEntry::Role::Standalone) {
            if (e.isMesh) {
                VolumeMeshBuilder* builder = e.mesh ? e.mesh->builder.Get() : nullptr;
                int revision = builder ? builder->Revision() : -1;
                if (!e.mesh || revision != e.mesh->revision || (!builder && c.GetGameObject().GetComponent<VolumeMeshBuilder>())) {
                    if (e.mesh) e.mesh->builder.Reset();
                    RebuildStandalone(e);
                    return;
                }
            }
            if (!e.object) return;
            ChainSnapshot::Change change = e.snapshot.Compare(&t, nullptr);
            if (change == ChainSnapshot::Change::Reparented) {
                e.ownerDirty = true;
                structureDirty = true;
            }
            if (change != ChainSnapshot::Change::None) {
                if (t.LossyScale() != e.builtScale) {
                    RebuildStandalone(e);
                    return;
                }
                e.object->setWorldTransform(ColliderPose(c));
                if (e.inWorld) dynamics.updateSingleAabb(e.object.get());
                e.snapshot.Capture(&t, nullptr);
            }
            if (e.inWorld && LayerOf(c.GetGameObject()) != e.simLayer) {
                RemoveObject(e);
                AddObject(e, c);
            }
        } else if (e.role == ColliderEntry::Role::Solid && e.owner) {
            BodyEntry& b = *e.owner;
            RigidBody* rb = b.body.Get();
            if (!rb || b.dirty) return;
            if (int layer = LayerOf(c.GetGameObject()); layer != e.simLayer) {
                e.simLayer = layer;
                b.solidLayers = 0;
                for (ColliderEntry* solid : b.solids) b.solidLayers |= 1u << solid->simLayer;
            }
            const Transform& bodyTransform = rb->GetTransform();
            ChainSnapshot::Change change = e.snapshot.Compare(&t, &bodyTransform);
            if (change == ChainSnapshot::Change::Reparented) {
                e.ownerDirty = true;
                structureDirty = true;
            } else if (change == ChainSnapshot::Change::Moved) {
                if (t.LossyScale() != e.builtScale) {
                    e.shapeDirty = true;
                    b.dirty = true;
                    structureDirty = true;
                    return;
                }
                if (b.compound && e.childIndex >= 0 && e.childIndex < b.compound->getNumChildShapes()) {
                    b.compound->updateChildTransform(e.childIndex, LocalToBody(c, bodyTransform));
                    if (b.inWorld) dynamics.updateSingleAabb(b.rigidBody.get());
                }
                e.snapshot.Capture(&t, &bodyTransform);
            }
        }
    }

    void SyncBody(BodyEntry& b, RigidBody& rb) {
        if (b.dirty || !b.rigidBody) return;
        const Transform& t = rb.GetTransform();
        ChainSnapshot::Change change = b.snapshot.Compare(&t, nullptr);
        if (change != ChainSnapshot::Change::None) {
            if (t.LossyScale() != b.scale) {
                for (ColliderEntry* e : b.solids) e->shapeDirty = true;
                b.dirty = true;
                structureDirty = true;
                return;
            }
            btTransform pose = ObjectPose(t);
            b.rigidBody->setWorldTransform(pose);
            if (!b.kinematic) {
                // Moved by hand: a teleport, not a motion.
                b.rigidBody->setInterpolationWorldTransform(pose);
                b.rigidBody->activate(true);
            }
            if (b.inWorld) dynamics.updateSingleAabb(b.rigidBody.get());
            b.snapshot.Capture(&t, nullptr);
        }
        if (b.inWorld && LayerOf(rb.GetGameObject()) != b.simLayer) {
            RemoveBodyFromWorld(b);
            AddBodyToWorld(b);
        }
    }


    // Syncs the entries on the logged objects and below them, in the order a full pass would
    // visit them (Bullet's results depend on the order objects are updated in). False when
    // only a full pass can do: a logged object is gone. Mesh colliders need no look here: a
    // new mesh (or a lost builder) marks every placement changed, which asks for a full pass.
    bool SyncLogged(const std::vector<Ref<GameObject>>& changed) {
        std::vector<const Transform*>& logged = loggedScratch;
        logged.clear();
        // The log holds at most its limit; the walk at most every entry's object.
        logged.reserve(changeLog.limit);
        stackScratch.reserve(colliders.size() + bodies.size());
        for (const Ref<GameObject>& ref : changed) {
            GameObject* object = ref.Get();
            if (!object) return false;
            logged.push_back(&object->GetTransform());
        }
        std::sort(logged.begin(), logged.end());
        logged.erase(std::unique(logged.begin(), logged.end()), logged.end());
        std::vector<ColliderEntry*>& cs = syncColliders;
        std::vector<BodyEntry*>& bs = syncBodies;
        std::vector<const Transform*>& stack = stackScratch;
        cs.clear();
        bs.clear();
        for (const Transform* top : logged) {
            // A logged ancestor's walk covers this subtree already.
            bool covered = false;
            for (const Transform* p = top->Parent(); p && !covered; p = p->Parent())
                covered = std::binary_search(logged.begin(), logged.end(), p);
            if (covered) continue;
            stack.push_back(top);
            while (!stack.empty()) {
                const Transform* t = stack.back();
                stack.pop_back();
                if (auto it = entriesOf.find(&t->GetGameObject()); it != entriesOf.end())
                    for (Owner* o = it->second; o; o = o->nextOnObject) {
                        if (o->isBody)
                            bs.push_back(static_cast<BodyEntry*>(o));
                        else
                            cs.push_back(static_cast<ColliderEntry*>(o));
                    }
                for (const Transform* child : t->Children()) stack.push_back(child);
            }
        }
        auto later = [](const auto* x, const auto* y) { return x->index > y->index; };
        std::sort(cs.begin(), cs.end(), later);
        cs.erase(std::unique(cs.begin(), cs.end()), cs.end());
        std::sort(bs.begin(), bs.end(), later);
        bs.erase(std::unique(bs.begin(), bs.end()), bs.end());
        for (ColliderEntry* e : cs)
            if (Collider* c = e->collider.Get()) SyncCollider(*e, *c);
        for (BodyEntry* b : bs)
            if (RigidBody* rb = b->body.Get()) SyncBody(*b, *rb);
        return true;
    }

    void SyncAll() {
        for (size_t i = colliders.size(); i-- > 0;) {
            ColliderEntry& e = *colliders[i];
            Collider* c = e.collider.Get();
            if (!c) {
                RemoveColliderEntry(e);  // gone without its hooks running
                continue;
            }
            SyncCollider(e, *c);
        }
        for (size_t i = bodies.size(); i-- > 0;) {
            BodyEntry& b = *bodies[i];
            RigidBody* rb = b.body.Get();
            if (!rb) {
                RemoveBodyEntry(b);
                continue;
            }
            SyncBody(b, *rb);
        }
    }

    // A flush keeps what it rebuilds current, so only the logged objects can be stale; a full
    // pass also purges entries whose components vanished without their hooks, and `full`
    // asks for one (once a step, so the simulation never carries such an entry).
    void Sync(bool forceFull = false) {
        Flush();
        // Nothing placed, moved or relayered since the last sync: every mirror is current.
        if (!forceFull && !structureDirty && Transform::ChangeEpoch() == syncedEpoch) return;
        bool full = forceFull || structureDirty || changeLog.overflowed ||
                    Transform::UntrackedChangeEpoch() > syncedEpoch;
        // The two buffers trade places and both keep their capacity.
        std::vector<Ref<GameObject>>& changed = changedScratch;
        changed.swap(changeLog.objects);
        changeLog.overflowed = false;
        changeLog.limit = std::max<size_t>(256, (colliders.size() + bodies.size()) / 4);
        Transform::NextRound();
        if (full || !SyncLogged(changed)) SyncAll();
        changed.clear();
        Flush();
        syncedEpoch = Transform::ChangeEpoch();
    }
    uint64_t syncedEpoch = 0;

    // ---- removal -----------------------------------------------------------------------

    void RemoveColliderEntry(ColliderEntry& e) {
        Detach(e);
        e.owner = nullptr;
        Unlink(e.gameObject, e);
        if (e.isMesh) std::erase(meshes, &e);
        retired.push_back(SwapRemove(colliders, e.index));
        structureDirty = true;
    }

    void RemoveBodyEntry(BodyEntry& b) {
        RemoveBodyFromWorld(b);
        Unlink(b.gameObject, b);
        std::vector<JointEntry*> attached = b.joints;
        for (JointEntry* j : attached) DropConstraint(*j);
        jointsDirty = true;
        for (auto& e : colliders) {
            if (e->owner != &b) continue;
            if (e->role == ColliderEntry::Role::Solid) {
                e->role = ColliderEntry::Role::None;
                e->childIndex = -1;
            }
            e->owner = nullptr;
            e->ownerDirty = true;
        }
        b.solids.clear();
        std::unique_ptr<BodyEntry> owned = SwapRemove(bodies, b.index);
        structureDirty = true;
        // The rigid body is out of the world and nothing refers to it: it can go now. The
        // colliders keep their own shapes.
    }

    // ---- stepping ----------------------------------------------------------------------

    std::vector<std::pair<int, BodyEntry*>> movingScratch;
    void WriteBack() {
        std::vector<std::pair<int, BodyEntry*>>& moving = movingScratch;
        moving.clear();
        moving.reserve(bodies.size());  // room for all once, not a little more with each throw
        for (auto& b : bodies)
            if (b->inWorld && !b->kinematic && b->rigidBody->isActive())
                if (RigidBody* rb = b->body.Get()) moving.push_back({Depth(rb->GetTransform()), b.get()});
        // Parents first, so that a limb's world pose is set under its parent's new one.
        std::sort(moving.begin(), moving.end(), [](const auto& x, const auto& y) {
            return x.first != y.first ? x.first < y.first : x.second->id < y.second->id;
        });
        for (auto& [depth, b] : moving) {
            RigidBody* rb = b->body.Get();
            Transform& t = rb->GetTransform();
            const btTransform& pose = b->rigidBody->getWorldTransform();
            t.SetPositionAndRotation(ToGlm(pose.getOrigin()), glm::normalize(ToGlm(pose.getRotation())));
            b->snapshot.Capture(&t, nullptr);
            dynamics.updateSingleAabb(b->rigidBody.get());
        }
    }

    struct PendingReport {
        Ref<Collider> trigger;
        Ref<Collider> other;
    };
    struct Found {
        PairKey key;
        size_t order;  // of the report, so that the first report of a pair is the one kept
        PendingReport report;
    };

    struct TriggerCallback : btCollisionWorld::ContactResultCallback {
        Impl& impl;
        ColliderEntry& trigger;
        int triggerLayer;
        std::vector<Found>& found;
        TriggerCallback(Impl& i, ColliderEntry& t, int layer, std::vector<Found>& f)
            : impl(i), trigger(t), triggerLayer(layer), found(f) {}

        // Static meshes (the road) never enter a trigger: a moving trigger would otherwise
        // test its volume against the mesh's triangles every step, to report nothing anyone
        // listens for.
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const Owner* o = OwnerOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
            if (!o || o == &trigger) return false;
            if (!BodyRelated(&trigger) && !BodyRelated(o)) return false;  // static with static
            if (trigger.owner && BodyOfOwner(o) == trigger.owner) return false;
            if (!o->isBody) {
                const auto* e = static_cast<const ColliderEntry*>(o);
                if (e->isMesh && !e->owner) return false;
                Collider* c = Usable(*e);
                return c && impl.LayersCollide(triggerLayer, LayerOf(c->GetGameObject()));
            }
            return (impl.matrix[LayerIndex(triggerLayer)] & static_cast<const BodyEntry*>(o)->solidLayers) != 0;
        }

        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                                 const btCollisionObjectWrapper* w1, int, int index1) override {
            if (cp.getDistance() > 0.0f) return 0;
            bool triggerFirst = w0->getCollisionObject() == trigger.object.get();
            const btCollisionObjectWrapper* other = triggerFirst ? w1 : w0;
            ColliderEntry* e = ColliderAt(other->getCollisionObject(), triggerFirst ? index1 : index0);
            if (!e || e == &trigger) return 0;
            Collider* c = Usable(*e);
            if (!c || !impl.LayersCollide(triggerLayer, LayerOf(c->GetGameObject()))) return 0;
            auto key = std::minmax(trigger.id, e->id);
            found.push_back({{key.first, key.second}, found.size(), PendingReport{trigger.collider, e->collider}});
            return 0;
        }
    };

    // Who hears of an overlap: the collider's object, and its body's object when the body
    // sits higher up (the body hears about what its parts touch).
    struct Listeners {
        Ref<GameObject> objects[2];
        int count = 0;
    };
    static Listeners ListenersOf(const Collider* c) {
        Listeners out;
        if (!c) return out;
        out.objects[out.count++] = Ref<GameObject>(c->GetGameObject());
        if (auto* e = static_cast<ColliderEntry*>(c->Handle()); e && e->owner)
            if (RigidBody* rb = e->owner->body.Get(); rb && &rb->GetGameObject() != &c->GetGameObject())
                out.objects[out.count++] = Ref<GameObject>(rb->GetGameObject());
        return out;
    }

    void Deliver(const Listeners& targets, const Ref<Collider>& argument) {
        for (int t = 0; t < targets.count; ++t) {
            GameObject* object = targets.objects[t].Get();
            if (!object) continue;
            // A snapshot of the components, on a shared stack: a callback may add components,
            // or (through a query) nothing more, so the marks below stay ours.
            const size_t base = deliverScratch.size();
            for (const auto& c : object->Components()) deliverScratch.push_back(Ref<Component>(c.get()));
            const size_t end = deliverScratch.size();
            for (size_t i = base; i < end; ++i) {
                Component* component = deliverScratch[i].Get();
                Collider* arg = argument.Get();
                if (!arg) break;
                if (component && component->IsActiveAndEnabled() && !component->IsDestroyed())
                    component->OnTriggerEnter(*arg);
            }
            deliverScratch.resize(base);
            if (!argument.Get()) return;
        }
    }

    void DetectTriggers() {
        std::vector<Found>& found = foundScratch;
        found.clear();
        for (auto& e : colliders) {
            if (!e->trigger || !e->inWorld || e->role != ColliderEntry::Role::Standalone) continue;
            Collider* c = Usable(*e);
            if (!c) continue;
            TriggerCallback callback(*this, *e, LayerOf(c->GetGameObject()), found);
            dynamics.contactTest(e->object.get(), callback);
        }
        // Each pair once, the first report of it kept, in the order of the keys.
        std::sort(found.begin(), found.end(),
                  [](const Found& a, const Found& b) { return a.key != b.key ? a.key < b.key : a.order < b.order; });
        found.erase(std::unique(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.key == b.key; }),
                    found.end());
        std::vector<PendingReport>& entered = enteredScratch;
        entered.clear();
        nowScratch.clear();
        for (const Found& f : found) {
            nowScratch.push_back(f.key);
            if (!std::binary_search(overlaps.begin(), overlaps.end(), f.key)) entered.push_back(f.report);
        }
        overlaps.swap(nowScratch);
        found.clear();
        if (entered.empty()) return;
        // Listeners are fixed before any callback runs: a callback may move or destroy things.
        // A callback may start a query but never a step: these lists are not touched meanwhile.
        std::vector<std::pair<Listeners, Listeners>>& listeners = listenerScratch;
        listeners.clear();
        for (const PendingReport& r : entered) listeners.push_back({ListenersOf(r.trigger.Get()), ListenersOf(r.other.Get())});
        const std::vector<PendingReport>& reports = entered;
        for (size_t i = 0; i < reports.size(); ++i) {
            if (!reports[i].trigger || !reports[i].other) continue;
            Deliver(listeners[i].first, reports[i].other);
            if (!reports[i].trigger || !reports[i].other) continue;
            Deliver(listeners[i].second, reports[i].trigger);
        }
        entered.clear();
        listeners.clear();
    }
    std::vector<Found> foundScratch;
    std::vector<PairKey> nowScratch;
    std::vector<PendingReport> enteredScratch;
    std::vector<Ref<Component>> deliverScratch;
    std::vector<std::pair<Listeners, Listeners>> listenerScratch;

    void Step(float dt) {
        Sync(true);
        for (auto& b : bodies) {
            RigidBody* rb = b->body.Get();
            if (!rb) continue;
            glm::vec3 force = rb->PendingForce();
            rb->ClearPendingForce();
            if (b->kinematic || !b->inWorld || !AllFinite(force) || force == glm::vec3(0.0f)) continue;
            b->rigidBody->activate(true);
            // Bullet integrates the accumulated force over the one substep and then clears it.
            b->rigidBody->applyCentralForce(ToBt(force));
        }
        dynamics.stepSimulation(dt, 1, dt);
        WriteBack();
        Sync();
        DetectTriggers();
    }

    BodyEntry* Built(const RigidBody& body) {
        if (!body.Handle()) return nullptr;
        Flush();
        auto* b = static_cast<BodyEntry*>(body.Handle());
        return b->rigidBody && b->inWorld ? b : nullptr;
    }
};

// ---- public surface ------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(World& world) : m_impl(std::make_unique<Impl>(world)) {}

PhysicsWorld::~PhysicsWorld() = default;

glm::vec3 PhysicsWorld::Gravity() const { return m_impl->gravity; }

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

bool PhysicsWorld::LayersCollide(int layerA, int layerB) const { return m_impl->LayersCollide(layerA, layerB); }

const PhysicsCounters& PhysicsWorld::Counters() const { return m_impl->counters; }

size_t PhysicsWorld::BroadphasePairs() const {
    return static_cast<size_t>(m_impl->broadphase.getOverlappingPairCache()->getNumOverlappingPairs());
}

void PhysicsWorld::Step(float dt) {
    if (!(dt > 0.0f) || !std::isfinite(dt)) return;
    m_impl->Step(dt);
}

namespace {

struct ClosestRay : btCollisionWorld::RayResultCallback {
    int mask;
    bool triggers;
    ColliderEntry* best = nullptr;
    btVector3 normal{0, 0, 0};

    ClosestRay(int m, bool t) : mask(m), triggers(t) {}

    static bool Accept(const ColliderEntry& e, int mask, bool triggers) {
        if (e.trigger && !triggers) return false;
        Collider* c = Usable(e);
        return c && InMask(LayerOf(c->GetGameObject()), mask);
    }

    // A body can only be hit through its solids: one without a solid on the mask's layers
    // is passed over before any shape is tested.
    static bool Accept(const BodyEntry& b, int mask) { return (b.solidLayers & static_cast<uint32_t>(mask)) != 0; }

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const Owner* o = OwnerOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
        if (!o) return false;
        return o->isBody ? Accept(*static_cast<const BodyEntry*>(o), mask)
                         : Accept(*static_cast<const ColliderEntry*>(o), mask, triggers);
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderEntry* e = ColliderAt(r.m_collisionObject, index);
        if (!e || !Accept(*e, mask, triggers) || r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        best = e;
        normal = normalInWorldSpace ? r.m_hitNormalLocal
                                    : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }
};

struct CapsuleOverlap : btCollisionWorld::ContactResultCallback {
    int mask;
    const btCollisionObject* probe;
    glm::vec3 from;
    std::map<ColliderEntry*, float> nearest;

    CapsuleOverlap(int m, const btCollisionObject* p, const glm::vec3& f) : mask(m), probe(p), from(f) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const Owner* o = OwnerOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
        if (!o) return false;
        return o->isBody ? ClosestRay::Accept(*static_cast<const BodyEntry*>(o), mask)
                         : ClosestRay::Accept(*static_cast<const ColliderEntry*>(o), mask, true);
    }

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        if (cp.getDistance() > 0.0f) return 0;
        bool probeFirst = w0->getCollisionObject() == probe;
        ColliderEntry* e = ColliderAt((probeFirst ? w1 : w0)->getCollisionObject(),
                                                          probeFirst ? index1 : index0);
        if (!e || !ClosestRay::Accept(*e, mask, true)) return 0;
        glm::vec3 point = ToGlm(probeFirst ? cp.getPositionWorldOnB() : cp.getPositionWorldOnA());
        float d = glm::length(point - from);
        auto [it, inserted] = nearest.try_emplace(e, d);
        if (!inserted) it->second = std::min(it->second, d);
        return 0;
    }
};

}  // namespace

bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, RaycastHit& hit,
                           int layerMask, bool hitTriggers) {
    hit = RaycastHit{};
    ++m_impl->counters.raycasts;
    float length = glm::length(direction);
    if (!AllFinite(origin) || !AllFinite(direction) || !(length > 1e-12f) || !(maxDistance > 0.0f)) return false;
    float distance = std::min(maxDistance, MAX_RAY_LENGTH);  // also turns +inf into a finite length
    m_impl->Sync();
    glm::vec3 dir = direction / length;
    btVector3 from = ToBt(origin), to = ToBt(origin + dir * distance);
    ClosestRay callback(layerMask, hitTriggers);
    m_impl->dynamics.rayTest(from, to, callback);
    if (!callback.best) return false;
    Collider* c = callback.best->collider.Get();
    if (!c) return false;
    hit.collider = c;
    hit.transform = &c->GetTransform();
    hit.distance = callback.m_closestHitFraction * distance;
    hit.point = origin + dir * hit.distance;
    glm::vec3 n = ToGlm(callback.normal);
    hit.normal = glm::length(n) > 1e-12f ? glm::normalize(n) : -dir;
    return true;
}

std::vector<Collider*> PhysicsWorld::OverlapCapsule(const glm::vec3& point0, const glm::vec3& point1, float radius,
                                                    int layerMask) {
    std::vector<Collider*> out;
    ++m_impl->counters.overlaps;
    if (!AllFinite(point0) || !AllFinite(point1) || !std::isfinite(radius)) return out;
    m_impl->Sync();
    glm::vec3 axis = point1 - point0;
    float length = glm::length(axis);
    float r = std::max(std::abs(radius), MIN_EXTENT);
    btCapsuleShape shape(r, length);
    glm::quat rotation = length > 1e-6f ? glm::rotation(glm::vec3(0, 1, 0), axis / length) : glm::quat(1, 0, 0, 0);
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(Pose((point0 + point1) * 0.5f, rotation));
    CapsuleOverlap callback(layerMask, &probe, point0);
    m_impl->dynamics.contactTest(&probe, callback);
    std::vector<std::pair<float, ColliderEntry*>> sorted;
    for (auto& [e, d] : callback.nearest) sorted.push_back({d, e});
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second->id < b.second->id;
    });
    for (auto& [d, e] : sorted)
        if (Collider* c = e->collider.Get()) out.push_back(c);
    return out;
}

void PhysicsWorld::Add(Collider& collider) {
    if (collider.Handle()) return;
    auto entry = std::make_unique<ColliderEntry>();
    entry->isBody = false;
    entry->id = m_impl->nextId++;
    entry->collider = &collider;
    entry->gameObject = &collider.GetGameObject();
    m_impl->Link(entry->gameObject, *entry);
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
    entry->gameObject = &body.GetGameObject();
    m_impl->Link(entry->gameObject, *entry);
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
    b->dirty = true;
    m_impl->structureDirty = true;
    // At once, so that a velocity or impulse given right after a release acts on a dynamic body.
    m_impl->Flush();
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
    return b ? ToGlm(b->rigidBody->getLinearVelocity()) : glm::vec3(0.0f);
}

glm::vec3 PhysicsWorld::AngularVelocityOf(const RigidBody& body) {
    BodyEntry* b = m_impl->Built(body);
    return b ? ToGlm(b->rigidBody->getAngularVelocity()) : glm::vec3(0.0f);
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
