/*
 * Composes position, rotation and scale along a parent chain and keeps derived world values until
 * something they depend on changes. World setters convert their input into the parent's space,
 * store it as a local value and call Touch(), which advances the version and epoch counters, drops
 * the kept values below and logs the object for its world's mirrors. Position, rotation and scale
 * getters work up through the parent on a miss and store the result with Keep(). SetParent()
 * relinks the tree and goes through the same Touch(), so no value from the old chain survives.
 */
#include "platform/object/Transform.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <stdexcept>
#include <string_view>

#include "platform/object/GameObject.h"
#include "platform/object/World.h"

namespace engine {

glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up) {
    float len = glm::length(forward);
    // A direction too short to normalise gives the identity instead of dividing by almost zero.
    if (len < 1e-6f) return glm::quat(1, 0, 0, 0);
    glm::vec3 f = forward / len;
    glm::vec3 hint = up;
    // The cross product vanishes when the hint is zero or parallel to f, so another axis steps in.
    // Looking straight up, f = (0,1,0), takes the hint (0,0,-1), which gives r = (1,0,0) and u =
    // (0,0,-1).
    if (glm::length(glm::cross(hint, f)) < 1e-6f)
        hint = std::abs(f.y) < 0.99f ? glm::vec3(0, 1, 0) : glm::vec3(0, 0, -1);
    glm::vec3 r = glm::normalize(glm::cross(hint, f));
    glm::vec3 u = glm::cross(f, r);
    glm::mat3 basis(r, u, f);  // columns: the images of +x, +y, +z
    return glm::normalize(glm::quat_cast(basis));
}

glm::quat EulerDegrees(const glm::vec3& degrees) {
    glm::vec3 r = glm::radians(degrees);
    glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    // The rightmost factor acts first. With (90, 90, 0) the x turn sends +z to -y, and the y turn
    // then leaves it there; the other order would end at +x.
    return glm::normalize(qy * qx * qz);
}

void Transform::RegisterLog(TransformChangeLog& log) {
    // A log listed twice would receive each object twice. The list holds plain pointers, so a log
    // must be unregistered before it goes away.
    if (std::find(s_logs.begin(), s_logs.end(), &log) == s_logs.end()) s_logs.push_back(&log);
}

void Transform::UnregisterLog(TransformChangeLog& log) {
    std::erase(s_logs, &log);
}

void ChainVersions::Record(const Transform& from) {
    size_t i = 0;
    for (const Transform* t = &from; t; t = t->Parent(), ++i) {
        // Four transforms fit; a fifth resets the length to 0, which Unchanged() answers with
        // false at its first step.
        if (i >= DEPTH) {
            m_length = 0;
            return;
        }
        m_chain[i] = t;
        m_versions[i] = t->Version();
    }
    m_length = i;
}

// Walks the live chain and only compares the recorded pointers without following them, so a
// recorded parent that is gone is not read. The final length test catches a chain that has become
// shorter.
bool ChainVersions::Unchanged(const Transform& from) const {
    size_t i = 0;
    for (const Transform* t = &from; t; t = t->Parent(), ++i)
        if (i >= m_length || m_chain[i] != t || m_versions[i] != t->Version()) return false;
    return i == m_length;
}

void Transform::Watch() {
    // The whole chain every time: a flagged object may have been moved under new parents.
    for (Transform* t = this; t; t = t->m_parent) t->m_watched = true;
}

void Transform::Log() {
    // Stamped even if no log takes the object, so further touches in this round skip the loop.
    m_loggedRound = s_logRound;
    const World* world = &m_gameObject->GetWorld();
    for (TransformChangeLog* log : s_logs) {
        if (log->world != world || log->overflowed) continue;
        // With a limit of 1024, the 1025th object empties the log and sets the flag; later objects
        // are then skipped.
        if (log->objects.size() >= log->limit) {
            log->overflowed = true;
            log->objects.clear();
            continue;
        }
        log->objects.emplace_back(m_gameObject);
    }
}

void Transform::Keep(uint8_t bit) const {
    m_kept |= bit;
    // Stops at the first flagged ancestor, since everything above a flagged transform is flagged
    // too.
    for (const Transform* t = this; t && !t->m_subtreeCached; t = t->m_parent) t->m_subtreeCached = true;
}

// Ancestors keep their flag even if nothing below them is held any more; that costs a needless
// visit later but never leaves a stale value.
void Transform::ForgetWorld() {
    m_subtreeCached = false;
    m_kept = 0;
    for (Transform* child : m_children)
        if (child->m_subtreeCached) child->ForgetWorld();
}

glm::vec3 Transform::Position() const {
    if (!m_parent) return m_localPosition;
    if (!(m_kept & KEPT_POSITION)) {
        // TransformPoint() works from local values all the way up, so this does not depend on what
        // the parent has kept.
        m_worldPosition = m_parent->TransformPoint(m_localPosition);
        Keep(KEPT_POSITION);
    }
    return m_worldPosition;
}

glm::quat Transform::Rotation() const {
    if (!m_parent) return m_localRotation;
    if (!(m_kept & KEPT_ROTATION)) {
        m_worldRotation = glm::normalize(m_parent->Rotation() * m_localRotation);
        Keep(KEPT_ROTATION);
    }
    return m_worldRotation;
}

glm::vec3 Transform::LossyScale() const {
    if (!m_parent) return m_localScale;
    if (!(m_kept & KEPT_SCALE)) {
        // A per-axis product that ignores rotation. Under a parent scaled (2,1,1), a child turned
        // 90 degrees about z still reads 2 on x, though its x axis lies along the parent's
        // unstretched y.
        m_worldScale = m_parent->LossyScale() * m_localScale;
        Keep(KEPT_SCALE);
    }
    return m_worldScale;
}

void Transform::SetPosition(const glm::vec3& world) {
    m_localPosition = m_parent ? m_parent->InverseTransformPoint(world) : world;
    Touch();
}

void Transform::SetRotation(const glm::quat& world) {
    // World is parent times local, so the parent's inverse goes on the left.
    m_localRotation = m_parent ? glm::normalize(glm::inverse(m_parent->Rotation()) * world) : glm::normalize(world);
    Touch();
}

void Transform::SetPositionAndRotation(const glm::vec3& world, const glm::quat& rotation) {
    SetPosition(world);
    SetRotation(rotation);
}

glm::vec3 Transform::Forward() const {
    return Rotation() * glm::vec3(0, 0, 1);
}
glm::vec3 Transform::Right() const {
    return Rotation() * glm::vec3(1, 0, 0);
}
glm::vec3 Transform::Up() const {
    return Rotation() * glm::vec3(0, 1, 0);
}

glm::mat4 Transform::LocalToWorldMatrix() const {
    glm::mat4 local = glm::translate(glm::mat4(1.0f), m_localPosition) * glm::mat4_cast(m_localRotation) *
                      glm::scale(glm::mat4(1.0f), m_localScale);
    // Rebuilt up the chain on each call. The product keeps the shear that LossyScale() cannot
    // express.
    return m_parent ? m_parent->LocalToWorldMatrix() * local : local;
}

glm::mat4 Transform::WorldToLocalMatrix() const {
    return glm::inverse(LocalToWorldMatrix());
}

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
    glm::vec3 p = m_localRotation * (local * m_localScale) + m_localPosition;
    return m_parent ? m_parent->TransformPoint(p) : p;
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
    // The ancestors are undone first, from the root down, then this level in reverse order:
    // translation, rotation, scale. At position 10 with scale 2 on x, world x 14 becomes 4, then
    // 2.
    glm::vec3 p = m_parent ? m_parent->InverseTransformPoint(world) : world;
    glm::vec3 unrotated = glm::inverse(m_localRotation) * (p - m_localPosition);
    // A flattened axis has no inverse, so it reads 0 rather than infinity or NaN.
    auto safeDiv = [](float v, float s) { return std::abs(s) > 1e-12f ? v / s : 0.0f; };
    return {safeDiv(unrotated.x, m_localScale.x), safeDiv(unrotated.y, m_localScale.y),
            safeDiv(unrotated.z, m_localScale.z)};
}

glm::vec3 Transform::TransformDirection(const glm::vec3& local) const {
    return Rotation() * local;
}

glm::vec3 Transform::InverseTransformDirection(const glm::vec3& world) const {
    return glm::inverse(Rotation()) * world;
}

void Transform::LookAt(const glm::vec3& target, const glm::vec3& worldUp) {
    glm::vec3 dir = target - Position();
    // Without this, LookRotation() would return the identity and snap the object round when the
    // target sits on it.
    if (glm::length(dir) < 1e-6f) return;
    SetRotation(LookRotation(dir, worldUp));
}

void Transform::SetParent(Transform* parent, bool keepWorld) {
    if (parent == m_parent) return;
    // Starts at the new parent itself, so parenting to oneself throws too, and does so before any
    // link has changed.
    for (Transform* p = parent; p; p = p->m_parent)
        if (p == this)
            throw std::logic_error("SetParent: '" + m_gameObject->Name() + "' cannot become its own descendant");
    // The world pose is only read back when it is kept: a build or a destruction, which keep
    // local values, should not walk the parent chain three times per object.
    glm::vec3 worldPos{0.0f}, worldScale{1.0f};
    glm::quat worldRot{1.0f, 0.0f, 0.0f, 0.0f};
    if (keepWorld) {
        worldPos = Position();
        worldRot = Rotation();
        worldScale = LossyScale();
    }
    // A detached object stays in the scene it was in, not whichever scene is active later.
    int scene = m_parent && !parent ? m_gameObject->Scene() : -1;
    if (m_parent) std::erase(m_parent->m_children, this);
    m_parent = parent;
    // Must come before the link to the new parent's list: it clears the flags of the moved
    // subtree, and a flagged child under an unflagged parent would make Keep() stop too early.
    Touch();
    if (m_parent) m_parent->m_children.push_back(this);
    if (scene >= 0) m_gameObject->GetWorld().AssignScene(*m_gameObject, scene);
    if (keepWorld) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        // World scale 3 under a parent scale of -2 becomes local -1.5; under 0 it stays 3.
        glm::vec3 parentScale = m_parent ? m_parent->LossyScale() : glm::vec3(1.0f);
        // A mirrored (negative) parent axis flips the child's; a flattened (zero) one cannot
        // be undone, so that axis keeps the child's world scale.
        for (int i = 0; i < 3; ++i)
            m_localScale[i] = std::abs(parentScale[i]) > 1e-12f ? worldScale[i] / parentScale[i] : worldScale[i];
        // The scale was written without Touch(). SetRotation() has already advanced the version,
        // so only kept values need dropping.
        if (m_subtreeCached) ForgetWorld();
    }
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= ChildCount()) return nullptr;
    return m_children[static_cast<size_t>(index)];
}

int Transform::GetSiblingIndex() const {
    if (!m_parent) return 0;
    auto& siblings = m_parent->m_children;
    return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!m_parent) return;
    auto& siblings = m_parent->m_children;
    std::erase(siblings, this);
    // The index counts positions without this child. In [A, B, C], moving A to 1 gives [B, A, C];
    // 3 is clamped to 2 and gives [B, C, A].
    index = std::clamp(index, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    if (m_parent) SetSiblingIndex(m_parent->ChildCount());
}

Transform& Transform::Root() {
    Transform* t = this;
    while (t->m_parent) t = t->m_parent;
    return *t;
}

Transform* Transform::Find(const std::string& path) const {
    const Transform* current = this;
    size_t start = 0;
    // The <= lets an empty path, or the part after a trailing slash, be looked up as an empty
    // name.
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        const std::string_view part =
            std::string_view(path).substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        const Transform* next = nullptr;
        for (Transform* child : current->m_children)
            if (child->m_gameObject->Name() == part && !child->m_gameObject->IsDestroyed()) {
                // The first live match is final: if two siblings share a name, the second one's
                // children are not tried.
                next = child;
                break;
            }
        if (!next) return nullptr;
        current = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return const_cast<Transform*>(current);
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    // Starts at this transform, so it counts as a child of itself.
    for (const Transform* t = this; t; t = t->m_parent)
        if (t == &ancestor) return true;
    return false;
}

}  // namespace engine
