/*
 * Evaluates, measures and edits a chain of cubic Bezier curves held in one flat point list.
 * Position queries may first turn t from a share of length into a plain chain parameter, then pick
 * the curve it falls in, evaluate that curve in local space and, if configured, transform the
 * result to world space. The length shares come from sampled chords and are kept per instance,
 * backed by a process-wide store keyed by the exact control points. Edits go through
 * SetControlPoint and EnforceMode, which keep handles tied and loop ends joined, but they leave
 * the length table as it was. Awake puts loaded data in order before the first query.
 */
#include "framework/spline/Spline.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <unordered_map>

#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"

namespace VNGameplay {

// The length table and its made flag are left out because they are derived from the points at run
// time.
void Spline::Reflect(engine::Reflector<Spline>& r) {
    r.Field("m_points", &Spline::m_points)
        .Field("m_modes", &Spline::m_modes)
        .Field("m_loop", &Spline::m_loop)
        .Field("m_distributedEvaluation", &Spline::m_distributedEvaluation)
        .Field("m_isInWorldSpace", &Spline::m_isInWorldSpace)
        .Field("m_showDirection", &Spline::m_showDirection)
        .Field("m_directionColour", &Spline::m_directionColour)
        .Field("m_stepsPerCurve", &Spline::m_stepsPerCurve)
        .Field("m_directionScale", &Spline::m_directionScale)
        .Field("m_renderWhenNotSelected", &Spline::m_renderWhenNotSelected);
}

void Spline::CheckContent(engine::BindContext& ctx) const {
    const size_t count = m_points.size();
    ctx.Child("m_points", [&] {
        if (count < 4) ctx.Fail("expected at least 4 control points (one curve), got " + std::to_string(count));
        if ((count - 1) % 3 != 0)
            ctx.Fail("expected 3 control points per curve plus 1 (4, 7, 10, ...), got " + std::to_string(count));
    });
    // Modes may be left out (every anchor free); given, there is one per anchor.
    const size_t anchors = (count - 1) / 3 + 1;
    // For example, 7 points make 2 curves and 3 anchors, so m_modes must be empty or hold exactly
    // 3 entries.
    if (!m_modes.empty() && m_modes.size() != anchors)
        ctx.Child("m_modes", [&] {
            ctx.Fail("expected one mode per anchor (" + std::to_string(anchors) + "), got " +
                     std::to_string(m_modes.size()));
        });
}

// The order matters. InitSpline guarantees points, so front() and back() are valid; the modes must
// exist before SetLoop, which skips closing the chain when there are none; and the table comes
// last because closing the loop can change the shape it measures.
void Spline::Awake() {
    InitSpline();
    const size_t modes = static_cast<size_t>(CurveCount()) + 1;
    if (m_modes.size() != modes) m_modes.assign(modes, BezierControlPointMode::Free);
    if (m_loop && m_points.front() != m_points.back()) SetLoop(true);
    // A table nobody reads would cost a level build a few hundred curve samples per spline.
    if (m_distributedEvaluation) CalculateDistribution();
}

// ---- single curves ---------------------------------------------------------------------

glm::vec3 Spline::GetPoint(glm::vec3 p0, glm::vec3 p1, glm::vec3 p2, glm::vec3 p3, float t) {
    // Values outside 0..1 hold at the curve's ends instead of extrapolating.
    const float u = std::clamp(t, 0.0f, 1.0f);
    const float s = 1.0f - u;
    return s * s * s * p0 + 3.0f * s * s * u * p1 + 3.0f * s * u * u * p2 + u * u * u * p3;
}

// At the ends this reduces to 3 * (p1 - p0) and 3 * (p3 - p2), so a handle lying exactly on its
// anchor gives a zero vector there, which has no direction to normalise.
glm::vec3 Spline::GetFirstDerivative(glm::vec3 p0, glm::vec3 p1, glm::vec3 p2, glm::vec3 p3, float t) {
    const float u = std::clamp(t, 0.0f, 1.0f);
    const float s = 1.0f - u;
    return 3.0f * s * s * (p1 - p0) + 6.0f * s * u * (p2 - p1) + 3.0f * u * u * (p3 - p2);
}

glm::vec3 Spline::GetPoint(glm::vec3 p0, glm::vec3 p1, glm::vec3 p2, float t) {
    const float u = std::clamp(t, 0.0f, 1.0f);
    const float s = 1.0f - u;
    return s * s * p0 + 2.0f * s * u * p1 + u * u * p2;
}

glm::vec3 Spline::GetFirstDerivative(glm::vec3 p0, glm::vec3 p1, glm::vec3 p2, float t) {
    // t is taken as given here, without the clamp of the cubic version, so values outside 0..1
    // extrapolate linearly.
    return 2.0f * (1.0f - t) * (p1 - p0) + 2.0f * t * (p2 - p1);
}

// ---- queries ---------------------------------------------------------------------------

float Spline::MapDistributed(float t) const {
    // Finds the curve whose running sum of length shares reaches t, then returns the plain
    // parameter at the same fraction of that curve's equal slice. With shares 0.25 and 0.75, t =
    // 0.5 passes curve 0 and lies 0.25 / 0.75 into curve 1, giving 0.5 + 0.5 / 3, about 0.667.
    const int n = CurveCount();
    const auto& d = SegmentDistribution();
    // The size test notices a changed number of curves, not points that merely moved; those keep
    // their old shares until CalculateDistribution runs.
    if (n <= 0 || d.size() != static_cast<size_t>(n)) return t;  // points changed since: plain parameter
    const float w = 1.0f / static_cast<float>(n);
    if (d[0] >= t) return d[0] > 0.0f ? w * (t / d[0]) : 0.0f;
    float before = d[0];
    int k = 0;
    for (;;) {
        k += 1;
        // The last curve takes whatever remains, so the walk does not depend on the rounded shares
        // adding up to exactly 1.
        if (k >= n - 1) break;  // the walk ends at the last curve
        const float sum = before + d[static_cast<size_t>(k)];
        if (!(sum < t)) break;
        before = sum;
    }
    // With a single curve k is already 1 here, one past the table; the cap brings it back to 0.
    k = std::min(k, n - 1);
    const float share = d[static_cast<size_t>(k)];
    return w * static_cast<float>(k) + (share > 0.0f ? w * ((t - before) / share) : 0.0f);
}

void Spline::ChooseCurve(float t, int& first, float& local) const {
    const int n = CurveCount();
    // Written as a negation so that NaN also lands on the chain's end point rather than reaching
    // the integer conversion below.
    if (!(t < 1.0f) || n <= 0) {
        first = std::max(0, ControlPointCount() - 4);
        local = 1.0f;
        return;
    }
    t = std::clamp(t, 0.0f, 1.0f);
    // With 3 curves, t = 0.5 scales to 1.5: curve 1, local parameter 0.5, first point 3.
    const float scaled = t * static_cast<float>(n);
    const int k = std::min(static_cast<int>(scaled), n - 1);
    local = scaled - static_cast<float>(k);
    first = 3 * k;
}

glm::vec3 Spline::GetPointInternal(float t, bool distributedEvaluation) const {
    // Too few points for a curve: answer with the first point, or the origin when there is none,
    // so a query never indexes past the list.
    if (m_points.size() < 4) return m_points.empty() ? glm::vec3(0.0f) : m_points.front();
    if (distributedEvaluation && t < 1.0f) t = MapDistributed(t);
    int i = 0;
    float u = 0.0f;
    ChooseCurve(t, i, u);
    const auto P = [&](int k) { return m_points[static_cast<size_t>(k)]; };
    return GetPoint(P(i), P(i + 1), P(i + 2), P(i + 3), u);
}

glm::vec3 Spline::GetPoint(float t) const {
    glm::vec3 p = GetPointInternal(t, m_distributedEvaluation);
    return m_isInWorldSpace ? GetTransform().TransformPoint(p) : p;
}

// The derivative is taken by the chosen curve's own 0..1 parameter and is not multiplied by the
// curve count. Use it for direction; its length is not a speed along the whole chain.
glm::vec3 Spline::GetVelocity(float t) const {
    if (m_points.size() < 4) return glm::vec3(0.0f);
    int i = 0;
    float u = 0.0f;
    ChooseCurve(t, i, u);
    const auto P = [&](int k) { return m_points[static_cast<size_t>(k)]; };
    glm::vec3 d = GetFirstDerivative(P(i), P(i + 1), P(i + 2), P(i + 3), u);
    // A direction, so the object's position plays no part; in world space it turns and
    // stretches with the object.
    return m_isInWorldSpace ? glm::vec3(GetTransform().LocalToWorldMatrix() * glm::vec4(d, 0.0f)) : d;
}

// Turns an accuracy into a parameter step between 0.001 and 0.2: 100 gives 0.01, while 2 would
// give 0.5 and is capped at 0.2. Zero, negative and NaN accuracies take the coarsest step.
float Spline::AccuracyToStepSize(float accuracy) {
    if (!(accuracy > 0.0f)) return 0.2f;
    return std::clamp(1.0f / accuracy, 0.001f, 0.2f);
}

// Sums straight chords between samples, so a curved stretch measures slightly short. The two
// parameters may come in either order and are cut to 0..1. The result is in local units, without
// the object's scale.
float Spline::GetLengthApproximately(float startNormalizedT, float endNormalizedT, float accuracy) const {
    const float lo = std::max(0.0f, std::min(startNormalizedT, endNormalizedT));
    const float hi = std::min(1.0f, std::max(startNormalizedT, endNormalizedT));
    if (!(hi > lo)) return 0.0f;
    // The step scales with the range, so a short range gets about as many chords as the whole
    // chain: roughly 100 at accuracy 100.
    const float step = (hi - lo) * AccuracyToStepSize(accuracy);
    // Sampling uses the plain parameter because the length table is itself built from these
    // measurements.
    glm::vec3 previous = GetPointInternal(lo, false);
    float length = 0.0f;
    for (int k = 1;; ++k) {
        // Multiplying by k instead of adding the step repeatedly keeps rounding errors from piling
        // up. The stretch left before hi is added after the loop.
        const float t = lo + static_cast<float>(k) * step;
        if (!(t < hi)) break;
        const glm::vec3 p = GetPointInternal(t, false);
        length += glm::distance(p, previous);
        previous = p;
    }
    return length + glm::distance(previous, GetPointInternal(hi, false));
}

// The reference points at the member itself, so a later CalculateDistribution changes what the
// holder sees.
const std::vector<float>& Spline::SegmentDistribution() const {
    if (!m_distributionMade) CalculateDistribution();
    return m_segmentDistribution;
}

void Spline::CalculateDistribution() {
    // The cast selects the const overload; a plain call would pick this method again and recurse
    // without end.
    static_cast<const Spline&>(*this).CalculateDistribution();
}

namespace {
// The table is a function of the control points alone, and a level's scenery splines come
// from the same few chunk scenes every time: each shape's table is sampled once per run.
struct KeptDistribution {
    std::vector<glm::vec3> points;
    std::vector<float> distribution;
};
// Bounded: past this many shapes the table is simply sampled again when next asked for.
constexpr size_t MAX_KEPT_DISTRIBUTIONS = 256;
// One store shared by every Spline. It is a multimap because different shapes may hash to the same
// key; SamePoints then tells them apart.
std::unordered_multimap<uint64_t, KeptDistribution>& KeptDistributions() {
    static std::unordered_multimap<uint64_t, KeptDistribution> kept;
    return kept;
}
// Mixes the coordinates' bit patterns in list order, so the same points in another order normally
// give another key, and 0 and -0 count as different, in line with SamePoints.
uint64_t KeyOf(const std::vector<glm::vec3>& points) {
    uint64_t key = 1469598103934665603ull;
    for (const glm::vec3& p : points)
        for (int i = 0; i < 3; ++i) {
            uint32_t bits;  // by memcpy: the browser build's library has no std::bit_cast
            std::memcpy(&bits, &p[i], sizeof bits);
            key = (key ^ bits) * 1099511628211ull;
        }
    return key;
}
// Bit for bit: a point that merely compares equal (0 and -0) may sample differently.
bool SamePoints(const std::vector<glm::vec3>& a, const std::vector<glm::vec3>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(glm::vec3)) == 0;
}
}  // namespace

void Spline::CalculateDistribution() const {
    // Set before the early returns, so a spline without curves is not recalculated at each
    // SegmentDistribution call.
    m_distributionMade = true;
    const int n = CurveCount();
    if (n <= 0) {
        m_segmentDistribution.clear();
        return;
    }
    auto& kept = KeptDistributions();
    const uint64_t key = KeyOf(m_points);
    auto [first, last] = kept.equal_range(key);
    for (auto it = first; it != last; ++it)
        if (SamePoints(it->second.points, m_points)) {
            m_segmentDistribution = it->second.distribution;
            return;
        }
    SampleDistribution();
    // Dropping the whole store is harmless to existing splines, since each holds its own copy of
    // its table.
    if (kept.size() >= MAX_KEPT_DISTRIBUTIONS) kept.clear();
    kept.emplace(key, KeptDistribution{m_points, m_segmentDistribution});
}

void Spline::SampleDistribution() const {
    const int n = CurveCount();
    m_segmentDistribution.assign(static_cast<size_t>(n), 0.0f);
    const float total = GetLengthApproximately(0.0f, 1.0f, 100.0f);
    // Curve k covers the parameter slice k / n to (k + 1) / n, so measuring that slice measures
    // exactly that curve.
    for (int k = 0; k < n; ++k) {
        const float from = static_cast<float>(k) / static_cast<float>(n);
        const float to = static_cast<float>(k + 1) / static_cast<float>(n);
        // A chain without length shares the parameter evenly.
        m_segmentDistribution[static_cast<size_t>(k)] =
            total > 0.0f ? GetLengthApproximately(from, to, 100.0f) / total : 1.0f / static_cast<float>(n);
    }
}

// Walks the chain in even steps and keeps the nearest sample, so the answer is only as fine as the
// step. The parameter returned fits GetPoint, including any length mapping.
glm::vec3 Spline::FindClosestPoint(glm::vec3 worldPos, float& normalizedT, float accuracy) const {
    normalizedT = -1.0f;
    glm::vec3 closest(0.0f);
    float best = std::numeric_limits<float>::infinity();
    const float step = AccuracyToStepSize(accuracy);
    for (int k = 0;; ++k) {
        const float t = static_cast<float>(k) * step;
        if (!(t < 1.0f)) break;
        const glm::vec3 p = GetPoint(t);
        const glm::vec3 d = worldPos - p;
        const float squared = glm::dot(d, d);
        // Strictly less, so the earliest of equally near samples wins. Comparing squared distances
        // gives the same order without a square root.
        if (squared < best) {
            best = squared;
            normalizedT = t;
            closest = p;
        }
    }
    return closest;
}

// ---- editing ---------------------------------------------------------------------------

BezierControlPointMode Spline::GetControlPointMode(int index) const {
    return m_modes.at(ModeIndex(index));
}

void Spline::SetControlPoint(int index, glm::vec3 point) {
    const int count = ControlPointCount();
    if (index < 0 || index >= count)
        throw std::out_of_range("control point " + std::to_string(index) + " of " + std::to_string(count));
    if (m_isInWorldSpace) point = GetTransform().InverseTransformPoint(point);
    auto P = [&](int k) -> glm::vec3& { return m_points[static_cast<size_t>(k)]; };
    // Multiples of 3 are anchors. Their handles shift by the same delta, which must be taken
    // before the anchor is overwritten, so the curve keeps its shape around the anchor.
    if (index % 3 == 0) {
        const glm::vec3 delta = point - P(index);
        // On a loop the first and last points are one anchor, with handles at 1 and count - 2.
        // With 7 points, moving point 0 also moves 1, 5 and 6.
        if (m_loop && index == 0) {
            P(1) += delta;
            P(count - 2) += delta;
            P(count - 1) = point;
        } else if (m_loop && index == count - 1) {
            P(0) = point;
            P(1) += delta;
            P(index - 1) += delta;
        } else {
            if (index > 0) P(index - 1) += delta;
            if (index + 1 < count) P(index + 1) += delta;
        }
    }
    P(index) = point;
    EnforceMode(index);
}

// On a loop the first and last entries describe the same anchor, so a change to either is copied
// to the other before the handles are tied again.
void Spline::SetControlPointMode(int index, BezierControlPointMode mode) {
    const size_t m = ModeIndex(index);
    m_modes.at(m) = mode;
    if (m_loop) {
        if (m == 0)
            m_modes.back() = mode;
        else if (m == m_modes.size() - 1)
            m_modes.front() = mode;
    }
    EnforceMode(index);
}

// Keeps the handle at `index` and repositions the one across the anchor. Index 4 belongs to anchor
// 3, so 4 stays and 2 moves; given index 2 or the anchor itself, 2 stays and 4 moves.
void Spline::EnforceMode(int index) {
    const int m = (index + 1) / 3;
    if (m < 0 || static_cast<size_t>(m) >= m_modes.size()) return;
    const BezierControlPointMode mode = m_modes[static_cast<size_t>(m)];
    if (mode == BezierControlPointMode::Free) return;
    // An open chain's end anchors have a single handle: nothing to tie.
    if (!m_loop && (m == 0 || static_cast<size_t>(m) == m_modes.size() - 1)) return;
    const int count = ControlPointCount();
    const int middle = 3 * m;
    int fixed = 0, enforced = 0;
    if (index > middle) {
        // At a loop's seam the neighbour lies at the other end of the list. The duplicate end
        // point is skipped, hence 1 and count - 2 rather than 0 and count - 1.
        fixed = middle + 1 >= count ? 1 : middle + 1;
        enforced = middle - 1 < 0 ? count - 2 : middle - 1;
    } else {
        fixed = middle - 1 < 0 ? count - 2 : middle - 1;
        enforced = middle + 1 >= count ? 1 : middle + 1;
    }
    auto P = [&](int k) -> glm::vec3& { return m_points[static_cast<size_t>(k)]; };
    // Mirrored uses this vector unchanged; Aligned keeps only its direction and the moved handle's
    // own distance. With the anchor at 0, the fixed handle at -2 and the other 5 away, Mirrored
    // puts the latter at 2 and Aligned at 5.
    glm::vec3 tangent = P(middle) - P(fixed);
    if (mode == BezierControlPointMode::Aligned) {
        const float length = glm::length(tangent);
        // A fixed handle practically on its anchor gives no direction, so the other handle
        // collapses onto the anchor too instead of dividing by almost zero.
        tangent = length < 1e-5f ? glm::vec3(0.0f) : tangent / length * glm::distance(P(middle), P(enforced));
    }
    P(enforced) = P(middle) + tangent;
}

void Spline::SetLoop(bool loop) {
    // The flag must be set before SetControlPoint runs, as that is what makes it write the last
    // point along with the first.
    m_loop = loop;
    if (!loop || m_points.empty() || m_modes.empty()) return;
    m_modes.back() = m_modes.front();
    // SetControlPoint takes a world position when the spline answers in world space: hand it
    // P[0] in that space, so closing the loop never moves the first anchor.
    const glm::vec3 first = m_isInWorldSpace ? GetTransform().TransformPoint(m_points.front()) : m_points.front();
    SetControlPoint(0, first);
}

void Spline::AddPointAtIndex(int point) {
    const int i = 3 * point;
    if (point <= 0 || i > ControlPointCount() - 1) return;
    // This is the midpoint of the straight line between the two anchors, not a point on the curve,
    // so a bent curve changes shape.
    const glm::vec3 mid = (m_points[static_cast<size_t>(i)] + m_points[static_cast<size_t>(i - 3)]) * 0.5f;
    const glm::vec3 side(1.0f, 0.0f, 0.0f);
    // Inserting before the curve's second handle leaves each old handle beside its own anchor. For
    // point = 1 the new handle, anchor and handle become points 2, 3 and 4, and the old point 2
    // becomes 5.
    m_points.insert(m_points.begin() + (i - 1), {mid - side, mid, mid + side});
    m_modes.push_back(m_modes.empty() ? BezierControlPointMode::Free : m_modes.back());
    EnforceMode(ControlPointCount() - 4);
    if (m_loop) {
        m_points.back() = m_points.front();
        m_modes.back() = m_modes.front();
        EnforceMode(0);
    }
}

// Neither closes a loop nor refreshes the length table; a caller relying on those follows up with
// SetLoop or CalculateDistribution.
void Spline::SetPoints(std::vector<glm::vec3> points) {
    m_points = std::move(points);
    m_modes.resize(static_cast<size_t>(std::max(CurveCount(), 0)) + 1, BezierControlPointMode::Free);
}

void Spline::Reset() {
    // One straight curve with evenly spaced handles, so position runs linearly with t: t = 0.5
    // gives x = 2.5.
    m_points = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
    m_modes = {BezierControlPointMode::Free, BezierControlPointMode::Free};
}

void Spline::InitSpline() {
    if (m_points.empty()) Reset();
}

}  // namespace VNGameplay
