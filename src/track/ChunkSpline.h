#pragma once
// ChunkSpline: owns a chunk's track spline and joins the chunk behind the previous one, so the
// level's chunks make one continuous path for runners, obstacles and the camera.
#include "platform/content/Reflection.h"
#include "platform/object/Component.h"
#include "platform/spline/TrackSpline.h"

class ChunkSpline : public engine::Component {
public:
    // The first track spline on this object or below it, found on Start.
    engine::TrackSpline* Spline() const { return m_spline.Get(); }
    void SetSpline(engine::TrackSpline* spline);
    // The chunk spline that follows on the track; empty on a level's last chunk.
    ChunkSpline* NextChunkSpline() const { return m_nextChunkSpline.Get(); }
    void SetNextChunkSpline(ChunkSpline* next) { m_nextChunkSpline = next; }

    // Joins this chunk behind `previous`: links the previous spline's last point into the
    // connection on this spline's first point (if there is one), and moves and turns this
    // chunk to continue where the previous spline ends.
    void InitChunkSegment(ChunkSpline& previous);

    void Start() override;
    // The track's length table is kept by the game manager; a chunk that changes its spline
    // or goes away tells it (see Transform::Watch).
    void OnDestroy() override;
    static void Reflect(engine::Reflector<ChunkSpline>&) {}

private:
    engine::TrackSpline* FindSpline() const;
    engine::Ref<engine::TrackSpline> m_spline;
    engine::Ref<ChunkSpline> m_nextChunkSpline;
};
