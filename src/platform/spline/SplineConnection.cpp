/*
 * Joins control points by listing them and registering this component on each listed spline, so a
 * point leads here and Next leads on to another entry. Designer entries and those added by code
 * both go through AddConnection, which keeps list and splines in step. Entries can lose their
 * spline, so readers test the reference first.
 */
#include "platform/spline/SplineConnection.h"

#include <spdlog/spdlog.h>

#include "platform/object/GameObject.h"

namespace engine {

void SplineConnectionPoint::Reflect(Reflector<SplineConnectionPoint>& r) {
    r.Field("spline", &SplineConnectionPoint::spline).Field("point", &SplineConnectionPoint::point);
}

void SplineConnection::Reflect(Reflector<SplineConnection>& r) {
    r.Field("points", &SplineConnection::m_points);
}

void SplineConnection::Awake() {
    // AddConnection appends to m_points, so the designer's list is moved out before the loop.
    // Refused entries are logged and drop out.
    std::vector<SplineConnectionPoint> listed = std::move(m_points);
    m_points.clear();
    for (size_t i = 0; i < listed.size(); ++i) {
        const SplineConnectionPoint& entry = listed[i];
        if (!entry.spline) {
            spdlog::error("SplineConnection on '{}': entry {} names no spline", GetGameObject().Name(), i);
            continue;
        }
        if (!AddConnection(*entry.spline, entry.point))
            spdlog::error("SplineConnection on '{}': entry {} names point {} of spline '{}', which has {} points",
                          GetGameObject().Name(), i, entry.point, entry.spline->GetGameObject().Name(),
                          entry.spline->PointCount());
    }
}

void SplineConnection::OnDestroy() {
    for (const SplineConnectionPoint& entry : m_points)
        if (entry.spline) entry.spline->ClearConnection(entry.point, this);
}

bool SplineConnection::AddConnection(TrackSpline& spline, int point) {
    if (point < 0 || point >= spline.PointCount()) return false;
    // Done before the duplicate check, so adding a known point again still registers this junction
    // on the spline.
    spline.SetConnection(point, this);
    for (const SplineConnectionPoint& entry : m_points)
        if (entry.spline.Get() == &spline && entry.point == point) return true;
    m_points.push_back({Ref<TrackSpline>(spline), point});
    return true;
}

bool SplineConnection::AddConnections(const std::vector<SplineConnectionPoint>& points) {
    bool all = true;
    // AddConnection stands left of `&& all`, so one refused entry does not stop later ones from
    // being joined.
    for (const SplineConnectionPoint& entry : points)
        all = (entry.spline && AddConnection(*entry.spline, entry.point)) && all;
    return all;
}

std::vector<SplineConnectionPoint> SplineConnection::Connections() const {
    std::vector<SplineConnectionPoint> out;
    for (const SplineConnectionPoint& entry : m_points)
        if (entry.spline) out.push_back(entry);
    return out;
}

// With entries A:3, B:0 and C:0, arriving at A:3 gives B:0, while B:0 and C:0 both give A:3. The
// pointer refers into m_points, so a later AddConnection can invalidate it.
const SplineConnectionPoint* SplineConnection::Next(const TrackSpline& from, int point) const {
    for (const SplineConnectionPoint& entry : m_points)
        if (entry.spline && !(entry.spline.Get() == &from && entry.point == point)) return &entry;
    return nullptr;
}

}  // namespace engine
