// The broadphase: Bullet's dynamic tree, its pair search started from the simulated bodies
// only, and moving leaves widened by their motion.
#include "platform/physics/PhysicsBroadphase.h"

#include <utility>

namespace engine {
namespace physics {

namespace {

// The proxy lists of the tree's stages, as Bullet keeps them.
void ListAppend(btDbvtProxy* item, btDbvtProxy*& list) {
    item->links[0] = nullptr;
    item->links[1] = list;
    if (list) list->links[0] = item;
    list = item;
}

void ListRemove(btDbvtProxy* item, btDbvtProxy*& list) {
    if (item->links[0])
        item->links[0]->links[1] = item->links[1];
    else
        list = item->links[1];
    if (item->links[1]) item->links[1]->links[0] = item->links[0];
}

// Every leaf met by one proxy's bounds becomes a pair with it.
struct PairsOf : btDbvt::ICollide {
    Broadphase& broadphase;
    btDbvtProxy* proxy;
    PairsOf(Broadphase& b, btDbvtProxy* p) : broadphase(b), proxy(p) {}
    void Process(const btDbvtNode* leaf) override {
        auto* other = static_cast<btDbvtProxy*>(leaf->data);
        if (other == proxy) return;
        btDbvtProxy* a = proxy;
        btDbvtProxy* b = other;
        if (a > b) std::swap(a, b);
        broadphase.m_paircache->addOverlappingPair(a, b);
        ++broadphase.m_newpairs;
    }
};

// Hands each leaf's proxy to an aabbTest callback, as Bullet's own test does.
struct ToCallback : btDbvt::ICollide {
    btBroadphaseAabbCallback& callback;
    explicit ToCallback(btBroadphaseAabbCallback& c) : callback(c) {}
    void Process(const btDbvtNode* leaf) override { callback.process(static_cast<btDbvtProxy*>(leaf->data)); }
};

Owner* OwnerOfProxy(const btBroadphaseProxy* proxy) {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return object ? static_cast<Owner*>(object->getUserPointer()) : nullptr;
}

// Whether a proxy's object is a body or moves with one: it keeps that for its life, as a
// collider that changes owner is put in the world anew.
bool MovesWithABody(const Owner* o) {
    return o && (o->isBody || static_cast<const ColliderEntry*>(o)->owner != nullptr);
}

}  // namespace

void Broadphase::Rest(btDbvtProxy* proxy) {
    Owner* o = OwnerOfProxy(proxy);
    if (!MovesWithABody(o) || o->restingSlot >= 0) return;
    o->restingSlot = static_cast<int>(m_resting.size());
    m_resting.push_back(proxy);
}

void Broadphase::Unrest(btDbvtProxy* proxy) {
    Owner* o = OwnerOfProxy(proxy);
    if (!o || o->restingSlot < 0) return;
    const auto slot = static_cast<size_t>(o->restingSlot);
    o->restingSlot = -1;
    if (slot + 1 != m_resting.size()) {
        m_resting[slot] = m_resting.back();
        OwnerOfProxy(m_resting[slot])->restingSlot = static_cast<int>(slot);
    }
    m_resting.pop_back();
}

void Broadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    Unrest(static_cast<btDbvtProxy*>(proxy));
    btDbvtBroadphase::destroyProxy(proxy, dispatcher);
}

void Broadphase::MovingAabbTest(const btVector3& aabbMin, const btVector3& aabbMax,
                                btBroadphaseAabbCallback& callback) {
    ToCallback each(callback);
    const ATTRIBUTE_ALIGNED16(btDbvtVolume) bounds = btDbvtVolume::FromMM(aabbMin, aabbMax);
    m_sets[0].collideTV(m_sets[0].m_root, bounds, each);
    for (btDbvtProxy* proxy : m_resting)
        if (Intersect(proxy->leaf->volume, bounds)) callback.process(proxy);
}

void Broadphase::setAabb(btBroadphaseProxy* absproxy, const btVector3& aabbMin, const btVector3& aabbMax,
                         btDispatcher*) {
    auto* proxy = static_cast<btDbvtProxy*>(absproxy);
    ATTRIBUTE_ALIGNED16(btDbvtVolume) aabb = btDbvtVolume::FromMM(aabbMin, aabbMax);
    bool moved = false;
    if (proxy->stage == STAGECOUNT) {  // a still leaf wakes: back to the moving set
        Unrest(proxy);
        m_sets[1].remove(proxy->leaf);
        proxy->leaf = m_sets[0].insert(aabb, proxy);
        moved = true;
    } else {
        ++m_updates_call;
        if (Intersect(proxy->leaf->volume, aabb)) {
            const btVector3 velocity = (aabbMin - proxy->m_aabbMin) * LOOKAHEAD_MOVES;
            if (m_sets[0].update(proxy->leaf, aabb, velocity, gDbvtMargin)) {
                ++m_updates_done;
                moved = true;
            }
        } else {
            // Past its leaf in one step: a part smaller than its run in a frame (a sprinter's
            // arm), still a motion to predict, or the leaf is placed anew at every step; or
            // a teleport, with no motion to predict.
            const btVector3 move = aabbMin - proxy->m_aabbMin;
            if (move.length2() <= MAX_PREDICTED_MOVE * MAX_PREDICTED_MOVE)
                m_sets[0].update(proxy->leaf, aabb, move * LOOKAHEAD_MOVES, gDbvtMargin);
            else
                m_sets[0].update(proxy->leaf, aabb);
            ++m_updates_done;
            moved = true;
        }
    }
    ListRemove(proxy, m_stageRoots[proxy->stage]);
    proxy->m_aabbMin = aabbMin;
    proxy->m_aabbMax = aabbMax;
    proxy->stage = m_stageCurrent;
    ListAppend(proxy, m_stageRoots[m_stageCurrent]);
    if (moved) m_needcleanup = true;
}

void Broadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
    Collide(dispatcher);
    performDeferredRemoval(dispatcher);
}

void Broadphase::Collide(btDispatcher* dispatcher) {
    m_sets[0].optimizeIncremental(1 + (m_sets[0].m_leaves * m_dupdates) / 100);
    if (m_fixedleft) {
        const int count = 1 + (m_sets[1].m_leaves * m_fupdates) / 100;
        m_sets[1].optimizeIncremental(count);
        m_fixedleft = btMax<int>(0, m_fixedleft - count);
    }
    // Leaves that have not moved for a round of stages go to the fixed set.
    m_stageCurrent = (m_stageCurrent + 1) % STAGECOUNT;
    if (btDbvtProxy* current = m_stageRoots[m_stageCurrent]) {
        do {
            btDbvtProxy* next = current->links[1];
            ListRemove(current, m_stageRoots[current->stage]);
            ListAppend(current, m_stageRoots[STAGECOUNT]);
            m_sets[0].remove(current->leaf);
            ATTRIBUTE_ALIGNED16(btDbvtVolume) volume = btDbvtVolume::FromMM(current->m_aabbMin, current->m_aabbMax);
            current->leaf = m_sets[1].insert(volume, current);
            current->stage = STAGECOUNT;
            Rest(current);
            current = next;
        } while (current);
        m_fixedleft = m_sets[1].m_leaves;
        m_needcleanup = true;
    }
    // New pairs: each simulated body against both sets. A body at rest in the fixed set is
    // searched too, which Bullet would not do; its pairs are already cached, and finding one
    // again adds nothing.
    if (simulated)
        for (btBroadphaseProxy* p : *simulated) {
            auto* proxy = static_cast<btDbvtProxy*>(p);
            PairsOf pairs(*this, proxy);
            const btDbvtVolume volume = proxy->leaf->volume;
            m_sets[0].collideTV(m_sets[0].m_root, volume, pairs);
            m_sets[1].collideTV(m_sets[1].m_root, volume, pairs);
        }
    // Pairs whose leaves parted, a share of them per step.
    if (m_needcleanup) {
        btBroadphasePairArray& pairs = m_paircache->getOverlappingPairArray();
        if (pairs.size() > 0) {
            int ni = btMin(pairs.size(), btMax<int>(m_newpairs, (pairs.size() * m_cupdates) / 100));
            for (int i = 0; i < ni; ++i) {
                btBroadphasePair& pair = pairs[(m_cid + i) % pairs.size()];
                auto* a = static_cast<btDbvtProxy*>(pair.m_pProxy0);
                auto* b = static_cast<btDbvtProxy*>(pair.m_pProxy1);
                if (!Intersect(a->leaf->volume, b->leaf->volume)) {
                    m_paircache->removeOverlappingPair(a, b, dispatcher);
                    --ni;
                    --i;
                }
            }
            m_cid = pairs.size() > 0 ? (m_cid + ni) % pairs.size() : 0;
        }
    }
    ++m_pid;
    m_newpairs = 1;
    m_needcleanup = false;
    m_updates_ratio =
        m_updates_call > 0 ? static_cast<btScalar>(m_updates_done) / static_cast<btScalar>(m_updates_call) : 0;
    m_updates_done /= 2;
    m_updates_call /= 2;
}

void DynamicsWorld::updateAabbs() {
    if (!simulated) {
        btDiscreteDynamicsWorld::updateAabbs();
        return;
    }
    for (btBroadphaseProxy* proxy : *simulated) {
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (object->isActive()) updateSingleAabb(object);
    }
}

void DynamicsWorld::saveKinematicState(btScalar timeStep) {
    if (!bodies || timeStep == btScalar(0)) {
        btDiscreteDynamicsWorld::saveKinematicState(timeStep);
        return;
    }
    const bool owe = simulated && simulated->empty();
    for (const auto& b : *bodies) {
        btRigidBody* body = b->rigidBody.get();
        if (!b->inWorld || !body || !body->isKinematicObject() || body->getActivationState() == ISLAND_SLEEPING)
            continue;
        if (owe) {
            b->poseBeforeStep = body->getInterpolationWorldTransform();
            b->velocityStep = timeStep;
            b->velocityOwed = true;
            body->setInterpolationWorldTransform(body->getWorldTransform());
        } else {
            b->velocityOwed = false;
            body->saveKinematicState(timeStep);
        }
    }
}

}  // namespace physics
}  // namespace engine
