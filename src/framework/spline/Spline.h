#pragma once
// Spline: the framework's own chain of cubic Bezier curves, for props, paths and placement
// (never the runners' track, which is the spline package's TrackSpline).
//
// Control points live in one list in the object's local space: anchors at 0, 3, 6, ...,
// two handles between neighbouring anchors, so curve k uses points 3k .. 3k + 3. Each anchor
// has a mode entry that ties its two handles: entry (i + 1) / 3 governs point i.
//
// Invariants the editing operations keep: points = 3 × curves + 1 (at least one curve),
// modes = curves + 1, and on a loop the last point and mode equal the first. Content that
// breaks the first two fails to load; a loop authored open is closed on creation.
//
// Queries take a parameter t in 0..1 over the whole chain. With distributed evaluation each
// curve gets a share of 0..1 that follows its length (the table is computed on creation, or on
// first use when the spline does not evaluate by length: call CalculateDistribution after
// editing points at run time).
#include <glm/glm.hpp>
#include <vector>

#include "platform/content/Reflection.h"
#include "platform/math/Color.h"
#include "platform/object/Component.h"

namespace VNGameplay {

enum class BezierControlPointMode { Free = 0, Aligned = 1, Mirrored = 2 };

class Spline : public engine::Component {
public:
    int ControlPointCount() const { return static_cast<int>(m_points.size()); }
    int CurveCount() const { return (ControlPointCount() - 1) / 3; }
    bool Loop() const { return m_loop; }
    // Closing a loop snaps the last point onto the first and re-applies the first anchor's mode.
    void SetLoop(bool loop);
    const std::vector<glm::vec3>& Points() const { return m_points; }
    // Replaces the points as a whole; the mode list grows (free anchors) or shrinks to match.
    void SetPoints(std::vector<glm::vec3> points);
    // Per curve, its share of the total length. Made on creation for a spline that evaluates
    // by length, on first use for any other.
    const std::vector<float>& SegmentDistribution() const;

    bool ShowDirection() const { return m_showDirection; }
    bool RenderWhenNotSelected() const { return m_renderWhenNotSelected; }
    engine::Color GetDirectionColour() const { return m_directionColour; }
    float GetDirectionScale() const { return m_directionScale; }
    int GetDirectionStepSize() const { return m_stepsPerCurve; }
    bool IsInWorldSpace() const { return m_isInWorldSpace; }
    void SetInWorldSpace(bool world) { m_isInWorldSpace = world; }
    bool DistributedEvaluation() const { return m_distributedEvaluation; }
    void SetDistributedEvaluation(bool on) { m_distributedEvaluation = on; }

    // Position at t, length-mapped and in world space as configured.
    glm::vec3 GetPoint(float t) const;
    // Position in stored (local) space.
    glm::vec3 GetPointInternal(float t, bool distributedEvaluation) const;
    // Derivative at t (plain parameter), in the space GetPoint answers in.
    glm::vec3 GetVelocity(float t) const;

    glm::vec3 GetControlPoint(int index) const { return m_points.at(static_cast<size_t>(index)); }
    // Moves a point (a world position when the spline answers in world space), dragging an
    // anchor's handles with it and keeping the loop and the mode.
    void SetControlPoint(int index, glm::vec3 point);
    BezierControlPointMode GetControlPointMode(int index) const;
    void SetControlPointMode(int index, BezierControlPointMode mode);
    void EnforceMode(int index);
    // Splits curve `point` - 1 by a new anchor at its middle; outside 1..CurveCount, nothing.
    void AddPointAtIndex(int point);

    void InitSpline();
    void Reset();
    void CalculateDistribution();
    void CalculateDistribution() const;

    float GetLengthApproximately(float startNormalizedT, float endNormalizedT, float accuracy) const;
    // Sampled closest point to `worldPos` (in GetPoint's space); its parameter goes to
    // normalizedT (-1 when nothing was sampled). t = 1 itself is never sampled.
    glm::vec3 FindClosestPoint(glm::vec3 worldPos, float& normalizedT, float accuracy) const;
    static float AccuracyToStepSize(float accuracy);

    static glm::vec3 GetPoint(glm::vec3 p0, glm::vec3 p1, glm::vec3 p2, glm::vec3 p3, float t);
    static glm::vec3 GetFirstDerivative(glm::vec3 p0, glm::vec3 p1, glm::vec3 p2, glm::vec3 p3, float t);
    static glm::vec3 GetPoint(glm::vec3 p0, glm::vec3 p1, glm::vec3 p2, float t);
    static glm::vec3 GetFirstDerivative(glm::vec3 p0, glm::vec3 p1, glm::vec3 p2, float t);

    void Awake() override;
    static void Reflect(engine::Reflector<Spline>& r);
    void CheckContent(engine::BindContext& ctx) const;

private:
    // First point index of the curve t falls in, and the parameter inside it.
    void ChooseCurve(float t, int& first, float& local) const;
    float MapDistributed(float t) const;
    size_t ModeIndex(int index) const { return static_cast<size_t>((index + 1) / 3); }

    std::vector<glm::vec3> m_points;
    std::vector<BezierControlPointMode> m_modes;
    bool m_loop = false;
    bool m_distributedEvaluation = false;
    bool m_isInWorldSpace = false;
    // Editor display only.
    bool m_showDirection = false;
    engine::Color m_directionColour{0, 1, 0, 1};
    int m_stepsPerCurve = 10;
    float m_directionScale = 0.5f;
    bool m_renderWhenNotSelected = false;
    mutable std::vector<float> m_segmentDistribution;
    mutable bool m_distributionMade = false;
    // Fills the table by sampling the curves (CalculateDistribution reuses a kept one).
    void SampleDistribution() const;
};

}  // namespace VNGameplay

template <>
struct engine::EnumTraits<VNGameplay::BezierControlPointMode> {
    static std::span<const std::pair<std::string_view, VNGameplay::BezierControlPointMode>> Entries() {
        static constexpr std::pair<std::string_view, VNGameplay::BezierControlPointMode> entries[] = {
            {"Free", VNGameplay::BezierControlPointMode::Free},
            {"Aligned", VNGameplay::BezierControlPointMode::Aligned},
            {"Mirrored", VNGameplay::BezierControlPointMode::Mirrored}};
        return entries;
    }
};
