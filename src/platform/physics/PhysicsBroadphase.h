#pragma once
// Private to the physics service: Bullet's dynamic tree broadphase and its world, changed for a
// world of many kinematic parts and few simulated bodies. Only the physics .cpp files include it.
#include <memory>
#include <vector>

#include "platform/physics/PhysicsInternal.h"

namespace engine {
namespace physics {

class Broadphase : public btDbvtBroadphase {
public:
    // A moving leaf holds this many more moves like its last before it is re-placed.
    static constexpr btScalar LOOKAHEAD_MOVES = 4;
    // Farther than this in one step is a teleport, not a motion (60 units a second at 60 Hz).
    static constexpr btScalar MAX_PREDICTED_MOVE = 1;

    // The proxies of the bodies the simulation moves, set for the step that searches for pairs.
    // Only a pair with such a body is one the simulation resolves (the world's pair filter
    // refuses the others), so the search starts from these alone: a step no longer walks the
    // tree of every kinematic limb against every other to find pairs it would refuse.
    const std::vector<btBroadphaseProxy*>* simulated = nullptr;

    // As Bullet's, but a moving leaf is widened along the way it has moved by the distance of
    // a few steps (Bullet's own prediction scales with the size of the bounds, not the motion):
    // a runner's parts keep their leaves for several frames instead of being re-placed in the
    // tree every frame.
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                 btDispatcher* dispatcher) override;
    // As Bullet's deferred pair search (the tree upkeep, moving still leaves to the fixed set,
    // the cleanup of pairs whose bounds parted), with the new pairs searched from `simulated`.
    void calculateOverlappingPairs(btDispatcher* dispatcher) override;
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;

    // As aabbTest, for a question only what moves with a body can answer (a static trigger):
    // the moving set's tree, and of the fixed set only the proxies of bodies and of what moves
    // with them, which rest there while they keep still. The fixed set's tree is mostly the
    // track (its road, obstacles, scenery) and is not walked.
    void MovingAabbTest(const btVector3& aabbMin, const btVector3& aabbMax, btBroadphaseAabbCallback& callback);
    // Room for `proxies` resting at once, so that a body coming to rest takes no allocation.
    void ReserveResting(size_t proxies) { m_resting.reserve(proxies); }

private:
    void Collide(btDispatcher* dispatcher);
    void Rest(btDbvtProxy* proxy);
    void Unrest(btDbvtProxy* proxy);
    std::vector<btDbvtProxy*> m_resting;
};

// Bullet's world with the bounds upkeep of a step cut down to the simulated bodies. The sync
// before each step has brought the bounds of every moved kinematic and static object to its
// pose, and whatever sets a pose outside the sync updates its bounds there; Bullet would
// compute them all again, every step, as a kinematic body never sleeps.
class DynamicsWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    // The simulated bodies' proxies while a step runs (the broadphase's list); outside a step,
    // every active object is updated as Bullet does.
    const std::vector<btBroadphaseProxy*>* simulated = nullptr;
    void updateAabbs() override;

    // The world's bodies. A step with no simulated body leaves the velocities of kinematic
    // bodies owed (BodyEntry::RestoreVelocity): only contacts and joints with a simulated body
    // read them in a step, and working them out is most of what a step of a racing frame costs.
    const std::vector<std::unique_ptr<BodyEntry>>* bodies = nullptr;
    void saveKinematicState(btScalar timeStep) override;
};

}  // namespace physics
}  // namespace engine
