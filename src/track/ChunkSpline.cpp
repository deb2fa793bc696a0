#include "track/ChunkSpline.h"

#include "platform/object/GameObject.h"
#include "platform/spline/SplineConnection.h"

namespace {
// How far back from the previous spline's end the join reads its final direction.
constexpr double DIRECTION_SAMPLE = 0.995;
}  // namespace

engine::TrackSpline* ChunkSpline::FindSpline() const {
    return GetGameObject().GetComponentInChildren<engine::TrackSpline>(true);
}

void ChunkSpline::Start() {
    SetSpline(FindSpline());
}

void ChunkSpline::SetSpline(engine::TrackSpline* spline) {
    if (m_spline.Get() != spline) engine::Transform::MarkWatchedChanged();
    m_spline = spline;
}

void ChunkSpline::OnDestroy() {
    engine::Transform::MarkWatchedChanged();
}

void ChunkSpline::InitChunkSegment(ChunkSpline& previous) {
    // A join can come before this chunk's first frame; the spline is found the same way.
    if (!m_spline) SetSpline(FindSpline());
    engine::TrackSpline* previousSpline = previous.FindSpline();
    if (m_spline && previousSpline && m_spline->PointCount() > 0 && previousSpline->PointCount() > 0) {
        if (engine::SplineConnection* connection = m_spline->GetConnection(m_spline->FirstVisiblePoint()))
            connection->AddConnection(*previousSpline, previousSpline->LastVisiblePoint());
    }
    previous.SetNextChunkSpline(this);
    if (!previousSpline || previousSpline->PointCount() == 0) return;
    glm::vec3 end = previousSpline->EvaluatePosition(1.0);
    glm::vec3 before = previousSpline->EvaluatePosition(DIRECTION_SAMPLE);
    engine::Transform& t = GetTransform();
    t.SetPosition(end);
    glm::vec3 heading = end - before;
    if (glm::length(heading) > 1e-6f) t.SetRotation(engine::LookRotation(heading, {0, 1, 0}));
}
