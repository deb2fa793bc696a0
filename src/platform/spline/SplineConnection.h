#pragma once
// SplineConnection: joins control points of several splines into one junction.
//
// Designers put it on an object at the junction and list the joined points:
//   { "type": "SplineConnection", "points": [ { "spline": "#Road:TrackSpline", "point": 3 },
//                                              { "spline": "#Ramp:TrackSpline", "point": 0 } ] }
// On Awake the listed points learn of the connection; code joins splines of different trees
// (chunks placed one after the other) with AddConnection. A follower that reaches a joined
// point continues on the first other entry of the list.
#include <vector>

#include "platform/content/Reflection.h"
#include "platform/object/Component.h"
#include "platform/spline/TrackSpline.h"

namespace engine {

struct SplineConnectionPoint {
    Ref<TrackSpline> spline;
    int point = 0;

    static void Reflect(Reflector<SplineConnectionPoint>& r);
};

class SplineConnection : public Component {
public:
    static void Reflect(Reflector<SplineConnection>& r);

    void Awake() override;
    void OnDestroy() override;

    // Joins `point` of `spline`; false (and nothing joined) when the spline has no such point.
    // Joining a point twice keeps one entry.
    bool AddConnection(TrackSpline& spline, int point);
    // Joins every valid entry; false if any was refused (an empty spline or a missing point).
    bool AddConnections(const std::vector<SplineConnectionPoint>& points);
    // Entries whose spline still exists.
    std::vector<SplineConnectionPoint> Connections() const;
    // Where a follower arriving at `point` of `from` goes on: the first other live entry, or
    // null if there is none.
    const SplineConnectionPoint* Next(const TrackSpline& from, int point) const;

private:
    // A list field of records is bound in place, so it must not be touched before Awake.
    std::vector<SplineConnectionPoint> m_points;
};

}  // namespace engine
