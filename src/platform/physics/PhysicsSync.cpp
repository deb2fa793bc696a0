// Bullet brought to the transforms: what moved since the last sync (or, once a step, all),
// the step itself, and the simulated bodies written back to their objects.
#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/physics/PhysicsWorldInternal.h"

namespace engine {

// ---- ChainSnapshot -------------------------------------------------------------------------

namespace {

// Bit for bit on purpose: a snapshot that moved by a sign of zero or to another NaN has moved
// for Bullet too, and vectors and quaternions of floats have no padding to tell apart.
template <class T>
bool Differs(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) != 0;  // NOLINT(bugprone-suspicious-memory-comparison)
}

}  // namespace

ChainSnapshot::Change ChainSnapshot::Update(const Transform* from, const Transform* stop) {
    if (!m_valid) return Change::Reparented;
    size_t i = 0;
    bool moved = false;
    for (const Transform* t = from; t && t != stop; t = t->Parent(), ++i) {
        // The chain is now longer than the stored one; reading link i would go past what was
        // captured.
        if (i >= m_count) return Change::Reparented;
        Link& link = At(i);
        if (link.transform != t || link.parent != t->Parent()) return Change::Reparented;
        // Bitwise: a few loads per level, and a value that reads the same is the same pose.
        if (Differs(link.position, t->LocalPosition()) || Differs(link.rotation, t->LocalRotation()) ||
            Differs(link.scale, t->LocalScale())) {
            link.position = t->LocalPosition();
            link.rotation = t->LocalRotation();
            link.scale = t->LocalScale();
            moved = true;
        }
    }
    // Every parent pointer can match and the walk still end early, when `stop` now sits lower than
    // at the capture: three links stored, two walked.
    if (i != m_count) return Change::Reparented;
    return moved ? Change::Moved : Change::None;
}

void ChainSnapshot::Capture(const Transform* from, const Transform* stop) {
    m_overflow.clear();
    m_count = 0;
    for (const Transform* t = from; t && t != stop; t = t->Parent(), ++m_count) {
        Link link{t, t->Parent(), t->LocalPosition(), t->LocalRotation(), t->LocalScale()};
        // Must fill in the order At() reads: with INLINE at 4, the fifth link (index 4) lands in
        // m_overflow[0].
        if (m_count < INLINE)
            m_inline[m_count] = link;
        else
            m_overflow.push_back(link);
    }
    m_valid = true;
}

void PhysicsWorld::Impl::SyncCollider(ColliderEntry& e, Collider& c) {
    const Transform& t = c.GetTransform();
    if (e.role == ColliderEntry::Role::Standalone) {
        if (e.isMesh) {
            VolumeMeshBuilder* builder = e.mesh ? e.mesh->builder.Get() : nullptr;
            int revision = builder ? builder->Revision() : -1;
            if (!e.mesh || revision != e.mesh->revision ||
                (!builder && c.GetGameObject().GetComponent<VolumeMeshBuilder>())) {
                if (e.mesh) e.mesh->builder.Reset();
                RebuildStandalone(e);
                return;
            }
        }
        if (!e.object) return;
        ChainSnapshot::Change change = e.snapshot.Update(&t, nullptr);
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
            if (change == ChainSnapshot::Change::Reparented) e.snapshot.Capture(&t, nullptr);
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
        ChainSnapshot::Change change = e.snapshot.Update(&t, &bodyTransform);
        if (change == ChainSnapshot::Change::Reparented) {
            // Attached anew at the flush, which invalidates the half-written snapshot.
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
        }
    }
}

void PhysicsWorld::Impl::SyncBody(BodyEntry& b, RigidBody& rb) {
    if (b.dirty || !b.rigidBody) return;
    const Transform& t = rb.GetTransform();
    ChainSnapshot::Change change = b.snapshot.Update(&t, nullptr);
    if (change != ChainSnapshot::Change::None) {
        if (t.LossyScale() != b.scale) {
            // The solids' snapshots end below the body and cannot see its scale change, so their
            // shapes are marked from here.
            for (ColliderEntry* e : b.solids) e->shapeDirty = true;
            b.dirty = true;
            structureDirty = true;
            return;
        }
        btTransform pose = ObjectPose(t);
        // A kinematic body keeps its old interpolation transform: Bullet works out its velocity
        // from the difference between that and this new pose.
        b.rigidBody->setWorldTransform(pose);
        if (!b.kinematic) {
            // Moved by hand: a teleport, not a motion.
            b.rigidBody->setInterpolationWorldTransform(pose);
            b.rigidBody->activate(true);
        }
        if (b.inWorld) dynamics.updateSingleAabb(b.rigidBody.get());
        if (change == ChainSnapshot::Change::Reparented) b.snapshot.Capture(&t, nullptr);
    }
    if (b.inWorld && LayerOf(rb.GetGameObject()) != b.simLayer) {
        RemoveBodyFromWorld(b);
        AddBodyToWorld(b);
    }
}

namespace {

void Mark(std::vector<uint64_t>& marks, size_t index) {
    marks[index / 64] |= uint64_t{1} << (index % 64);
}

// Visits the marked indices from the highest down, clearing the marks.
template <class F>
void TakeMarks(std::vector<uint64_t>& marks, F&& visit) {
    for (size_t w = marks.size(); w-- > 0;)
        while (uint64_t bits = marks[w]) {
            const int bit = 63 - std::countl_zero(bits);
            marks[w] = bits & ~(uint64_t{1} << bit);
            visit(w * 64 + static_cast<size_t>(bit));
        }
}

}  // namespace

bool PhysicsWorld::Impl::SyncLogged(const std::vector<Ref<GameObject>>& changed) {
    std::vector<const Transform*>& logged = loggedScratch;
    logged.clear();
    for (const Ref<GameObject>& ref : changed) {
        GameObject* object = ref.Get();
        if (!object) return false;
        logged.push_back(&object->GetTransform());
    }
    std::sort(logged.begin(), logged.end());
    logged.erase(std::unique(logged.begin(), logged.end()), logged.end());
    std::vector<const Transform*>& stack = stackScratch;
    colliderMarks.assign((colliders.size() + 63) / 64, 0);
    bodyMarks.assign((bodies.size() + 63) / 64, 0);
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
            for (const Owner* o = EntriesOf(t->GetGameObject()); o; o = o->nextOnObject) {
                if (o->isBody)
                    Mark(bodyMarks, static_cast<const BodyEntry*>(o)->index);
                else
                    Mark(colliderMarks, static_cast<const ColliderEntry*>(o)->index);
            }
            for (const Transform* child : t->Children()) stack.push_back(child);
        }
    }
    TakeMarks(colliderMarks, [&](size_t i) {
        if (Collider* c = colliders[i]->collider.Get()) SyncCollider(*colliders[i], *c);
    });
    TakeMarks(bodyMarks, [&](size_t i) {
        if (RigidBody* rb = bodies[i]->body.Get()) SyncBody(*bodies[i], *rb);
    });
    return true;
}

// Runs from the end so that removing an entry does not make the loop skip one it has yet to visit.
// Colliders come first: a solid whose scale changed marks its body dirty, and SyncBody then leaves
// that body to the rebuild.
void PhysicsWorld::Impl::SyncAll() {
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

void PhysicsWorld::Impl::Sync(bool forceFull) {
    Flush();
    // Nothing placed, moved or relayered since the last sync: every mirror is current.
    if (!forceFull && !structureDirty && Transform::ChangeEpoch() == syncedEpoch) return;
    bool full = forceFull || structureDirty || changeLog.overflowed || Transform::UntrackedChangeEpoch() > syncedEpoch;
    // The two buffers trade places and both keep their capacity.
    std::vector<Ref<GameObject>>& changed = changedScratch;
    changed.swap(changeLog.objects);
    changeLog.overflowed = false;
    changeLog.limit = std::max<size_t>(256, (colliders.size() + bodies.size()) / 4);
    // Room for the walk of a logged sync, taken at every sync, the full ones too: the first
    // logged sync may come in a racing frame, long after the world was laid. The log holds
    // at most its limit; the walk's stack at most every object of the world, and it meets
    // each entry once.
    loggedScratch.reserve(changeLog.limit);
    stackScratch.reserve(world.ObjectCount());
    colliderMarks.reserve(colliders.size() / 64 + 1);
    bodyMarks.reserve(bodies.size() / 64 + 1);
    Transform::NextRound();
    if (full || !SyncLogged(changed)) SyncAll();
    changed.clear();
    Flush();
    syncedEpoch = Transform::ChangeEpoch();
}

// Copies the poses of awake, simulated bodies to their transforms. Kinematic bodies are left out,
// as they follow their transforms instead.
void PhysicsWorld::Impl::WriteBack() {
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
        // Without this the next Sync would take the body's own motion for a move by hand, reset
        // its interpolation pose and wake it, step after step. Going parents first, the captured
        // ancestors already hold their new values.
        b->snapshot.Capture(&t, nullptr);
        dynamics.updateSingleAabb(b->rigidBody.get());
    }
}

void PhysicsWorld::Impl::PurgeVanished() {
    for (size_t i = colliders.size(); i-- > 0;)
        if (!colliders[i]->collider) RemoveColliderEntry(*colliders[i]);
    for (size_t i = bodies.size(); i-- > 0;)
        if (!bodies[i]->body) RemoveBodyEntry(*bodies[i]);
}

void PhysicsWorld::Impl::Step(float dt) {
    // What moved is known from the change log; only entries whose components vanished without
    // their hooks (which no log can report) need a look at every entry, and that look is a
    // load each.
    PurgeVanished();
    Sync();
    std::vector<btBroadphaseProxy*>& simulated = simulatedScratch;
    simulated.clear();
    // Room for every body once: a runner thrown mid-race must not grow the list in its frame.
    simulated.reserve(bodies.size());
    broadphase.ReserveResting(bodies.size() + colliders.size());
    for (auto& b : bodies) {
        RigidBody* rb = b->body.Get();
        if (!rb) continue;
        if (!b->kinematic && b->inWorld)
            if (btBroadphaseProxy* proxy = b->rigidBody->getBroadphaseHandle()) simulated.push_back(proxy);
        glm::vec3 force = rb->PendingForce();
        rb->ClearPendingForce();
        if (b->kinematic || !b->inWorld || !AllFinite(force) || force == glm::vec3(0.0f)) continue;
        b->rigidBody->activate(true);
        // Bullet integrates the accumulated force over the one substep and then clears it.
        b->rigidBody->applyCentralForce(ToBt(force));
    }
    broadphase.simulated = &simulated;
    dynamics.simulated = &simulated;
    if (simulated.empty()) {
        // Nothing to simulate (most racing frames): of Bullet's step only the kinematic
        // bodies' motion (owed, see DynamicsWorld) and the broadphase's upkeep have any effect;
        // the rest walks every body and object for islands, contacts and sleep that no
        // kinematic body takes part in.
        dynamics.saveKinematicState(dt);
        broadphase.calculateOverlappingPairs(&dispatcher);
    } else {
        dynamics.stepSimulation(dt, 1, dt);
    }
    broadphase.simulated = nullptr;
    dynamics.simulated = nullptr;
    WriteBack();
    Sync();
    DetectTriggers();
}

}  // namespace engine
