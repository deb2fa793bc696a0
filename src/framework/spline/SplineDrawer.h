#pragma once
// One-shot components that turn a Spline into scene content when they start:
// SplineDrawer draws it as a line, SplinePlacer places copies of a template along it.
// Neither keeps any state afterwards.
#include "framework/spline/Spline.h"
#include "framework/spline/SplineSupport.h"
#include "platform/animation/AnimationCurve.h"
#include "platform/content/ResourceStore.h"
#include "platform/content/Template.h"
#include "platform/object/Component.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Material.h"

namespace VNGameplay {

class SplineDrawer : public engine::Component {
public:
    void Start() override;
    // floor(m_accuracy) + 1 points from t = 0 in steps of 1 / m_accuracy; none when negative.
    void AddPointsSpline(engine::LineRenderer& lr) const;
    static void Reflect(engine::Reflector<SplineDrawer>& r);

private:
    engine::Ref<Spline> m_spline;
    engine::TemplateRef m_lineRenderTemplate;
    engine::AssetRef<engine::Material> m_lineMat;
    engine::AnimationCurve m_lineCurve;
    float m_accuracy = 100.0f;
};

class SplinePlacer : public engine::Component {
public:
    using DirectionVector = FacingAxis;

    // A spline that answers in its local space places its copies in its object's frame.
    void Start() override;
    // Whether every copy has been placed (at once on start, or over the frames after it).
    bool IsDone() const { return m_done; }
    static void Reflect(engine::Reflector<SplinePlacer>& r);

private:
    void Place(int index);
    engine::Routine PlaceOverFrames();

    engine::Ref<Spline> m_spline;
    float m_density = 3.0f;
    engine::TemplateRef m_objectToSpawn;
    bool m_faceDirection = false;
    DirectionVector m_rotationDirection = DirectionVector::UP;
    // Copies placed per frame from the start on; 0 places them all on start. Spreading a row
    // of scenery over a few frames keeps it out of the level build's own frame.
    int m_perFrame = 0;
    bool m_done = false;
};

}  // namespace VNGameplay
