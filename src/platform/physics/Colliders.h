#pragma once
// Colliders: the shapes physics sees on an object, on the object's layer (0..31).
//
// A collider on an object with a RigidBody (on itself or the nearest parent that has one)
// moves with that body; any other collider is static and follows its transform, which is
// read again before every step and every query, so a collider moved earlier in the frame is
// where the query looks. A trigger collider does not push anything; it reports each new
// overlap once, through OnTriggerEnter on the components of both objects, when at least one
// of the two colliders belongs to a rigid body (kinematic ones count).
//
// Trigger reports are per pair of colliders: a body with three colliders entering a trigger
// makes three entries (game code that wants one per body keeps its own guard). Each entry is
// heard on the collider's object and, when the collider belongs to a body on an ancestor, on
// the body's object too. Triggers of the same body do not report each other. A pair is
// reported again only after it has stopped overlapping at some step.
//
// The layer used for trigger reports and queries is each collider's own object layer, read
// afresh every time; the simulation (which bodies push which) uses the layer of the body's
// object. Layers outside 0..31 count as layer 0.
#include <glm/glm.hpp>

#include "platform/content/Reflection.h"
#include "platform/object/Component.h"

namespace engine {

class PhysicsWorld;
struct MeshData;

class Collider : public Component {
public:
    bool IsTrigger() const { return m_isTrigger; }
    void SetTrigger(bool trigger);
    // Offset of the shape's centre from the object's origin, in the object's local space.
    const glm::vec3& Center() const { return m_center; }
    void SetCenter(const glm::vec3& center);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // The physics world's handle of this collider (internal to the physics service).
    void* Handle() const { return m_handle; }
    void SetHandle(void* handle) { m_handle = handle; }

protected:
    template <class T>
    static void ReflectCollider(Reflector<T>& r) {
        r.Field("isTrigger", &Collider::m_isTrigger).Field("center", &Collider::m_center);
    }
    // Tells the physics world that the shape changed.
    void ShapeChanged();

private:
    bool m_isTrigger = false;
    glm::vec3 m_center{0.0f};
    void* m_handle = nullptr;
};

class BoxCollider : public Collider {
public:
    const glm::vec3& Size() const { return m_size; }
    void SetSize(const glm::vec3& size);
    static void Reflect(Reflector<BoxCollider>& r);

private:
    glm::vec3 m_size{1.0f};
};

class SphereCollider : public Collider {
public:
    float Radius() const { return m_radius; }
    void SetRadius(float radius);
    static void Reflect(Reflector<SphereCollider>& r);

private:
    float m_radius = 0.5f;
};

// Upright (along local y): `height` is the whole length, end caps included.
class CapsuleCollider : public Collider {
public:
    float Radius() const { return m_radius; }
    float Height() const { return m_height; }
    void SetRadius(float radius);
    void SetHeight(float height);
    static void Reflect(Reflector<CapsuleCollider>& r);

private:
    float m_radius = 0.5f;
    float m_height = 2.0f;
};

// A triangle mesh: the mesh of a builder on the same object (a road), always static, even
// below a body. A new build of the builder (its Revision) is picked up at the next query or step.
class MeshCollider : public Collider {
public:
    static void Reflect(Reflector<MeshCollider>& r);
};

}  // namespace engine
