// Trigger volumes: overlaps found after each step, reported once per overlap to the
// components of both objects.
#include "platform/physics/PhysicsWorldInternal.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace engine {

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
        ColliderEntry* e = ColliderAt(other->getCollisionObject(), triggerFirst ? index1 : index0);
        if (!e || e == &trigger) return 0;
        Collider* c = Usable(*e);
        if (!c || !impl.LayersCollide(triggerLayer, LayerOf(c->GetGameObject()))) return 0;
        auto key = std::minmax(trigger.id, e->id);
        found.push_back({{key.first, key.second}, found.size(), PendingReport{trigger.collider, e->collider}});
        return 0;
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

void PhysicsWorld::Impl::DetectTriggers() {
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

}  // namespace engine
