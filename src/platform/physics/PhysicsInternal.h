#pragma once
// Private to the physics service: the Bullet objects behind each component, and the world
// that owns them. Only the physics .cpp files include this header.
#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-variable"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wdeprecated-copy"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wclass-memaccess"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <btBulletDynamicsCommon.h>
#pragma GCC diagnostic pop

#include "platform/object/Ref.h"
#include "platform/physics/Colliders.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/spline/VolumeMeshBuilder.h"

namespace engine {

class GameObject;
class Transform;

namespace physics {

inline btVector3 ToBt(const glm::vec3& v) {
    return {v.x, v.y, v.z};
}
inline glm::vec3 ToGlm(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(const glm::quat& q) {
    return {q.x, q.y, q.z, q.w};
}
inline glm::quat ToGlm(const btQuaternion& q) {
    return glm::quat(q.w(), q.x(), q.y(), q.z());
}

// The local values of a transform and its ancestors as last pushed to Bullet. Comparing is a
// few loads per level and needs no maths, which is what lets every query re-check hundreds
// of objects. Only live transforms are dereferenced; the stored pointers are only compared.
class ChainSnapshot {
public:
    enum class Change { None, Moved, Reparented };
    // Compares the chain from `from` up to (not including) `stop`, or to the root when `stop`
    // is null, taking the new local values on the way: after Moved (or None) the snapshot is
    // current. After Reparented it is partly written: capture or invalidate it.
    Change Update(const Transform* from, const Transform* stop);
    void Capture(const Transform* from, const Transform* stop);
    void Invalidate() { m_valid = false; }

private:
    struct Link {
        const Transform* transform;
        const Transform* parent;
        glm::vec3 position;
        glm::quat rotation;
        glm::vec3 scale;
    };
    Link& At(size_t i) { return i < INLINE ? m_inline[i] : m_overflow[i - INLINE]; }
    // Most chains are two or three levels deep: kept inline, a compare touches no other memory.
    static constexpr size_t INLINE = 4;
    std::array<Link, INLINE> m_inline;
    std::vector<Link> m_overflow;
    size_t m_count = 0;
    bool m_valid = false;
};

struct BodyEntry;

// What a Bullet object's user pointer leads to.
struct Owner {
    bool isBody;
    uint64_t id;                    // registration order, never reused: pairs and reports are keyed by it
    Owner* nextOnObject = nullptr;  // the other entries of the same object
    Ref<GameObject> object;         // whose slot heads that list, while linked
    int restingSlot = -1;           // in Broadphase::resting, while its proxy rests there
};

// Triangles and the collision tree over them, shared by every mesh collider with the same
// triangles: a track uses each chunk's road many times over, level after level, and the tree
// is by far the dearest part of building a level's physics.
struct TriangleMesh {
    std::vector<btScalar> vertices;
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> array;
    std::unique_ptr<btBvhTriangleMeshShape> shape;
    size_t bytes = 0;      // the heap it holds: the arrays and the tree's nodes
    uint64_t lastUse = 0;  // when a collider last asked for it, in cache lookups
};

struct MeshShapeData {
    std::shared_ptr<TriangleMesh> triangles;
    int revision = -1;
    Ref<VolumeMeshBuilder> builder;
};

struct ColliderEntry : Owner {
    enum class Role { None, Solid, Standalone };

    Ref<Collider> collider;
    size_t index = 0;            // in Impl::colliders
    BodyEntry* owner = nullptr;  // the body it moves with, if any
    Role role = Role::None;
    bool isMesh = false;
    bool trigger = false;        // as last attached
    bool listedTrigger = false;  // in Impl::triggers

    std::unique_ptr<btCollisionShape> shape;  // built at `builtScale`
    std::unique_ptr<MeshShapeData> mesh;
    glm::vec3 builtScale{0.0f};
    std::unique_ptr<btCollisionObject> object;  // Standalone only
    bool inWorld = false;
    int simLayer = 0;
    int childIndex = -1;  // Solid only: its place in the owner's compound

    ChainSnapshot snapshot;  // Standalone: to the root; Solid: up to the owner's object
    bool ownerDirty = true;
    bool shapeDirty = true;
};

struct JointEntry;

struct BodyEntry : Owner {
    Ref<RigidBody> body;
    // The layers of the solids as last synced: a query whose mask misses them all skips the body.
    uint32_t solidLayers = 0;
    size_t index = 0;
    std::unique_ptr<btRigidBody> rigidBody;
    std::unique_ptr<btCompoundShape> compound;
    btEmptyShape empty;
    std::vector<ColliderEntry*> solids;  // in compound child order
    bool inWorld = false;
    bool kinematic = true;  // as last built
    int simLayer = 0;
    glm::vec3 scale{1.0f};
    ChainSnapshot snapshot;
    bool dirty = true;           // its shape (the solids) must be built anew
    bool settingsDirty = false;  // only its mass, kinematic switch, drag or gravity changed
    std::vector<JointEntry*> joints;
    // A kinematic body's velocity is its move over the last step. Nothing reads it in a step
    // without simulated bodies, so such a step keeps the pose it started from and the velocity
    // is worked out when asked for (RestoreVelocity), from the same poses Bullet would use.
    btTransform poseBeforeStep;
    btScalar velocityStep = 0;
    bool velocityOwed = false;
    void RestoreVelocity();
};

struct JointEntry {
    Ref<RagdollJoint> joint;
    size_t index = 0;
    BodyEntry* a = nullptr;
    BodyEntry* b = nullptr;
    std::unique_ptr<btConeTwistConstraint> constraint;
    bool inWorld = false;
    bool dirty = true;
};

inline void BodyEntry::RestoreVelocity() {
    if (!velocityOwed || !rigidBody) return;
    velocityOwed = false;
    btVector3 linear, angular;
    btTransformUtil::calculateVelocity(poseBeforeStep, rigidBody->getInterpolationWorldTransform(), velocityStep,
                                       linear, angular);
    rigidBody->setLinearVelocity(linear);
    rigidBody->setAngularVelocity(angular);
    rigidBody->setInterpolationLinearVelocity(linear);
    rigidBody->setInterpolationAngularVelocity(angular);
}

}  // namespace physics
}  // namespace engine
