#pragma once
// Transform: local position, rotation and scale under an optional parent.
//
// World values are derived from the parent chain on each read; the chains in this game are a
// few levels deep, so nothing is cached. Axes follow the engine convention: +z forward,
// +x right, +y up.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject& owner) : m_gameObject(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& GetGameObject() const { return *m_gameObject; }

    const glm::vec3& LocalPosition() const { return m_localPosition; }
    const glm::quat& LocalRotation() const { return m_localRotation; }
    const glm::vec3& LocalScale() const { return m_localScale; }
    void SetLocalPosition(const glm::vec3& p) {
        m_localPosition = p;
        MarkChanged();
    }
    void SetLocalRotation(const glm::quat& r) {
        m_localRotation = glm::normalize(r);
        MarkChanged();
    }
    void SetLocalScale(const glm::vec3& s) {
        m_localScale = s;
        MarkChanged();
    }

    // A counter that moves on whenever any transform (or anything a placement depends on)
    // changes: services that mirror placements (physics) skip their sync while it stands still.
    static uint64_t ChangeEpoch() { return s_changeEpoch; }
    static void MarkChanged() { ++s_changeEpoch; }

    glm::vec3 Position() const;
    glm::quat Rotation() const;
    glm::vec3 LossyScale() const;
    void SetPosition(const glm::vec3& world);
    void SetRotation(const glm::quat& world);
    void SetPositionAndRotation(const glm::vec3& world, const glm::quat& rotation);

    glm::vec3 Forward() const;
    glm::vec3 Right() const;
    glm::vec3 Up() const;

    glm::mat4 LocalToWorldMatrix() const;
    glm::mat4 WorldToLocalMatrix() const;
    glm::vec3 TransformPoint(const glm::vec3& local) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
    glm::vec3 TransformDirection(const glm::vec3& local) const;
    glm::vec3 InverseTransformDirection(const glm::vec3& world) const;

    // Turns the forward axis towards `target` with `worldUp` as the up hint.
    void LookAt(const glm::vec3& target, const glm::vec3& worldUp = {0, 1, 0});

    Transform* Parent() const { return m_parent; }
    // Re-parents; with `keepWorld` the world position and rotation stay as they were.
    void SetParent(Transform* parent, bool keepWorld = true);
    const std::vector<Transform*>& Children() const { return m_children; }
    int ChildCount() const { return static_cast<int>(m_children.size()); }
    Transform* GetChild(int index) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    Transform& Root();
    // A child (or deeper descendant, path "A/B/C") by name; null when absent.
    Transform* Find(const std::string& path) const;
    bool IsChildOf(const Transform& ancestor) const;

private:
    GameObject* m_gameObject;
    glm::vec3 m_localPosition{0.0f};
    glm::quat m_localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 m_localScale{1.0f};
    Transform* m_parent = nullptr;
    std::vector<Transform*> m_children;
    static inline uint64_t s_changeEpoch = 1;
};

// Rotation whose forward (+z) axis points along `forward`, with `up` as the up hint.
glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up = {0, 1, 0});
// Unity-style Euler angles in degrees (applied z, then x, then y).
glm::quat EulerDegrees(const glm::vec3& degrees);

}  // namespace engine
