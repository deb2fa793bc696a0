#pragma once
// Transform: local position, rotation and scale under an optional parent.
//
// World values are derived from the parent chain. World position, rotation and scale are kept
// once read, until this transform or one above it changes: a runner's limbs are read many
// times a frame (physics, look-ahead, the camera) while only their local poses move. A kept
// value is the very value the walk up the chain gives. Axes follow the engine convention:
// +z forward, +x right, +y up.
#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

#include "platform/object/Ref.h"

namespace engine {

class GameObject;
class World;

// The objects of one world whose transforms (or layers) changed since its mirror last caught
// up. A mirror that re-checks only these, and their subtrees, pays for what moved instead of
// for the size of the world.
struct TransformChangeLog {
    const World* world = nullptr;
    std::vector<Ref<GameObject>> objects;
    // Past this many entries the log stops growing and reads as overflowed: a full re-check
    // is then as cheap as walking the log.
    size_t limit = 1024;
    bool overflowed = false;
};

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
        Touch();
    }
    void SetLocalRotation(const glm::quat& r) {
        m_localRotation = glm::normalize(r);
        Touch();
    }
    void SetLocalScale(const glm::vec3& s) {
        m_localScale = s;
        Touch();
    }

    // A counter that moves on whenever any transform (or anything a placement depends on)
    // changes: services that mirror placements (physics) skip their sync while it stands still.
    static uint64_t ChangeEpoch() { return s_changeEpoch; }
    // A change that cannot be pinned on one object: mirrors must re-check everything.
    static void MarkChanged() { s_untrackedEpoch = ++s_changeEpoch; }
    // The epoch of the latest MarkChanged(); a mirror synced at an older epoch needs a full pass.
    static uint64_t UntrackedChangeEpoch() { return s_untrackedEpoch; }
    // A change to this object's placement (or to what a mirror reads from it, like its layer):
    // it lands in the logs of its world, once per round.
    void Touch() {
        m_version = ++s_changeEpoch;
        if (m_watched) ++s_watchedEpoch;
        if (m_subtreeCached) ForgetWorld();
        if (m_loggedRound != s_logRound) Log();
    }
    // Measures derived from a few placements (the track's length table from its chunk splines)
    // can be kept while none of them moves: Watch() flags this transform and its ancestors, and
    // WatchedEpoch() moves on whenever a flagged one changes (or is reparented), so the keeper
    // checks one number instead of walking every placement. Flags stay for the object's life;
    // a flag no one needs any more only costs a needless refresh.
    void Watch();
    static uint64_t WatchedEpoch() { return s_watchedEpoch; }
    // A change to what such a measure reads that is not a placement (points, a list, an
    // object going away).
    static void MarkWatchedChanged() { ++s_watchedEpoch; }
    // The epoch of this transform's latest local change (or reparenting): a cache of a world
    // placement stays right while every transform up its chain keeps its version.
    uint64_t Version() const { return m_version; }
    // Logs receive the touched objects of their world until they are unregistered. A log
    // owner that has consumed its entries calls NextRound(), after which an object touched
    // again is logged again (in every log: the others may hold it already, which is harmless).
    static void RegisterLog(TransformChangeLog& log);
    static void UnregisterLog(TransformChangeLog& log);
    static void NextRound() { ++s_logRound; }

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
    uint64_t m_loggedRound = 0;
    uint64_t m_version = 0;
    bool m_watched = false;
    // Kept world values (see the top): a bit per value held. m_subtreeCached is true when this
    // transform or one below it holds any, and then so is its parent's, so forgetting a
    // subtree stops where nothing below is held.
    enum : uint8_t { KEPT_POSITION = 1, KEPT_ROTATION = 2, KEPT_SCALE = 4 };
    mutable uint8_t m_kept = 0;
    mutable bool m_subtreeCached = false;
    mutable glm::vec3 m_worldPosition{0.0f};
    mutable glm::quat m_worldRotation{1.0f, 0.0f, 0.0f, 0.0f};
    mutable glm::vec3 m_worldScale{1.0f};
    void Keep(uint8_t bit) const;
    void ForgetWorld();
    void Log();
    static inline uint64_t s_changeEpoch = 1;
    static inline uint64_t s_untrackedEpoch = 1;
    static inline uint64_t s_logRound = 1;
    static inline uint64_t s_watchedEpoch = 1;
    static inline std::vector<TransformChangeLog*> s_logs;
};

// The versions of a transform and the ones above it, recorded to tell later, with loads only,
// that none of them has changed (or been reparented) since: a world placement worked out from
// them then still holds. Chains deeper than DEPTH are never told unchanged.
class ChainVersions {
public:
    static constexpr size_t DEPTH = 4;
    void Record(const Transform& from);
    bool Unchanged(const Transform& from) const;
    void Forget() { m_length = 0; }

private:
    std::array<const Transform*, DEPTH> m_chain{};
    std::array<uint64_t, DEPTH> m_versions{};
    size_t m_length = 0;  // 0: nothing recorded (or a chain too deep)
};

// Rotation whose forward (+z) axis points along `forward`, with `up` as the up hint.
glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up = {0, 1, 0});
// Unity-style Euler angles in degrees (applied z, then x, then y).
glm::quat EulerDegrees(const glm::vec3& degrees);

}  // namespace engine
