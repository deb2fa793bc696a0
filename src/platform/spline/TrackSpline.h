#pragma once
// TrackSpline: a smooth curve through control points held in its object's local space.
//
// Positions along the spline are given as a percent: the fraction 0..1 of its world length,
// so equal steps of percent are equal distances on the ground. Every query answers in world
// space, the object's transform included. The curve and its length table are built on first
// use and again whenever the points or the object's world matrix change.
//
// A control point may carry a SplineConnection (see SplineConnection.h), through which a
// follower reaching that point continues onto another spline.
#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <map>
#include <vector>

#include "platform/content/Reflection.h"
#include "platform/object/Component.h"
#include "platform/spline/SplineCurve.h"

namespace engine {

class SplineConnection;

class TrackSpline : public Component {
public:
    static void Reflect(Reflector<TrackSpline>& r);

    int PointCount() const { return static_cast<int>(m_points.size()); }
    // Every point is visible: 0 and PointCount() - 1 (so -1 for an empty spline).
    int FirstVisiblePoint() const { return 0; }
    int LastVisiblePoint() const { return PointCount() - 1; }

    const std::vector<glm::vec3>& LocalPoints() const { return m_points; }
    // Points in the object's local space. Connections of points that no longer exist are dropped.
    void SetPoints(std::vector<glm::vec3> localPoints);
    // Throws std::out_of_range for an index outside 0..PointCount()-1.
    void SetPoint(int index, const glm::vec3& localPoint);
    glm::vec3 GetPointLocal(int index) const;
    glm::vec3 GetPointWorld(int index) const;

    // World length.
    double Length() const;
    // Percents are clamped to 0..1 first (NaN reads as 0); distances to 0..Length().
    glm::vec3 EvaluatePosition(double percent) const;
    // Unit world tangent; the object's forward axis for a spline without length.
    glm::vec3 EvaluateDirection(double percent) const;
    // Both at one percent, for the price of one look-up.
    void EvaluatePose(double percent, glm::vec3& position, glm::vec3& direction) const;
    // Distance along the spline from its start to `percent`.
    double DistanceAt(double percent) const;
    // Distance between two percents, whichever comes first.
    double CalculateLength(double from = 0.0, double to = 1.0) const;
    // Percent at a distance from the start.
    double PercentAtDistance(double distance) const;
    // Percent reached from `from` after `distance` (negative: backwards).
    double Travel(double from, double distance) const;
    // Percent of control point `index` (clamped to the points).
    double PointPercent(int index) const;
    // A number that changes whenever the world curve does (its points or its placement), and
    // is never shared with another spline: a pose taken from the curve holds while it stands.
    uint64_t CurveRevision() const {
        Curve();
        return m_curveRevision;
    }

    // The connection at a point, or null (also for an index that is not a point).
    SplineConnection* GetConnection(int pointIndex) const;

    // Measures kept from this spline's length (see Transform::Watch) must hear of its end.
    void OnDestroy() override;

private:
    friend class SplineConnection;
    // The latest connection registered at a point wins.
    void SetConnection(int pointIndex, SplineConnection* connection);
    void ClearConnection(int pointIndex, const SplineConnection* connection);
    void CheckIndex(int index) const;
    const SplineCurve& Curve() const;

    std::vector<glm::vec3> m_points;
    std::map<int, Ref<SplineConnection>> m_connections;

    mutable SplineCurve m_curve;
    mutable glm::mat4 m_curveMatrix{0.0f};
    mutable bool m_curveValid = false;
    mutable uint64_t m_curveRevision = 0;
    // Whether no transform up the chain has changed since the curve was last checked: loads
    // only, where the world matrix would cost a product per level on every query (deeper
    // chains compare the matrix every time).
    mutable ChainVersions m_chain;
};

}  // namespace engine
