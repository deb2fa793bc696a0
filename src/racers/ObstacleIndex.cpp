#include "racers/ObstacleIndex.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "platform/loop/Engine.h"
#include "platform/object/GameObject.h"
#include "platform/physics/Colliders.h"
#include "racers/Obstacle.h"

namespace ObstacleIndex {

namespace {

// Side of the ground squares the list is sorted by; a query looks at the squares its reach
// touches, a few for a runner's look ahead.
constexpr float CELL = 4.0f;
// Slack on the bounds, well over the physics world's own tolerance (a ray may hit a hair
// outside a capsule): a bound a little large only ever asks one ray too many.
constexpr float SLACK = 0.01f;

// An obstacle's capsule as placed: every point within `radius` of the segment from `a` to
// `b`. The cell is that of the segment's middle, and `extent` how far the capsule reaches
// from there.
struct Placement {
    int64_t cell;
    glm::vec3 a, b;
    float radius;
    float extent;
};

float DistanceToSegment(const glm::vec3& p, const glm::vec3& a, const glm::vec3& b) {
    const glm::vec3 ab = b - a;
    const float length2 = glm::dot(ab, ab);
    const float t = length2 > 0.0f ? std::clamp(glm::dot(p - a, ab) / length2, 0.0f, 1.0f) : 0.0f;
    return glm::length(p - (a + ab * t));
}

// Where the line ahead from `origin` (along the unit `ahead`, forwards only) comes nearest to
// the segment from `a` to `b`: `along` the line, and `gap` between them. The nearest point of
// the segment is found for the line's nearest, once each way, which is exact for a segment
// across the line (an obstacle standing up, a runner looking along the ground) and near it for
// any other.
void ClosestApproach(const glm::vec3& origin, const glm::vec3& ahead, const glm::vec3& a, const glm::vec3& b,
                     float& along, float& gap) {
    const glm::vec3 ab = b - a;
    const float length2 = glm::dot(ab, ab);
    auto onSegment = [&](const glm::vec3& p) {
        const float t = length2 > 0.0f ? std::clamp(glm::dot(p - a, ab) / length2, 0.0f, 1.0f) : 0.0f;
        return a + ab * t;
    };
    const float cross = glm::dot(ahead, ab);
    const float denominator = length2 - cross * cross;
    // The nearest point of the whole line to the segment's line, then of the segment to it.
    glm::vec3 q = a;
    if (denominator > 1e-9f) {
        const glm::vec3 w = origin - a;
        const float t = (glm::dot(ab, w) - cross * glm::dot(ahead, w)) / denominator;
        q = a + ab * std::clamp(t, 0.0f, 1.0f);
    }
    along = std::max(0.0f, glm::dot(q - origin, ahead));
    const glm::vec3 onLine = origin + ahead * along;
    gap = glm::length(onLine - onSegment(onLine));
}

struct Index {
    std::vector<engine::Ref<Obstacle>> obstacles;
    std::vector<Placement> sorted;
    float widest = 0.0f;  // the largest extent listed
    uint64_t revision = 1, builtRevision = 0;
    uint64_t builtEpoch = 0;  // the watched transforms' epoch the places were read at
};

Index& TheIndex() {
    static Index index;
    return index;
}

int64_t CellOf(int x, int z) {
    return (static_cast<int64_t>(x) << 32) ^ static_cast<int64_t>(static_cast<uint32_t>(z));
}
int Column(float v) {
    const float c = std::floor(v / CELL);
    // Far beyond any track: clamped, so the key stays an integer (only more rays, never fewer).
    return static_cast<int>(std::clamp(c, -1e9f, 1e9f));
}

bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The obstacle's capsule as placed now, sized as the physics world sizes it (the radius by
// the wider of the sideways scales, the height along the object's up); false for one without
// a capsule or with one the world would size from defaults.
bool Place(const Obstacle& obstacle, Placement& out) {
    const engine::CapsuleCollider* capsule = obstacle.Capsule();
    if (!capsule) return false;
    const engine::Transform& t = capsule->GetTransform();
    const glm::vec3 scale = glm::abs(t.LossyScale());
    const float radius = std::abs(capsule->Radius()) * std::max(scale.x, scale.z);
    const float height = std::abs(capsule->Height()) * scale.y;
    const glm::vec3 centre = t.TransformPoint(capsule->Center());
    const glm::vec3 up = t.TransformDirection({0, 1, 0});
    const float half = std::max(0.0f, height * 0.5f - radius);
    out.a = centre - up * half;
    out.b = centre + up * half;
    out.radius = radius + SLACK;
    out.extent = half + out.radius;
    out.cell = CellOf(Column(centre.x), Column(centre.z));
    return Finite(out.a) && Finite(out.b) && std::isfinite(out.extent);
}

void Rebuild(Index& index) {
    auto& list = index.obstacles;
    list.erase(std::remove_if(list.begin(), list.end(), [](const engine::Ref<Obstacle>& o) { return !o; }), list.end());
    index.sorted.clear();
    index.widest = 0.0f;
    for (const engine::Ref<Obstacle>& ref : list) {
        Placement p{};
        if (!Place(*ref.Get(), p)) {
            // Not a capsule the list can bound: every query must ask the ray.
            const float everywhere = std::numeric_limits<float>::infinity();
            p = {CellOf(0, 0), glm::vec3(0.0f), glm::vec3(0.0f), everywhere, everywhere};
        }
        index.sorted.push_back(p);
        index.widest = std::max(index.widest, p.extent);
    }
    std::sort(index.sorted.begin(), index.sorted.end(),
              [](const Placement& a, const Placement& b) { return a.cell < b.cell; });
}

void Refresh(Index& index) {
    const uint64_t epoch = engine::Transform::WatchedEpoch();
    if (index.builtRevision == index.revision && index.builtEpoch == epoch) return;
    Rebuild(index);
    index.builtRevision = index.revision;
    index.builtEpoch = epoch;
}

}  // namespace

void Add(Obstacle& obstacle) {
    Index& index = TheIndex();
    index.obstacles.emplace_back(&obstacle);
    // Room for the list's places now, as the race is laid: a race's frames allocate nothing.
    index.sorted.reserve(index.obstacles.capacity());
    // Its capsule's object and everything that stands under: a move of any moves the epoch.
    if (engine::CapsuleCollider* capsule = obstacle.Capsule()) capsule->GetTransform().Watch();
    ++index.revision;
}

void Gone() {
    ++TheIndex().revision;
}

bool MayReach(const glm::vec3& origin, float reach) {
    Index& index = TheIndex();
    Refresh(index);
    if (index.sorted.empty()) return false;
    if (!std::isfinite(reach) || !std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(origin.z))
        return true;
    auto near = [&](const Placement& p) { return DistanceToSegment(origin, p.a, p.b) <= reach + p.radius; };
    // A reach or a collider spanning many squares: the whole list is looked at one by one.
    const float span = reach + index.widest;
    if (!(span <= CELL * 8.0f)) return std::any_of(index.sorted.begin(), index.sorted.end(), near);
    for (int x = Column(origin.x - span); x <= Column(origin.x + span); ++x)
        for (int z = Column(origin.z - span); z <= Column(origin.z + span); ++z) {
            const int64_t cell = CellOf(x, z);
            auto [from, to] =
                std::equal_range(index.sorted.begin(), index.sorted.end(), Placement{cell, {}, {}, 0.0f, 0.0f},
                                 [](const Placement& a, const Placement& b) { return a.cell < b.cell; });
            if (std::any_of(from, to, near)) return true;
        }
    return false;
}

InTheWay FirstInTheWay(const glm::vec3& origin, const glm::vec3& forward, float reach) {
    InTheWay first;
    if (!(glm::length(forward) > 1e-6f) || !(reach > 0.0f) || !Finite(origin)) return first;
    const glm::vec3 ahead = glm::normalize(forward);
    for (const engine::Ref<Obstacle>& ref : TheIndex().obstacles) {
        const Obstacle* obstacle = ref.Get();
        if (!obstacle || !obstacle->GetGameObject().ActiveInHierarchy()) continue;
        Placement p{};
        if (!Place(*obstacle, p)) continue;
        float along = 0.0f, gap = 0.0f;
        ClosestApproach(origin, ahead, p.a, p.b, along, gap);
        const float radius = p.radius - SLACK;
        if (gap > radius) continue;
        // Negative: the body stands inside it, where no ray from the body meets it either.
        const float distance = along - std::sqrt(radius * radius - gap * gap);
        if (distance < 0.0f || distance > reach || (first.obstacle && distance >= first.distance)) continue;
        first = {ref.Get(), distance};
    }
    return first;
}

size_t Count() {
    Index& index = TheIndex();
    Refresh(index);
    return index.sorted.size();
}

}  // namespace ObstacleIndex
