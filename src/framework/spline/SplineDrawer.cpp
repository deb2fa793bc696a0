/*
 * Turns a spline into scene content at start, either as a line or as a row of spawned copies. Both
 * components turn a whole-number counter into t, sample the spline there and bring the result into
 * world space through the spline object's transform when the spline answers locally. The drawer
 * gathers its points and hands them over in one call; the placer goes through Place one index at a
 * time, from a plain loop or from a routine spread over frames.
 */
#include "framework/spline/SplineDrawer.h"

#include "framework/spline/SplineSupport.h"
#include "platform/loop/Engine.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/object/World.h"

namespace VNGameplay {

void SplineDrawer::Reflect(engine::Reflector<SplineDrawer>& r) {
    r.Field("m_spline", &SplineDrawer::m_spline)
        .Field("m_lineRenderTemplate", &SplineDrawer::m_lineRenderTemplate)
        .Field("m_lineMat", &SplineDrawer::m_lineMat)
        .Field("m_lineCurve", &SplineDrawer::m_lineCurve)
        .Field("m_accuracy", &SplineDrawer::m_accuracy);
}

void SplineDrawer::Start() {
    if (!m_spline) {
        LogError(GetGameObject(), "Spline is null");
        return;
    }
    bool made = false;
    if (m_lineRenderTemplate) {
        engine::GameObject& instance = engine::Instantiate(GetWorld(), *m_lineRenderTemplate.target, &GetTransform(),
                                                           nullptr, nullptr, &GetEngine().GetResources());
        // Set even when the instance carries no LineRenderer: having a template rules out the
        // fallback child below, and no points are written then.
        made = true;
        // A template's line keeps its own material and width.
        if (auto* line = instance.GetComponent<engine::LineRenderer>()) AddPointsSpline(*line);
    }
    if (!made) AddPointsSpline(MakeLineChild(GetGameObject(), m_lineMat, m_lineCurve));
}

void SplineDrawer::AddPointsSpline(engine::LineRenderer& lr) const {
    std::vector<glm::vec3> points;
    if (m_accuracy >= 0.0f && m_spline) {
        // At accuracy 0 the loop still runs once, for k = 0; the zero step avoids a division by
        // zero and gives a single point at t = 0. An accuracy of 2.5 steps by 0.4 and samples 0,
        // 0.4 and 0.8.
        const float step = m_accuracy > 0.0f ? 1.0f / m_accuracy : 0.0f;
        // Counting samples rather than summing steps: the last one lands on t = 1 exactly.
        for (int k = 0; static_cast<float>(k) <= m_accuracy; ++k)
            points.push_back(m_spline->GetPoint(static_cast<float>(k) * step));
        // A spline answering in its local space: its points are positions in its object's frame.
        if (!m_spline->IsInWorldSpace()) {
            const engine::Transform& frame = m_spline->GetTransform();
            for (glm::vec3& p : points) p = frame.TransformPoint(p);
        }
    }
    SetWorldPoints(lr, points);
}

void SplinePlacer::Reflect(engine::Reflector<SplinePlacer>& r) {
    r.Field("m_spline", &SplinePlacer::m_spline)
        .Field("m_density", &SplinePlacer::m_density)
        .Field("m_objectToSpawn", &SplinePlacer::m_objectToSpawn)
        .Field("m_faceDirection", &SplinePlacer::m_faceDirection)
        .Field("m_rotationDirection", &SplinePlacer::m_rotationDirection)
        .Field("m_perFrame", &SplinePlacer::m_perFrame);
}

void SplinePlacer::Start() {
    if (!m_spline) {
        LogError(GetGameObject(), "Spline is null");
        return;
    }
    if (!m_objectToSpawn) {
        LogError(GetGameObject(), "Object to spawn on spline is null");
        return;
    }
    if (m_perFrame > 0) {
        StartRoutine(PlaceOverFrames());
        return;
    }
    // ceil(density) copies at t = 0, 1/density, 2/density, ...: the end of the spline gets none.
    for (int k = 0; static_cast<float>(k) < m_density; ++k) Place(k);
    m_done = true;
}

engine::Routine SplinePlacer::PlaceOverFrames() {
    for (int k = 0; static_cast<float>(k) < m_density; ++k) {
        // With 2 per frame and a density of 5 the waits fall before copies 2 and 4, giving groups
        // of 2, 2 and 1; k > 0 keeps the first group from waiting.
        if (k > 0 && k % m_perFrame == 0) co_await engine::NextFrame{};
        // The spline may go away during a wait, and Place dereferences it. Stopping here leaves
        // m_done false.
        if (!m_spline) co_return;
        Place(k);
    }
    m_done = true;
}

void SplinePlacer::Place(int index) {
    // Both loops call this only for 0 <= index < m_density, so the divisor is above zero and t
    // stays below 1.
    const float t = static_cast<float>(index) / m_density;
    // A spline answering in its local space gives points and directions in its object's frame.
    const bool inWorld = m_spline->IsInWorldSpace();
    const engine::Transform& frame = m_spline->GetTransform();
    const glm::vec3 point = m_spline->GetPoint(t);
    const glm::vec3 position = inWorld ? point : frame.TransformPoint(point);
    const glm::quat noRotation(1.0f, 0.0f, 0.0f, 0.0f);
    engine::World& world = GetWorld();
    engine::GameObject& copy = engine::Instantiate(world, *m_objectToSpawn.target, &GetTransform(), &position,
                                                   &noRotation, &world.GetEngine().GetResources());
    if (!m_faceDirection) return;
    const glm::vec3 velocity = m_spline->GetVelocity(t);
    const glm::vec3 direction = inWorld ? velocity : frame.TransformDirection(velocity);
    // Up is taken from the placer's own transform, not from the spline's or the copy's.
    const glm::vec3 up = DirectionAxis(GetTransform(), m_rotationDirection);
    // A velocity near zero gives no direction to look along, so such a copy keeps its spawn
    // rotation.
    if (glm::length(direction) > 1e-6f) copy.GetTransform().LookAt(copy.GetTransform().Position() + direction, up);
}

}  // namespace VNGameplay
