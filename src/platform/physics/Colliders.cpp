/*
 * Connects collider components to the physics world. Enabling a collider adds it there, and
 * disabling or destroying it takes it out. A setter returns early when the value is unchanged;
 * otherwise it stores the value and calls ShapeChanged, which asks the physics world to refresh
 * the collider. The Reflect functions bind the fields themselves, so a value written that way does
 * not pass through the setters.
 */
#include "platform/physics/Colliders.h"

#include "platform/loop/Engine.h"
#include "platform/object/World.h"
#include "platform/physics/PhysicsWorld.h"

namespace engine {

namespace {
// Content checks build objects in a world without an engine; they never reach physics.
PhysicsWorld* PhysicsOf(const Component& c) {
    World& world = c.GetWorld();
    return world.HasEngine() ? &world.GetEngine().GetPhysics() : nullptr;
}
}  // namespace

void Collider::SetTrigger(bool trigger) {
    if (trigger == m_isTrigger) return;
    m_isTrigger = trigger;
    ShapeChanged();
}

void Collider::SetCenter(const glm::vec3& center) {
    if (center == m_center) return;
    m_center = center;
    ShapeChanged();
}

void Collider::ShapeChanged() {
    // Without a handle there is nothing to refresh: the new value simply waits in the field until
    // the collider is added.
    if (!m_handle) return;
    if (PhysicsWorld* p = PhysicsOf(*this)) p->Refresh(*this);
}

void Collider::OnEnable() {
    if (PhysicsWorld* p = PhysicsOf(*this)) p->Add(*this);
}

void Collider::OnDisable() {
    if (!m_handle) return;
    if (PhysicsWorld* p = PhysicsOf(*this)) p->Remove(*this);
}

void Collider::OnDestroy() {
    // Destroying follows the same path as disabling; the handle test there makes it do nothing for
    // a collider that is not registered.
    OnDisable();
}

void BoxCollider::SetSize(const glm::vec3& size) {
    if (size == m_size) return;
    m_size = size;
    ShapeChanged();
}

void BoxCollider::Reflect(Reflector<BoxCollider>& r) {
    ReflectCollider(r);
    r.Field("size", &BoxCollider::m_size);
}

void SphereCollider::SetRadius(float radius) {
    if (radius == m_radius) return;
    m_radius = radius;
    ShapeChanged();
}

void SphereCollider::Reflect(Reflector<SphereCollider>& r) {
    ReflectCollider(r);
    r.Field("radius", &SphereCollider::m_radius);
}

void CapsuleCollider::SetRadius(float radius) {
    if (radius == m_radius) return;
    m_radius = radius;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
    if (height == m_height) return;
    m_height = height;
    ShapeChanged();
}

void CapsuleCollider::Reflect(Reflector<CapsuleCollider>& r) {
    ReflectCollider(r);
    r.Field("radius", &CapsuleCollider::m_radius).Field("height", &CapsuleCollider::m_height);
}

void MeshCollider::Reflect(Reflector<MeshCollider>& r) {
    ReflectCollider(r);
}

}  // namespace engine
