// Ray casts and capsule overlaps: the world synced first, then asked through Bullet with
// callbacks that honour layer masks before any shape is tested.
#include <algorithm>
#include <cmath>
#include <glm/gtx/quaternion.hpp>
#include <map>
#include <utility>
#include <vector>

#include "platform/physics/PhysicsWorldInternal.h"

namespace engine {

namespace {

// Keeps the nearest accepted hit of one ray. needsCollision refuses whole proxies before their
// shapes are tested, and addSingleResult then judges the single collider that was struck, since a
// body let through may carry solids on other layers too.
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

    // A body passes if one of its solids is on the mask: solids on layers 3 and 5 give solidLayers
    // 40, and a mask of 8 shares a bit with it. A hit on the layer 5 solid is refused later, in
    // addSingleResult. Objects without an owner are never hit.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const Owner* o = OwnerOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
        if (!o) return false;
        return o->isBody ? Accept(*static_cast<const BodyEntry*>(o), mask)
                         : Accept(*static_cast<const ColliderEntry*>(o), mask, triggers);
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderEntry* e = ColliderAt(r.m_collisionObject, index);
        // A refused hit returns the fraction unchanged, so the ray is not shortened and a collider
        // behind the refused one can still be found.
        if (!e || !Accept(*e, mask, triggers) || r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        best = e;
        // A normal given in the object's space is turned by its rotation alone, as a direction has
        // no position.
        normal = normalInWorldSpace ? r.m_hitNormalLocal
                                    : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }
};

// Gathers each collider touching the probe once, with the smallest distance from `from` to its
// reported contact points, as one collider can yield several.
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
        // Bullet also reports pairs that are near but apart; a positive distance is a gap, so only
        // touching or penetrating shapes count.
        if (cp.getDistance() > 0.0f) return 0;
        // The probe can be on either side of the pair, so object, child index and contact point
        // must all be taken from the other side.
        bool probeFirst = w0->getCollisionObject() == probe;
        ColliderEntry* e = ColliderAt((probeFirst ? w1 : w0)->getCollisionObject(), probeFirst ? index1 : index0);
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
    // The negated comparisons also refuse NaN, which would slip through a plain `<=` test.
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
    // The fraction is of the clamped ray, not of `direction`: 0.25 along a 40 unit ray is 10
    // units, whatever the length of `direction`.
    hit.distance = callback.m_closestHitFraction * distance;
    hit.point = origin + dir * hit.distance;
    glm::vec3 n = ToGlm(callback.normal);
    // A normal too short to normalize is replaced by one facing back along the ray.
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
    // Bullet's capsule height runs between the centres of its end spheres, along Y: points at y 0
    // and 2 with radius 0.5 give height 2, centred at 1, reaching from -0.5 to 2.5.
    btCapsuleShape shape(r, length);
    // Coinciding points give no axis to divide by its length; the capsule is then a sphere and
    // needs no rotation.
    glm::quat rotation = length > 1e-6f ? glm::rotation(glm::vec3(0, 1, 0), axis / length) : glm::quat(1, 0, 0, 0);
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(Pose((point0 + point1) * 0.5f, rotation));
    CapsuleOverlap callback(layerMask, &probe, point0);
    m_impl->dynamics.contactTest(&probe, callback);
    std::vector<std::pair<float, ColliderEntry*>> sorted;
    for (auto& [e, d] : callback.nearest) sorted.push_back({d, e});
    // The map is ordered by address, which can differ between runs; sorting by distance, then by
    // id for ties, makes the result repeatable.
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second->id < b.second->id;
    });
    for (auto& [d, e] : sorted)
        if (Collider* c = e->collider.Get()) out.push_back(c);
    return out;
}

}  // namespace engine
