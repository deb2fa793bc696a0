// Bodies and shapes: which colliders make up which body, the Bullet shapes built for them
// (mesh trees shared by their triangles), joints, and structure changes flushed in one pass.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/physics/PhysicsWorldInternal.h"

namespace engine {

// Walks from the collider's own object up to the root and returns the entry of the first live
// RigidBody that has a handle. A body without a handle is passed over and the search goes on to
// its parents. Null means the collider stands alone; meshes get that answer at once, whatever is
// above them.
BodyEntry* PhysicsWorld::Impl::ResolveOwner(const ColliderEntry& e) const {
    Collider* c = e.collider.Get();
    if (!c || e.isMesh) return nullptr;
    for (const Transform* t = &c->GetTransform(); t; t = t->Parent())
        for (const auto& component : t->GetGameObject().Components())
            if (auto* rb = dynamic_cast<RigidBody*>(component.get()); rb && rb->Handle() && !rb->IsDestroyed())
                return static_cast<BodyEntry*>(rb->Handle());
    return nullptr;
}

void PhysicsWorld::Impl::RemoveObject(ColliderEntry& e) {
    if (e.inWorld) dynamics.removeCollisionObject(e.object.get());
    e.inWorld = false;
}

// Undoes Attach for either role. The owner pointer is left as it was, so the caller must overwrite
// or clear it. A collider with role None is in neither a body's list nor the world on its own, so
// only its bookkeeping is reset.
void PhysicsWorld::Impl::Detach(ColliderEntry& e) {
    if (e.role == ColliderEntry::Role::Solid && e.owner) {
        std::erase(e.owner->solids, &e);
        e.owner->dirty = true;
    }
    if (e.role == ColliderEntry::Role::Standalone) RemoveObject(e);
    e.role = ColliderEntry::Role::None;
    e.childIndex = -1;
    structureDirty = true;
}

// Gives a detached collider its new role. Only a non-trigger with an owner becomes a Solid, part
// of that body's compound. A trigger stays Standalone with its own collision object even below a
// body, but keeps the owner pointer. Nothing is built here: the dirty flags leave that to the
// later loops of Flush.
void PhysicsWorld::Impl::Attach(ColliderEntry& e, BodyEntry* owner) {
    Collider* c = e.collider.Get();
    e.owner = owner;
    e.trigger = c && c->IsTrigger();
    if (e.trigger) ListTrigger(e);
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

// Fills e.mesh->triangles from the builder and returns false when there is nothing to collide
// with. Triangles already made for the same revision are kept, so a change of scale alone does not
// copy the mesh again.
bool PhysicsWorld::Impl::BuildMesh(ColliderEntry& e, const Collider& c) {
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
    // Each position becomes three scalars, so this limit keeps the scalar count within an int.
    if (data.positions.size() > static_cast<size_t>(INT_MAX / 3)) return false;
    std::vector<int>& indices = meshIndices;
    std::vector<btScalar>& vertices = meshVertices;
    // Sized once and written in place: a road chunk has tens of thousands of indices.
    size_t most = 0;
    // Leftover indices that do not make a whole triangle are not counted: a slot of 8 contributes
    // 6. This matches the loop below, so the writes through `out` cannot run past the end.
    for (const auto& slot : data.indices) most += slot.size() - slot.size() % 3;
    indices.resize(most);
    int* out = indices.data();
    const uint32_t count = static_cast<uint32_t>(data.positions.size());
    for (const auto& slot : data.indices)
        for (size_t i = 0; i + 2 < slot.size(); i += 3) {
            uint32_t a = slot[i], b = slot[i + 1], d = slot[i + 2];
            // A bad index would read past the vertices; such a triangle is left out.
            if (std::max({a, b, d}) >= count) continue;
            out[0] = static_cast<int>(a);
            out[1] = static_cast<int>(b);
            out[2] = static_cast<int>(d);
            out += 3;
        }
    indices.resize(static_cast<size_t>(out - indices.data()));
    if (indices.empty()) return false;
    vertices.resize(data.positions.size() * 3);
    btScalar* v = vertices.data();
    for (const glm::vec3& p : data.positions) {
        // A non-finite position is replaced rather than removed, because the indices refer to
        // positions by their place in the array.
        glm::vec3 q = Finite(p, glm::vec3(0.0f));
        v[0] = q.x;
        v[1] = q.y;
        v[2] = q.z;
        v += 3;
    }
    m.triangles = SharedTriangles(vertices, indices);
    return true;
}

// Returns one shared mesh for equal arrays, so colliders with the same triangles share a single
// tree. The key only narrows the search; a full comparison decides, and different meshes with
// equal keys can live side by side in the cache.
std::shared_ptr<TriangleMesh> PhysicsWorld::Impl::SharedTriangles(const std::vector<btScalar>& vertices,
                                                                  const std::vector<int>& indices) {
    // A multiply-mix over the arrays eight bytes at a time: a road chunk is tens of thousands
    // of words, and the arrays are compared in full on a match anyway.
    uint64_t key = 1469598103934665603ull;
    // Sizes are in 4-byte words. Nine floats, for example, are mixed as four pairs and one last
    // word. memcpy is used because the data need not be aligned for a 64-bit read.
    auto mix = [&key](const void* data, size_t words) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        size_t i = 0;
        for (; i + 2 <= words; i += 2) {
            uint64_t pair;
            std::memcpy(&pair, bytes + 4 * i, 8);
            key = (key ^ pair) * 0x9E3779B97F4A7C15ull;
            key ^= key >> 29;
        }
        if (i < words) {
            uint32_t word;
            std::memcpy(&word, bytes + 4 * i, 4);
            key = (key ^ word) * 0x9E3779B97F4A7C15ull;
        }
        key ^= words;  // the split between the two arrays is part of the key
    };
    static_assert(sizeof(btScalar) == 4 && sizeof(int) == 4);
    mix(vertices.data(), vertices.size());
    mix(indices.data(), indices.size());
    // The lookup count serves as the clock for lastUse: a larger number means a more recent use.
    ++meshLookups;
    auto [first, last] = meshCache.equal_range(key);
    for (auto it = first; it != last; ++it)
        if (it->second->vertices == vertices && it->second->indices == indices) {
            it->second->lastUse = meshLookups;
            return it->second;
        }
    auto mesh = std::make_shared<TriangleMesh>();
    mesh->vertices = vertices;
    mesh->indices = indices;
    // Bullet keeps raw pointers into these two vectors and does not copy them, so they must not be
    // resized or changed while the shape exists. The strides are three ints per triangle and three
    // scalars per vertex.
    mesh->array = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(mesh->indices.size() / 3), mesh->indices.data(), static_cast<int>(3 * sizeof(int)),
        static_cast<int>(mesh->vertices.size() / 3), mesh->vertices.data(), static_cast<int>(3 * sizeof(btScalar)));
    mesh->shape = std::make_unique<btBvhTriangleMeshShape>(mesh->array.get(), true);
    mesh->lastUse = meshLookups;
    mesh->bytes = mesh->vertices.capacity() * sizeof(btScalar) + mesh->indices.capacity() * sizeof(int);
    if (btOptimizedBvh* tree = mesh->shape->getOptimizedBvh())
        mesh->bytes +=
            static_cast<size_t>(tree->getQuantizedNodeArray().capacity() + tree->getLeafNodeArray().capacity()) *
                sizeof(btQuantizedBvhNode) +
            static_cast<size_t>(tree->getSubtreeInfoArray().capacity()) * sizeof(btBvhSubtreeInfo);
    meshCache.emplace(key, mesh);
    meshCacheBytes += mesh->bytes;
    // The local `mesh` still holds a reference here, so trimming cannot evict the entry that was
    // just added.
    TrimMeshCache();
    return mesh;
}

// Evicts the least recently used mesh until both limits hold. Only entries with a use count of 1,
// held by the cache alone, may go: dropping one still in use would free no memory, and the next
// lookup would build a duplicate. The cache can therefore stay above its limits.
void PhysicsWorld::Impl::TrimMeshCache() {
    while (meshCache.size() > MAX_CACHED_MESHES || meshCacheBytes > meshCacheBudget) {
        auto oldest = meshCache.end();
        for (auto it = meshCache.begin(); it != meshCache.end(); ++it)
            if (it->second.use_count() == 1 &&
                (oldest == meshCache.end() || it->second->lastUse < oldest->second->lastUse))
                oldest = it;
        if (oldest == meshCache.end()) return;  // all in use: they are the level's, not the cache's
        meshCacheBytes -= oldest->second->bytes;
        meshCache.erase(oldest);
    }
}

// Builds the collider's shape for a world scale, or leaves it null when the collider is gone or
// its mesh has no triangles. The raw scale is remembered because RebuildBody compares it with the
// current one. The old shape goes first: a scaled mesh shape points into the triangles that
// BuildMesh may release.
void PhysicsWorld::Impl::BuildShape(ColliderEntry& e, const glm::vec3& rawScale) {
    e.shape.reset();
    e.builtScale = rawScale;
    e.shapeDirty = false;
    Collider* c = e.collider.Get();
    if (!c) return;
    glm::vec3 s = glm::abs(Finite(rawScale, glm::vec3(1.0f)));
    if (auto* box = dynamic_cast<BoxCollider*>(c)) {
        // Bullet wants half extents: size (2, 1, 4) at scale (1, 2, 1) gives (1, 1, 2). Negative
        // sizes and scales count as positive, and a flat box is thickened to MIN_EXTENT.
        glm::vec3 half = glm::max(glm::abs(Finite(box->Size(), glm::vec3(1.0f))) * s * 0.5f, glm::vec3(MIN_EXTENT));
        auto shape = std::make_unique<btBoxShape>(ToBt(half));
        // The margin lies inside the box; it must not exceed the box itself.
        shape->setMargin(std::min(DEFAULT_MARGIN, 0.5f * std::min({half.x, half.y, half.z})));
        e.shape = std::move(shape);
    } else if (auto* sphere = dynamic_cast<SphereCollider*>(c)) {
        // A sphere cannot be stretched, so the largest axis of the scale decides: radius 0.5 at
        // scale (1, 3, 2) gives 1.5.
        float r = std::abs(Finite(sphere->Radius(), 0.5f)) * std::max({s.x, s.y, s.z});
        e.shape = std::make_unique<btSphereShape>(std::max(r, MIN_EXTENT));
    } else if (auto* capsule = dynamic_cast<CapsuleCollider*>(c)) {
        float r = std::max(std::abs(Finite(capsule->Radius(), 0.5f)) * std::max(s.x, s.z), MIN_EXTENT);
        float h = std::abs(Finite(capsule->Height(), 2.0f)) * s.y;
        // Bullet's capsule height leaves out the end caps. Radius 0.5 and height 2 at scale (1, 3,
        // 2) give r = 1 and h = 6, so the straight part is 4. When the height is less than two
        // radii, the straight part is 0 and the shape is a ball.
        e.shape = std::make_unique<btCapsuleShape>(r, std::max(0.0f, h - 2.0f * r));
    } else if (dynamic_cast<MeshCollider*>(c)) {
        if (!BuildMesh(e, *c)) return;
        glm::vec3 signedScale = Finite(rawScale, glm::vec3(1.0f));
        // The sign is kept so that a mirrored object gets a mirrored mesh; only the size is held
        // away from zero, which would flatten the triangles.
        for (int i = 0; i < 3; ++i)
            if (std::abs(signedScale[i]) < MIN_EXTENT) signedScale[i] = signedScale[i] < 0 ? -MIN_EXTENT : MIN_EXTENT;
        e.shape = std::make_unique<btScaledBvhTriangleMeshShape>(e.mesh->triangles->shape.get(), ToBt(signedScale));
    }
}

// Rebuilds a collider that has its own static object. The object leaves the world before its shape
// is replaced, since the world must not hold an object whose shape has been freed. If no shape
// comes out, it stays out of the world.
void PhysicsWorld::Impl::RebuildStandalone(ColliderEntry& e) {
    RemoveObject(e);
    Collider* c = e.collider.Get();
    if (!c) return;
    const Transform& t = c->GetTransform();
    BuildShape(e, t.LossyScale());
    e.snapshot.Capture(&t, nullptr);
    if (!e.shape) return;
    if (!e.object) {
        e.object = std::make_unique<btCollisionObject>();
        // The cast to Owner* matters: a user pointer is a void*, so it has to be read back as
        // exactly the type that was stored.
        e.object->setUserPointer(static_cast<Owner*>(&e));
    }
    e.object->setCollisionShape(e.shape.get());
    e.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                (e.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
    e.object->setWorldTransform(ColliderPose(*c));
    AddObject(e, *c);
}

void PhysicsWorld::Impl::AddObject(ColliderEntry& e, const Collider& c) {
    e.simLayer = LayerOf(c.GetGameObject());
    dynamics.addCollisionObject(e.object.get());
    // Static objects never wake; they are kept out of the per-step bounds refresh.
    e.object->forceActivationState(ISLAND_SLEEPING);
    e.inWorld = true;
}

// Expresses the collider's pose in the body's frame, as a compound child needs. With no rotation,
// a body at (10, 0, 0) and a collider at (10, 1, 0) give an offset of (0, 1, 0).
btTransform PhysicsWorld::Impl::LocalToBody(const Collider& c, const Transform& bodyTransform) const {
    return ObjectPose(bodyTransform).inverse() * ColliderPose(c);
}

// Takes the joints out before the body, so the solver never meets a constraint whose body has
// left. The constraints themselves are kept, and AddBodyToWorld puts them back with the same
// frames. A body that is already out is left alone.
void PhysicsWorld::Impl::RemoveBodyFromWorld(BodyEntry& b) {
    for (JointEntry* j : b.joints)
        if (j->inWorld) {
            dynamics.removeConstraint(j->constraint.get());
            j->inWorld = false;
        }
    if (b.inWorld) dynamics.removeRigidBody(b.rigidBody.get());
    b.inWorld = false;
}

void PhysicsWorld::Impl::ApplyGravity(BodyEntry& b, const RigidBody& rb) {
    if (b.kinematic) return;
    b.rigidBody->setGravity(rb.UsesGravity() ? ToBt(gravity) : btVector3(0, 0, 0));
}

// Puts a built body in the world, then its joints. inWorld must be set first because RealizeJoint
// refuses bodies that are out. A joint whose other body is still out enters when that one is
// added.
void PhysicsWorld::Impl::AddBodyToWorld(BodyEntry& b) {
    RigidBody* rb = b.body.Get();
    if (!rb || !b.rigidBody) return;
    b.simLayer = LayerOf(rb->GetGameObject());
    dynamics.addRigidBody(b.rigidBody.get());
    ApplyGravity(b, *rb);
    b.inWorld = true;
    for (JointEntry* j : b.joints) RealizeJoint(*j);
}

// Makes the compound anew from the body's solids and applies the settings. The body is out of the
// world meanwhile, so its shape, mass and flags can change together. Child shapes are rebuilt only
// when marked dirty, missing or made for another scale.
void PhysicsWorld::Impl::RebuildBody(BodyEntry& b) {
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
                                      // A solid dropped here goes back to role None with
                                      // ownerDirty set, so that Flush looks for its owner again.
                                      if (e->shape && e->collider) return false;
                                      e->role = ColliderEntry::Role::None;
                                      e->ownerDirty = true;
                                      return true;
                                  }),
                   b.solids.end());
    // Child indices must match positions in the compound. If the second of three solids has no
    // shape, the first and third end up as children 0 and 1, in step with the shortened list.
    for (size_t i = 0; i < b.solids.size(); ++i) b.solids[i]->childIndex = static_cast<int>(i);
    b.solidLayers = 0;
    for (ColliderEntry* e : b.solids) {
        e->simLayer = LayerOf(e->collider->GetGameObject());
        // One bit per layer in use: solids on layers 0 and 3 give 1 | 8 = 9.
        b.solidLayers |= 1u << e->simLayer;
    }
    // A Bullet body needs a shape even when it has no solids, for example when all its colliders
    // are triggers.
    btCollisionShape* shape = b.solids.empty() ? static_cast<btCollisionShape*>(&b.empty) : compound.get();

    bool wasKinematic = b.kinematic;
    bool firstBuild = !b.rigidBody;
    b.kinematic = rb->IsKinematic();
    const float mass = MassOf(*rb);
    if (firstBuild) {
        btRigidBody::btRigidBodyConstructionInfo info(b.kinematic ? 0.0f : mass, nullptr, shape,
                                                      Inertia(b, *compound, mass));
        b.rigidBody = std::make_unique<btRigidBody>(info);
        b.rigidBody->setUserPointer(static_cast<Owner*>(&b));
    } else {
        b.rigidBody->setCollisionShape(shape);
    }
    // The body already points at the new shape, so the old compound can be freed. ApplySettings
    // needs the new one in place, because it computes the inertia from b.compound.
    b.compound = std::move(compound);  // the old one is out of the world now
    ApplySettings(b, *rb, firstBuild || wasKinematic != b.kinematic);
    b.dirty = false;
    b.settingsDirty = false;
    AddBodyToWorld(b);
}

// Bullet treats mass 0 as immovable, so zero and negative masses are raised to 0.0001 and a
// simulated body stays movable.
float PhysicsWorld::Impl::MassOf(const RigidBody& rb) {
    return std::max(Finite(rb.Mass(), 1.0f), 1e-4f);
}

btVector3 PhysicsWorld::Impl::Inertia(const BodyEntry& b, btCompoundShape& compound, float mass) {
    btVector3 inertia(0, 0, 0);
    if (b.kinematic) return inertia;
    // Without solids, the ball formula 2/5 * m * r * r with r = 0.5 gives 0.1 * m: a mass of 70
    // has 7 about each axis.
    if (b.solids.empty())
        inertia = btVector3(1, 1, 1) * (0.1f * mass);  // a solid ball of radius 0.5
    else
        compound.calculateLocalInertia(mass, inertia);
    // Bullet reads a zero component as infinite inertia, which would lock rotation about that
    // axis.
    inertia.setMax(btVector3(1e-6f, 1e-6f, 1e-6f));
    return inertia;
}

// Brings mass, flags, damping and pose in line with the component. `fromRest` is set on the first
// build and whenever the body switches between kinematic and simulated; otherwise the velocity is
// kept. Forces not yet used by a step are dropped in either case.
void PhysicsWorld::Impl::ApplySettings(BodyEntry& b, const RigidBody& rb, bool fromRest) {
    // What follows starts from the velocity of the last step, as it would have been saved.
    b.RestoreVelocity();
    btRigidBody& body = *b.rigidBody;
    const float mass = MassOf(rb);
    if (b.kinematic) {
        body.setMassProps(0.0f, btVector3(0, 0, 0));
        // setMassProps with mass 0 marks the body static, so that flag is cleared afterwards and
        // replaced by the kinematic one.
        body.setCollisionFlags((body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT) &
                               ~btCollisionObject::CF_STATIC_OBJECT);
        body.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        body.setMassProps(mass, Inertia(b, *b.compound, mass));
        body.setCollisionFlags(body.getCollisionFlags() &
                               ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT));
        // Must be the forced call: setActivationState does not leave DISABLE_DEACTIVATION, which
        // the body has if it was kinematic. The sleep countdown then starts again from zero.
        body.forceActivationState(ACTIVE_TAG);
        body.setDeactivationTime(0);
    }
    // Keeps Bullet from giving the body the world's gravity when it is added; ApplyGravity sets it
    // for each body instead.
    body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body.updateInertiaTensor();
    body.setDamping(LinearDamping(rb.Drag()), LinearDamping(rb.AngularDrag()));
    const Transform& t = rb.GetTransform();
    btTransform pose = ObjectPose(t);
    body.setWorldTransform(pose);
    // Bullet derives a kinematic body's velocity from the difference between these two poses. With
    // both equal, placing the body is not taken for motion.
    body.setInterpolationWorldTransform(pose);
    if (fromRest) {
        // A released body starts from rest: the speed its transform was moved at is not
        // a velocity the game gave it.
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
        body.setInterpolationLinearVelocity(btVector3(0, 0, 0));
        body.setInterpolationAngularVelocity(btVector3(0, 0, 0));
    }
    body.clearForces();
    b.snapshot.Capture(&t, nullptr);
}

// The cheaper path for a settings change: the body stays in the world and keeps its compound. A
// full rebuild is needed when it is not in the world, its structure is dirty, or its scale
// changed, as the child shapes are sized by the scale.
void PhysicsWorld::Impl::ApplySettingsInPlace(BodyEntry& b) {
    b.settingsDirty = false;
    RigidBody* rb = b.body.Get();
    if (!rb) return;
    if (!b.rigidBody || !b.inWorld || b.dirty || rb->GetTransform().LossyScale() != b.scale) {
        RebuildBody(b);
        return;
    }
    const bool wasKinematic = b.kinematic;
    b.kinematic = rb->IsKinematic();
    ApplySettings(b, *rb, wasKinematic != b.kinematic);
    // The pose was set anew, and a step refreshes the bounds of simulated bodies only.
    dynamics.updateSingleAabb(b.rigidBody.get());
    ApplyGravity(b, *rb);
    if (wasKinematic == b.kinematic) return;
    // Joints follow: in the world while either of their bodies is simulated.
    for (JointEntry* j : b.joints) {
        if (!b.kinematic) {
            RealizeJoint(*j);
        } else if (j->inWorld && j->a->kinematic && j->b->kinematic) {
            dynamics.removeConstraint(j->constraint.get());
            j->inWorld = false;
        }
    }
}

// Destroys the constraint and unhooks the joint from both bodies, taking it out of the world
// before freeing it. A later RealizeJoint makes a new constraint, with the pose at that time as
// its rest pose.
void PhysicsWorld::Impl::DropConstraint(JointEntry& j) {
    if (j.inWorld) dynamics.removeConstraint(j.constraint.get());
    j.inWorld = false;
    j.constraint.reset();
    if (j.a) std::erase(j.a->joints, &j);
    if (j.b && j.b != j.a) std::erase(j.b->joints, &j);
    j.a = j.b = nullptr;
}

// Brings a joint in line with its component and can be called repeatedly. It finds both bodies
// again, drops the constraint if either changed, creates it once both are in the world, and adds
// it unless both are kinematic. A joint with a missing body, or with the same body at both ends,
// stays unconnected.
void PhysicsWorld::Impl::RealizeJoint(JointEntry& j) {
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
        // Chosen so that both frames coincide in the world now: bPose * frameB equals aPose *
        // frameA. The bodies' present relative pose thus becomes the rest pose from which the
        // limits are measured.
        btTransform frameB = bPose.inverse() * aPose * frameA;
        j.constraint = std::make_unique<btConeTwistConstraint>(*a->rigidBody, *b->rigidBody, frameA, frameB);
        // Limits are clamped before conversion: 500 degrees becomes 180, and a non-finite value
        // falls back to 40.
        float swing = glm::radians(std::clamp(Finite(rj->swingLimitDegrees, 40.0f), 0.0f, 180.0f));
        float twist = glm::radians(std::clamp(Finite(rj->twistLimitDegrees, 20.0f), 0.0f, 180.0f));
        j.constraint->setLimit(swing, swing, twist);
    }
    // Between two kinematic bodies a joint does nothing, and the island solver would still
    // scan it for every island: joined (its rest pose taken now), it enters the world when
    // either part is released.
    if (a->kinematic && b->kinematic) return;
    // Neighbouring limbs overlap at the joint by design.
    dynamics.addConstraint(j.constraint.get(), true);
    j.inWorld = true;
}

// Applies all pending changes in an order that matters: owners first, since they decide which
// bodies are dirty, then standalone shapes, then bodies, then joints, which need their bodies in
// the world. It returns at once when nothing is marked.
void PhysicsWorld::Impl::Flush(int depth) {
    if (!structureDirty) return;
    for (auto& e : colliders) {
        if (!e->ownerDirty) continue;
        e->ownerDirty = false;
        if (!e->collider) continue;
        BodyEntry* owner = ResolveOwner(*e);
        Detach(*e);
        Attach(*e, owner);
    }
    // Standalone colliders are rebuilt here; a solid only marks its body, because its shape is
    // made inside RebuildBody.
    for (auto& e : colliders) {
        if (!e->shapeDirty || !e->collider) continue;
        if (e->role == ColliderEntry::Role::Standalone)
            RebuildStandalone(*e);
        else if (e->role == ColliderEntry::Role::Solid && e->owner)
            e->owner->dirty = true;
    }
    for (auto& b : bodies) {
        if (b->dirty)
            RebuildBody(*b);
        else if (b->settingsDirty)
            ApplySettingsInPlace(*b);
    }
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
    // Removed colliders are freed only now. Until its body was rebuilt, the old compound still
    // pointed at their shapes.
    retired.clear();
    // Rebuilding bodies may have handed colliders back for another owner.
    structureDirty = false;
    // A body whose component is gone keeps its dirty flag, since RebuildBody returns early, so it
    // must not ask for another pass.
    bool again = std::any_of(colliders.begin(), colliders.end(), [](const auto& e) { return e->ownerDirty; }) ||
                 std::any_of(bodies.begin(), bodies.end(), [](const auto& b) { return b->dirty && b->body; });
    // A collider that never gets a shape is handed back by its body on every pass, so the repeats
    // are bounded: starting from depth 0, there are at most five passes.
    if (again && depth < 4) {
        structureDirty = true;
        Flush(depth + 1);
    }
}

void PhysicsWorld::Impl::RemoveColliderEntry(ColliderEntry& e) {
    if (e.listedTrigger) {
        e.listedTrigger = false;
        std::erase(triggers, &e);
    }
    // The last entry takes this one's place in the colliders' order.
    triggersUnsorted = true;
    // Detach needs the owner to mark that body dirty, so the pointer is cleared only afterwards.
    Detach(e);
    e.owner = nullptr;
    Unlink(e);
    if (e.isMesh) std::erase(meshes, &e);
    // The entry is parked rather than destroyed, because its body's compound may still use its
    // shape until the next Flush.
    retired.push_back(SwapRemove(colliders, e.index));
    structureDirty = true;
}

void PhysicsWorld::Impl::RemoveBodyEntry(BodyEntry& b) {
    RemoveBodyFromWorld(b);
    Unlink(b);
    // Dropping a joint takes it off this body's list: walk the list as it empties, in its
    // order, rather than copying it (this runs when a thrown runner is put away mid-race).
    while (!b.joints.empty()) {
        JointEntry* j = b.joints.front();
        DropConstraint(*j);
        // If the joint was not hooked to this body, DropConstraint leaves it on the list; removing
        // it here guarantees that the loop ends.
        if (!b.joints.empty() && b.joints.front() == j) b.joints.erase(b.joints.begin());
    }
    jointsDirty = true;
    // Goes through all colliders, not just b.solids, because triggers below the body also hold its
    // pointer. Solids get role None so that the later Detach does not reach for the freed body;
    // triggers keep their own object in the world until Flush finds their next owner.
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

// Flushes pending changes first, so the caller gets a body that matches its components. Null means
// there is no handle or the body is not in the world, and callers must check for it.
BodyEntry* PhysicsWorld::Impl::Built(const RigidBody& body) {
    if (!body.Handle()) return nullptr;
    Flush();
    auto* b = static_cast<BodyEntry*>(body.Handle());
    return b->rigidBody && b->inWorld ? b : nullptr;
}

}  // namespace engine
