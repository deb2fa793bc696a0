/*
 * Answers position, direction and distance queries on a curve through control points, and keeps
 * the connections registered at those points. Queries that need the curve go through Curve(),
 * which turns the local points into a world-space curve and caches it until the points or the
 * world matrix change. A percent becomes a distance by multiplying with the curve's length, and
 * that distance is what the curve is sampled at. Point edits must clear the cache flag, because
 * the transform check cannot notice them.
 */
#include "platform/spline/TrackSpline.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/object/GameObject.h"
#include "platform/spline/SplineConnection.h"

namespace engine {

namespace {
// NaN is tested first because std::clamp would hand it back unchanged.
double ClampPercent(double percent) {
    return std::isnan(percent) ? 0.0 : std::clamp(percent, 0.0, 1.0);
}
}  // namespace

void TrackSpline::Reflect(Reflector<TrackSpline>& r) {
    r.Field("points", &TrackSpline::m_points);
}

void TrackSpline::SetPoints(std::vector<glm::vec3> localPoints) {
    m_points = std::move(localPoints);
    m_curveValid = false;
    Transform::MarkWatchedChanged();
    // Runs after the new points are stored, since PointCount() reads them: going from 5 points to
    // 3 drops the entries at 3 and 4.
    std::erase_if(m_connections, [&](const auto& entry) { return entry.first >= PointCount(); });
}

void TrackSpline::CheckIndex(int index) const {
    if (index < 0 || index >= PointCount())
        throw std::out_of_range("spline point " + std::to_string(index) + " does not exist (the spline has " +
                                std::to_string(PointCount()) + ")");
}

void TrackSpline::SetPoint(int index, const glm::vec3& localPoint) {
    CheckIndex(index);
    m_points[size_t(index)] = localPoint;
    m_curveValid = false;
    Transform::MarkWatchedChanged();
}

glm::vec3 TrackSpline::GetPointLocal(int index) const {
    CheckIndex(index);
    return m_points[size_t(index)];
}

glm::vec3 TrackSpline::GetPointWorld(int index) const {
    CheckIndex(index);
    return GetTransform().TransformPoint(m_points[size_t(index)]);
}

const SplineCurve& TrackSpline::Curve() const {
    if (m_curveValid && m_chain.Unchanged(GetTransform())) return m_curve;
    glm::mat4 matrix = GetTransform().LocalToWorldMatrix();
    // Recorded even when the matrix turns out equal, so the next query can return early; in that
    // case the curve and its revision both stay as they are.
    m_chain.Record(GetTransform());
    if (m_curveValid && matrix == m_curveMatrix) return m_curve;
    glm::dmat4 world(matrix);
    std::vector<glm::dvec3> worldPoints;
    worldPoints.reserve(m_points.size());
    for (const glm::vec3& p : m_points) worldPoints.push_back(glm::dvec3(world * glm::dvec4(glm::dvec3(p), 1.0)));
    m_curve = SplineCurve(worldPoints);
    m_curveMatrix = matrix;
    m_curveValid = true;
    // Numbered across all splines: a spline made where another was is still told apart.
    static uint64_t s_revisions = 0;
    // The increment comes first, so a built curve is numbered from 1 and 0 means none was built
    // yet.
    m_curveRevision = ++s_revisions;
    return m_curve;
}

void TrackSpline::OnDestroy() {
    Transform::MarkWatchedChanged();
}

double TrackSpline::Length() const {
    return Curve().Length();
}

glm::vec3 TrackSpline::EvaluatePosition(double percent) const {
    if (m_points.empty()) return GetTransform().Position();
    const SplineCurve& curve = Curve();
    return glm::vec3(curve.PositionAt(ClampPercent(percent) * curve.Length()));
}

glm::vec3 TrackSpline::EvaluateDirection(double percent) const {
    const SplineCurve& curve = Curve();
    if (curve.Length() <= 0.0) return glm::normalize(GetTransform().Forward());
    return glm::normalize(glm::vec3(curve.DirectionAt(ClampPercent(percent) * curve.Length())));
}

void TrackSpline::EvaluatePose(double percent, glm::vec3& position, glm::vec3& direction) const {
    if (m_points.empty()) {
        position = EvaluatePosition(percent);
        direction = EvaluateDirection(percent);
        return;
    }
    const SplineCurve& curve = Curve();
    const double distance = ClampPercent(percent) * curve.Length();
    // Without length there is no tangent to normalize, so the object's forward axis stands in.
    if (curve.Length() <= 0.0) {
        position = glm::vec3(curve.PositionAt(distance));
        direction = glm::normalize(GetTransform().Forward());
        return;
    }
    glm::dvec3 p, d;
    curve.PoseAt(distance, p, d);
    position = glm::vec3(p);
    direction = glm::normalize(glm::vec3(d));
}

double TrackSpline::DistanceAt(double percent) const {
    return ClampPercent(percent) * Length();
}

double TrackSpline::CalculateLength(double from, double to) const {
    return std::abs(DistanceAt(to) - DistanceAt(from));
}

double TrackSpline::PercentAtDistance(double distance) const {
    double length = Length();
    // Written as a negated comparison so that a NaN length also gives 0 instead of reaching the
    // division.
    if (!(length > 0.0) || std::isnan(distance)) return 0.0;
    return std::clamp(distance / length, 0.0, 1.0);
}

// Works in distance and stops at the ends: on a length of 20, from 0.25 by -10 gives 5 - 10 = -5,
// which clamps to percent 0. A NaN distance stays at `from` rather than jumping to the start.
double TrackSpline::Travel(double from, double distance) const {
    if (std::isnan(distance)) return ClampPercent(from);
    return PercentAtDistance(DistanceAt(from) + distance);
}

double TrackSpline::PointPercent(int index) const {
    const SplineCurve& curve = Curve();
    if (!(curve.Length() > 0.0)) return 0.0;
    return std::clamp(curve.DistanceOfPoint(size_t(std::max(index, 0))) / curve.Length(), 0.0, 1.0);
}

SplineConnection* TrackSpline::GetConnection(int pointIndex) const {
    auto it = m_connections.find(pointIndex);
    return it == m_connections.end() ? nullptr : it->second.Get();
}

void TrackSpline::SetConnection(int pointIndex, SplineConnection* connection) {
    CheckIndex(pointIndex);
    m_connections[pointIndex] = connection;
}

void TrackSpline::ClearConnection(int pointIndex, const SplineConnection* connection) {
    auto it = m_connections.find(pointIndex);
    // Another live connection registered here later is left in place; an entry whose target is
    // gone is erased whoever asks.
    if (it != m_connections.end() && (!it->second || it->second.Get() == connection)) m_connections.erase(it);
}

}  // namespace engine
