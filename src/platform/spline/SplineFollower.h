#pragma once
// SplineFollower: moves its object along a TrackSpline at a speed in world units per second.
//
// The object is placed in world space, since followers usually hang under a chunk rather than
// under the spline they ride. While `follow` is on, the follower places its object on Awake
// and Start and moves it every Update by speed x scaled delta time; with it off, only explicit
// calls (SetPercent, Move, ...) move the object.
//
// At an end of its spline (the last point going forward, the first going backwards) it goes
// on through that point's SplineConnection when `followConnections` is on, entering the other
// spline at the joined point, in the same direction, with the distance left over; otherwise
// it stops there and calls OnEndReached once per arrival.
#include <functional>

#include "platform/content/Reflection.h"
#include "platform/object/Component.h"
#include "platform/spline/TrackSpline.h"

namespace engine {

class SplineFollower : public Component {
public:
    static void Reflect(Reflector<SplineFollower>& r);

    void Awake() override;
    void Start() override;
    void Update() override;

    // The spline ridden now (after crossing a connection, the one crossed onto).
    TrackSpline* Spline() const { return m_spline.Get(); }
    TrackSpline* ActiveSpline() const { return Spline(); }
    // Keeps the percent and places the object on the new spline.
    void SetSpline(TrackSpline* spline);

    double GetPercent() const { return m_percent; }
    // Clamped to 0..1; places the object at once.
    void SetPercent(double percent);
    // Distance from the start of the spline ridden now.
    double GetDistance() const;
    void SetDistance(double distance);
    // Moves along the spline (negative: backwards), through connections as configured, and
    // places the object.
    void Move(double distance);

    float Speed() const { return m_speed; }
    void SetSpeed(float speed) { m_speed = speed; }
    bool IsFollowing() const { return m_follow; }
    void SetFollow(bool follow) { m_follow = follow; }
    bool FollowsConnections() const { return m_followConnections; }
    void SetFollowConnections(bool follow) { m_followConnections = follow; }
    bool AppliesRotation() const { return m_applyRotation; }
    void SetApplyRotation(bool apply) { m_applyRotation = apply; }
    // True from arriving at a dead end until moved off it.
    bool IsAtEnd() const { return m_atEnd; }

    // Called when the follower stops at an end it cannot leave.
    std::function<void(SplineFollower&)> OnEndReached;

    // Connections crossed within one Move at most, so splines joined in a ring of zero length
    // cannot hold a frame forever.
    static constexpr int MAX_CROSSINGS_PER_MOVE = 16;

private:
    void Place();

    Ref<TrackSpline> m_spline;
    float m_speed = 0.0f;
    bool m_follow = true;
    bool m_followConnections = true;
    bool m_applyRotation = true;
    float m_startPercent = 0.0f;

    double m_percent = 0.0;
    bool m_atEnd = false;

    // What the last Place() set. A follower standing still (an obstacle) is placed every
    // frame at the same pose; setting it would touch the transform, and everything that
    // mirrors transforms (the physics, kept world values) would look at it again for nothing.
    struct Placed {
        const TrackSpline* spline = nullptr;
        uint64_t curve = 0;
        double percent = -1.0;
        bool rotation = false;
        ChainVersions chain;  // the follower's own transform and those above it, once set
    } m_placed;
};

}  // namespace engine
