/*
 * Moves an object along a spline and on through junctions. The place is kept as a fraction of the
 * current spline's length: Update turns speed and frame time into a distance, Move spends it,
 * changing splines where needed, and Place writes the result to the transform. Move sets m_atEnd
 * at a dead end, and the setters clear it so that a new arrival is reported again.
 */
#include "platform/spline/SplineFollower.h"

#include <algorithm>
#include <cmath>

#include "platform/loop/Engine.h"
#include "platform/object/GameObject.h"
#include "platform/object/World.h"
#include "platform/spline/SplineConnection.h"

namespace engine {

void SplineFollower::Reflect(Reflector<SplineFollower>& r) {
    r.Field("spline", &SplineFollower::m_spline)
        .Field("speed", &SplineFollower::m_speed)
        .Field("follow", &SplineFollower::m_follow)
        .Field("followConnections", &SplineFollower::m_followConnections)
        .Field("applyRotation", &SplineFollower::m_applyRotation)
        .Field("percent", &SplineFollower::m_startPercent);
}

void SplineFollower::Awake() {
    m_percent = std::clamp(double(m_startPercent), 0.0, 1.0);
    if (m_follow) Place();
}

// Awake may run before a chunk moves into place, so the object is placed again here.
void SplineFollower::Start() {
    if (m_follow) Place();
}

void SplineFollower::Update() {
    if (!m_follow || !m_spline || !GetWorld().HasEngine()) return;
    Move(double(m_speed) * GetEngine().GetTime().DeltaTime());
}

void SplineFollower::SetSpline(TrackSpline* spline) {
    m_spline = spline;
    m_atEnd = false;
    Place();
}

void SplineFollower::SetPercent(double percent) {
    // std::clamp would let NaN through, so NaN is mapped to the start first.
    m_percent = std::isnan(percent) ? 0.0 : std::clamp(percent, 0.0, 1.0);
    m_atEnd = false;
    Place();
}

double SplineFollower::GetDistance() const {
    return m_spline ? m_spline->DistanceAt(m_percent) : 0.0;
}

void SplineFollower::SetDistance(double distance) {
    if (m_spline) SetPercent(m_spline->PercentAtDistance(distance));
}

// Spends the distance spline by spline; a negative one runs towards the start. At 0.9 of a length
// of 10, moving 3 gives target 12: 2 remain, and on a joined spline of length 20 entered at its
// start they end at 0.1.
void SplineFollower::Move(double distance) {
    TrackSpline* spline = m_spline.Get();
    if (!spline || !std::isfinite(distance)) return;
    double remaining = distance;
    bool stopped = false;
    for (int crossing = 0; remaining != 0.0; ++crossing) {
        double length = spline->Length();
        double target = m_percent * length + remaining;
        bool forward = remaining > 0.0;
        // Landing exactly on an end counts as reaching it, so a dead end is reported in the
        // frame of arrival.
        if (forward ? target < length : target > 0.0) {
            // A zero length cannot get here: going forward target is positive and below length,
            // going back it is positive after a subtraction.
            m_percent = target / length;
            m_atEnd = false;
            break;
        }
        int endPoint = forward ? spline->LastVisiblePoint() : spline->FirstVisiblePoint();
        m_percent = forward ? 1.0 : 0.0;
        remaining = forward ? target - length : target;
        SplineConnection* connection = m_followConnections && endPoint >= 0 ? spline->GetConnection(endPoint) : nullptr;
        const SplineConnectionPoint* next = connection ? connection->Next(*spline, endPoint) : nullptr;
        if (!next) {
            stopped = true;
            break;
        }
        // Bounds a ring of very short or zero-length splines, which could otherwise loop without
        // using up the distance; what remains is dropped.
        if (crossing >= MAX_CROSSINGS_PER_MOVE) break;
        spline = next->spline.Get();
        m_spline = spline;
        m_percent = spline->PointPercent(next->point);
        m_atEnd = false;
    }
    Place();
    if (!stopped || m_atEnd) return;
    // Set before the callback, so a handler that calls SetSpline or SetPercent keeps the cleared
    // flag. Place has already run, so the handler sees the object at the end.
    m_atEnd = true;
    if (OnEndReached) OnEndReached(*this);
}

void SplineFollower::Place() {
    TrackSpline* spline = m_spline.Get();
    if (!spline || spline->PointCount() == 0) return;
    Transform& transform = GetTransform();
    const uint64_t curve = spline->CurveRevision();
    // The same curve, percent and way of placing, and nothing moved the transform or those
    // above it since: it stands where this would put it.
    if (m_placed.spline == spline && m_placed.curve == curve && m_placed.percent == m_percent &&
        m_placed.rotation == m_applyRotation && m_placed.chain.Unchanged(transform))
        return;
    if (!m_applyRotation) {
        transform.SetPosition(spline->EvaluatePosition(m_percent));
    } else {
        glm::vec3 position, direction;
        spline->EvaluatePose(m_percent, position, direction);
        transform.SetPosition(position);
        transform.SetRotation(LookRotation(direction, {0, 1, 0}));
    }
    m_placed.spline = spline;
    m_placed.curve = curve;
    m_placed.percent = m_percent;
    m_placed.rotation = m_applyRotation;
    // Recorded after the writes above, so the next check compares against the transform as this
    // placement left it.
    m_placed.chain.Record(transform);
}

}  // namespace engine
