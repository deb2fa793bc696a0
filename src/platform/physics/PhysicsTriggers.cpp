// Trigger volumes: overlaps found after each step, reported once per overlap to the
// components of both objects.
#include <algorithm>
#include <utility>
#include <vector>

#include "platform/physics/PhysicsWorldInternal.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#pragma GCC diagnostic pop

namespace engine {

namespace {

// Whether two convex shapes overlap, touching included: the question a trigger asks, and all
// it asks. Bullet's contact test answers it by a penetration depth (GJK, then EPA whenever the
// shapes overlap), which is what a runner's volume riding over its own limbs would pay for
// every limb every step. The answer is the same: the shapes are their margin-less cores grown
// by their margins, so they overlap when the cores meet or lie within the margins' reach.
// `decided` is false only when GJK gives up; the caller then asks Bullet in full.
bool ConvexOverlap(const btConvexShape& a, const btTransform& poseA, const btConvexShape& b, const btTransform& poseB,
                   bool& decided) {
    decided = true;
    // A box holding the other's bounds (in the box's frame) within its core holds the whole
    // shape; bounds clear of the whole box keep it out. Either way no GJK is needed.
    if (a.getShapeType() == BOX_SHAPE_PROXYTYPE) {
        const auto& box = static_cast<const btBoxShape&>(a);
        btVector3 min, max;
        b.getAabb(poseA.inverseTimes(poseB), min, max);
        const btVector3 outer = box.getHalfExtentsWithMargin();
        const btVector3 core = box.getHalfExtentsWithoutMargin();
        bool inside = true;
        for (int i = 0; i < 3; ++i) {
            if (min[i] > outer[i] || max[i] < -outer[i]) return false;
            inside = inside && min[i] >= -core[i] && max[i] <= core[i];
        }
        if (inside) return true;
    }
    btGjkEpaSolver2::sResults result;
    const btVector3 guess = poseB.getOrigin() - poseA.getOrigin();
    if (btGjkEpaSolver2::Distance(&a, poseA, &b, poseB, guess, result))
        return result.distance <= a.getMargin() + b.getMargin();
    decided = result.status == btGjkEpaSolver2::sResults::Penetrating;
    return decided;
}

}  // namespace

struct PhysicsWorld::Impl::TriggerCallback : btCollisionWorld::ContactResultCallback {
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
        Report(other->getCollisionObject(), triggerFirst ? index1 : index0);
        return 0;
    }

    void Report(const btCollisionObject* object, int index) {
        ColliderEntry* e = ColliderAt(object, index);
        if (!e || e == &trigger) return;
        Collider* c = Usable(*e);
        if (!c || !impl.LayersCollide(triggerLayer, LayerOf(c->GetGameObject()))) return;
        auto key = std::minmax(trigger.id, e->id);
        found.push_back({{key.first, key.second}, found.size(), PendingReport{trigger.collider, e->collider}});
    }
};

// A convex trigger's overlaps: the objects whose bounds meet its own (the same candidates and
// the same filter as Bullet's contact test), each convex part tested by ConvexOverlap. What
// the quick test cannot settle (a concave shape, a GJK failure) goes to Bullet's pair test.
struct PhysicsWorld::Impl::TriggerSweep : btBroadphaseAabbCallback {
    TriggerCallback& exact;
    const btConvexShape& shape;
    const btTransform& pose;
    btVector3 min, max;
    TriggerSweep(TriggerCallback& e, const btConvexShape& s, const btTransform& p) : exact(e), shape(s), pose(p) {
        shape.getAabb(pose, min, max);
    }

    bool process(const btBroadphaseProxy* proxy) override {
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (object == exact.trigger.object.get()) return true;
        if (!exact.needsCollision(const_cast<btBroadphaseProxy*>(proxy))) return true;
        const btCollisionShape* other = object->getCollisionShape();
        const btTransform& otherPose = object->getWorldTransform();
        if (other->getShapeType() == EMPTY_SHAPE_PROXYTYPE) return true;
        if (other->isCompound()) {
            const auto* compound = static_cast<const btCompoundShape*>(other);
            for (int i = 0; i < compound->getNumChildShapes(); ++i)
                if (!Part(object, *compound->getChildShape(i), otherPose * compound->getChildTransform(i), i)) {
                    Exact(object);
                    return true;
                }
        } else if (!Part(object, *other, otherPose, -1)) {
            Exact(object);
        }
        return true;
    }

    // False when the part needs Bullet's own test (before anything of the object is reported).
    bool Part(btCollisionObject* object, const btCollisionShape& part, const btTransform& partPose, int index) {
        if (!part.isConvex()) return false;
        btVector3 partMin, partMax;
        part.getAabb(partPose, partMin, partMax);
        if (!TestAabbAgainstAabb2(min, max, partMin, partMax)) return true;
        bool decided = true;
        bool overlap = ConvexOverlap(shape, pose, static_cast<const btConvexShape&>(part), partPose, decided);
        if (!decided) return false;
        if (overlap) exact.Report(object, index);
        return true;
    }

    void Exact(btCollisionObject* object) {
        // Reports already made for this object are made again: a pair is kept once anyway.
        exact.impl.dynamics.contactPairTest(exact.trigger.object.get(), object, exact);
    }
};

PhysicsWorld::Impl::Listeners PhysicsWorld::Impl::ListenersOf(const Collider* c) {
    Listeners out;
    if (!c) return out;
    out.objects[out.count++] = Ref<GameObject>(c->GetGameObject());
    if (auto* e = static_cast<ColliderEntry*>(c->Handle()); e && e->owner)
        if (RigidBody* rb = e->owner->body.Get(); rb && &rb->GetGameObject() != &c->GetGameObject())
            out.objects[out.count++] = Ref<GameObject>(rb->GetGameObject());
    return out;
}

void PhysicsWorld::Impl::Deliver(const Listeners& targets, const Ref<Collider>& argument) {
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

void PhysicsWorld::Impl::ListTrigger(ColliderEntry& e) {
    if (e.listedTrigger) return;
    e.listedTrigger = true;
    triggers.push_back(&e);
    triggersUnsorted = true;
}

void PhysicsWorld::Impl::SortTriggers() {
    if (!triggersUnsorted) return;
    triggersUnsorted = false;
    std::erase_if(triggers, [](ColliderEntry* e) {
        if (e->trigger) return false;
        e->listedTrigger = false;
        return true;
    });
    std::sort(triggers.begin(), triggers.end(),
              [](const ColliderEntry* a, const ColliderEntry* b) { return a->index < b->index; });
}

void PhysicsWorld::Impl::DetectTriggers() {
    std::vector<Found>& found = foundScratch;
    found.clear();
    // In the colliders' order, as a walk over them all would meet the triggers: the first
    // report of a pair is the one kept.
    SortTriggers();
    for (ColliderEntry* e : triggers) {
        if (!e->trigger || !e->inWorld || e->role != ColliderEntry::Role::Standalone) continue;
        Collider* c = Usable(*e);
        if (!c) continue;
        TriggerCallback callback(*this, *e, LayerOf(c->GetGameObject()), found);
        const btCollisionShape* shape = e->object->getCollisionShape();
        if (shape->isConvex()) {
            TriggerSweep sweep(callback, static_cast<const btConvexShape&>(*shape), e->object->getWorldTransform());
            // A trigger that moves with no body reports only what moves with one.
            if (BodyRelated(e))
                broadphase.aabbTest(sweep.min, sweep.max, sweep);
            else
                broadphase.MovingAabbTest(sweep.min, sweep.max, sweep);
        } else {
            dynamics.contactTest(e->object.get(), callback);
        }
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
    for (const PendingReport& r : entered)
        listeners.push_back({ListenersOf(r.trigger.Get()), ListenersOf(r.other.Get())});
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

}  // namespace engine
