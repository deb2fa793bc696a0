#pragma once
// SplineCurve: the world-space curve of a TrackSpline, with its arc-length table.
//
// The curve is a centripetal Catmull-Rom spline through the control points. The missing
// neighbours at both ends are the end points mirrored through their neighbour, so the curve
// starts exactly at the first point heading along the first segment and ends exactly at the
// last point. The control points are transformed to world space first: the transforms the
// game uses are affine, so the world curve is the same spline through the world points and
// lengths come out in world units even under scale.
//
// Distances are measured with Gauss-Legendre quadrature over a fixed number of pieces per
// segment; a distance is turned back into a curve parameter by Newton's method on one piece,
// which keeps "distance at" and "position at distance" consistent to far below a millimetre.
#include <cstddef>
#include <glm/glm.hpp>
#include <vector>

namespace engine {

class SplineCurve {
public:
    SplineCurve() = default;
    // `worldPoints` in world space; any number, including none.
    explicit SplineCurve(const std::vector<glm::dvec3>& worldPoints);

    size_t PointCount() const { return m_pointCount; }
    double Length() const { return m_length; }
    // Distance along the curve from its start to control point `index` (clamped to the range).
    double DistanceOfPoint(size_t index) const;

    // Both take a distance from the start, clamped to 0..Length().
    glm::dvec3 PositionAt(double distance) const;
    // Unit tangent; where the curve stands still (repeated points), the direction of the
    // nearest movement, or +z for a curve that never moves.
    glm::dvec3 DirectionAt(double distance) const;
    // Both of the above at one distance, finding the place on the curve once (a follower
    // asks for both every frame): the very values the two calls give.
    void PoseAt(double distance, glm::dvec3& position, glm::dvec3& direction) const;

    // Pieces of each segment that the length table measures separately.
    static constexpr int PIECES_PER_SEGMENT = 16;

private:
    struct Segment {
        // Position at s in [0, 1] is ((a s + b) s + c) s + d.
        glm::dvec3 a{0.0}, b{0.0}, c{0.0}, d{0.0};
        glm::dvec3 Position(double s) const { return ((a * s + b) * s + c) * s + d; }
        glm::dvec3 Velocity(double s) const { return (3.0 * a * s + 2.0 * b) * s + c; }
        double Speed(double s) const { return glm::length(Velocity(s)); }
        double LengthBetween(double s0, double s1) const;
    };
    struct Location {
        size_t segment = 0;
        double s = 0.0;
    };

    Location Locate(double distance) const;
    glm::dvec3 DirectionAt(double distance, const Location& loc) const;

    size_t m_pointCount = 0;
    glm::dvec3 m_single{0.0};  // the only point of a one-point curve
    std::vector<Segment> m_segments;
    std::vector<double> m_cumulative;  // distance at the start of each piece, plus the total
    double m_length = 0.0;
};

}  // namespace engine
