#include "platform/spline/SplineCurve.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Points closer than this are one point: the knot spacing of the centripetal form divides by
// their distance.
constexpr double SAME_POINT = 1e-9;

constexpr double GAUSS_NODES[5] = {0.0, -0.5384693101056831, 0.5384693101056831, -0.9061798459386640,
                                   0.9061798459386640};
constexpr double GAUSS_WEIGHTS[5] = {0.5688888888888889, 0.4786286704993665, 0.4786286704993665, 0.2369268850561891,
                                     0.2369268850561891};

// The tangent at p1 of the centripetal Catmull-Rom segment p1 -> p2, scaled to that segment's
// unit parameter; `p0` is the point before p1 and `p2` the one after.
glm::dvec3 Tangent(const glm::dvec3& p0, const glm::dvec3& p1, const glm::dvec3& p2, double segmentKnot) {
    double k01 = std::sqrt(glm::length(p1 - p0));
    double k12 = std::sqrt(glm::length(p2 - p1));
    return segmentKnot * ((p1 - p0) / k01 - (p2 - p0) / (k01 + k12) + (p2 - p1) / k12);
}

}  // namespace

double SplineCurve::Segment::LengthBetween(double s0, double s1) const {
    double half = 0.5 * (s1 - s0);
    double mid = 0.5 * (s1 + s0);
    double sum = 0.0;
    for (int i = 0; i < 5; ++i) sum += GAUSS_WEIGHTS[i] * Speed(mid + half * GAUSS_NODES[i]);
    return sum * half;
}

SplineCurve::SplineCurve(const std::vector<glm::dvec3>& p) : m_pointCount(p.size()) {
    if (p.empty()) return;
    m_single = p.front();
    if (p.size() < 2) return;
    size_t n = p.size();
    m_segments.resize(n - 1);
    for (size_t i = 0; i + 1 < n; ++i) {
        const glm::dvec3& p1 = p[i];
        const glm::dvec3& p2 = p[i + 1];
        Segment& seg = m_segments[i];
        seg.d = p1;
        double chord = glm::length(p2 - p1);
        if (chord < SAME_POINT) continue;  // a repeated point: the segment stands still
        // A missing or repeated neighbour is replaced by the mirror image of the far end, which
        // makes the tangent there point straight along the segment.
        glm::dvec3 p0 = (i > 0 && glm::length(p1 - p[i - 1]) >= SAME_POINT) ? p[i - 1] : 2.0 * p1 - p2;
        glm::dvec3 p3 = (i + 2 < n && glm::length(p[i + 2] - p2) >= SAME_POINT) ? p[i + 2] : 2.0 * p2 - p1;
        double knot = std::sqrt(chord);
        glm::dvec3 m1 = Tangent(p0, p1, p2, knot);
        // The tangent at p2 is the one of the mirrored sequence p3 -> p2 -> p1, reversed.
        glm::dvec3 m2 = -Tangent(p3, p2, p1, knot);
        seg.a = 2.0 * p1 + m1 - 2.0 * p2 + m2;
        seg.b = -3.0 * p1 - 2.0 * m1 + 3.0 * p2 - m2;
        seg.c = m1;
    }
    m_cumulative.reserve(m_segments.size() * PIECES_PER_SEGMENT + 1);
    double total = 0.0;
    for (const Segment& seg : m_segments)
        for (int k = 0; k < PIECES_PER_SEGMENT; ++k) {
            m_cumulative.push_back(total);
            total += seg.LengthBetween(double(k) / PIECES_PER_SEGMENT, double(k + 1) / PIECES_PER_SEGMENT);
        }
    m_cumulative.push_back(total);
    m_length = total;
}

double SplineCurve::DistanceOfPoint(size_t index) const {
    if (m_cumulative.empty()) return 0.0;
    size_t i = std::min(index, m_segments.size()) * PIECES_PER_SEGMENT;
    return m_cumulative[i];
}

SplineCurve::Location SplineCurve::Locate(double distance) const {
    if (m_segments.empty()) return {};
    if (!(distance > 0.0)) return {0, 0.0};  // also NaN
    if (distance >= m_length) return {m_segments.size() - 1, 1.0};
    size_t pieces = m_cumulative.size() - 1;
    size_t j = size_t(std::upper_bound(m_cumulative.begin(), m_cumulative.end(), distance) - m_cumulative.begin());
    j = std::clamp<size_t>(j, 1, pieces) - 1;
    Location loc{j / PIECES_PER_SEGMENT, 0.0};
    const Segment& seg = m_segments[loc.segment];
    double s0 = double(j % PIECES_PER_SEGMENT) / PIECES_PER_SEGMENT;
    double s1 = s0 + 1.0 / PIECES_PER_SEGMENT;
    double pieceLength = m_cumulative[j + 1] - m_cumulative[j];
    double target = distance - m_cumulative[j];
    if (pieceLength <= 0.0) return {loc.segment, s0};
    // Newton on the piece's own length function, kept inside a shrinking bracket so that a
    // slow spot on the curve cannot throw it out of the piece.
    double lo = s0, hi = s1;
    double s = s0 + (s1 - s0) * (target / pieceLength);
    for (int iteration = 0; iteration < 12; ++iteration) {
        double error = seg.LengthBetween(s0, s) - target;
        if (std::abs(error) <= 1e-12 * std::max(1.0, m_length)) break;
        (error > 0.0 ? hi : lo) = s;
        double speed = seg.Speed(s);
        double next = speed > 0.0 ? s - error / speed : 0.5 * (lo + hi);
        if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
        s = next;
    }
    loc.s = s;
    return loc;
}

glm::dvec3 SplineCurve::PositionAt(double distance) const {
    if (m_segments.empty()) return m_single;
    Location loc = Locate(distance);
    return m_segments[loc.segment].Position(loc.s);
}

glm::dvec3 SplineCurve::DirectionAt(double distance) const {
    if (m_segments.empty() || m_length <= 0.0) return {0.0, 0.0, 1.0};
    return DirectionAt(distance, Locate(distance));
}

void SplineCurve::PoseAt(double distance, glm::dvec3& position, glm::dvec3& direction) const {
    if (m_segments.empty() || m_length <= 0.0) {
        position = PositionAt(distance);
        direction = {0.0, 0.0, 1.0};
        return;
    }
    Location loc = Locate(distance);
    position = m_segments[loc.segment].Position(loc.s);
    direction = DirectionAt(distance, loc);
}

glm::dvec3 SplineCurve::DirectionAt(double distance, const Location& loc) const {
    glm::dvec3 v = m_segments[loc.segment].Velocity(loc.s);
    double speed = glm::length(v);
    if (speed > 1e-12) return v / speed;
    // Standing still (the end of a repeated point): take the chord over a short stretch.
    double d = std::clamp(std::isnan(distance) ? 0.0 : distance, 0.0, m_length);
    double step = std::max(1e-6 * m_length, 1e-9);
    glm::dvec3 chord = PositionAt(std::min(m_length, d + step)) - PositionAt(std::max(0.0, d - step));
    double len = glm::length(chord);
    return len > 0.0 ? chord / len : glm::dvec3(0.0, 0.0, 1.0);
}

}  // namespace engine
