#pragma once
// Pattern movement: small timed animations that designers put on props.
//
// PatternMovement animates one property of a target transform (local rotation, scale or
// position, or the position along a Spline) over `m_duration` seconds of scaled time, or just
// waits. A run has m_loops + 1 passes (negative loops: endless); time that overshoots a pass
// carries into the next one, or is handed to the run's callback when the last pass ends.
//
// Pattern chains every PatternMovement of its object into an endless sequence, one pass at
// a time, carrying surplus time from one movement to the next. The movements of a pattern's
// object give up their own start, loop and ping-pong settings: the pattern drives them.
//
// PatternDrawer draws a straight line from start to end for each position movement.
#include <functional>
#include <glm/glm.hpp>
#include <vector>

#include "framework/spline/Spline.h"
#include "framework/spline/SplineSupport.h"
#include "platform/animation/AnimationCurve.h"
#include "platform/content/ResourceStore.h"
#include "platform/content/Template.h"
#include "platform/object/Component.h"
#include "platform/render/Material.h"

namespace VNGameplay {

class Pattern;

class PatternMovement : public engine::Component {
public:
    enum class TYPE { DELAY = 0, ROTATION = 1, SCALE = 2, POSITION = 3, SPLINE = 4 };
    using DirectionVector = FacingAxis;
    using Callback = std::function<void(float residual)>;

    void Play(Callback callback, float timeOffset, float speedMultiplier);
    void PlayBackwards(Callback callback, float timeOffset, float speedMultiplier);
    // A pass driven by `pattern`: when it ends, the pattern goes on with its next movement
    // (nothing happens if the pattern is gone by then).
    void PlayFor(Pattern& pattern, float timeOffset, float speedMultiplier, bool backwards);
    // A run from the start at normal speed: what designer-bound calls start.
    void Play() { Play(nullptr, 0.0f, 1.0f); }
    void Pause() { m_active = false; }
    void Stop(bool reset);
    void SetMovementTarget(engine::Transform* trans);
    void SetLoops(int loops) { m_loops = loops; }
    glm::vec3 GetValue(float ratio) const;
    void SplineRotation(float distanceAlongSpline);
    glm::vec3 GetStart() const { return m_initial; }
    glm::vec3 GetEnd() const { return m_end; }
    TYPE GetPatternType() const { return m_type; }
    void GrabRotationInitial();
    void GrabRotationEnd();
    void GrabScaleInitial() { m_initial = MovementTransform().LocalScale(); }
    void GrabScaleEnd() { m_end = MovementTransform().LocalScale(); }
    void SetPositionInitial(glm::vec3 pos) { m_initial = pos; }
    void SetPositionEnd(glm::vec3 pos) { m_end = pos; }
    void ApplyOffset(glm::vec3 offset) {
        m_initial += offset;
        m_end += offset;
    }
    glm::vec3 GetSplinePoint(float t) const;
    glm::vec3 GetSplineDirection(float t) const;
    int GetSplineCount() const { return m_spline ? m_spline->CurveCount() : 0; }
    void SetEditorValues(engine::Color direction) { m_directionColour = direction; }
    engine::Color GetSplineDirectionColour() const { return m_directionColour; }

    int Loops() const { return m_loops; }
    TYPE PatternType() const { return m_type; }
    bool PlayAtStart() const { return m_playAtStart; }
    float Duration() const { return m_duration; }
    glm::vec3 Initial() const { return m_initial; }
    glm::vec3 End() const { return m_end; }
    // The animated target: the designer's, else this component's own transform.
    engine::Transform& MovementTransform() const;
    DirectionVector RotationDirectionVector() const { return m_rotationDirectionVector; }
    void SetRotationDirectionVector(DirectionVector v) { m_rotationDirectionVector = v; }
    bool Orientate() const { return m_orientateToSplineDirection; }
    void SetOrientate(bool on) { m_orientateToSplineDirection = on; }
    bool IsActive() const { return m_active; }

    // Designer-set values, for setting a movement up in code.
    void Configure(TYPE type, glm::vec3 initial, glm::vec3 end, float duration, engine::AnimationCurve curve);
    void SetSpline(Spline* spline) { m_spline = spline; }
    void SetPingPong(bool on) { m_pingpong = on; }
    void SetReversed(bool on) { m_reversed = on; }
    void SetInitialTime(float seconds) { m_initialTime = seconds; }

    void Awake() override;
    void Start() override;
    void Update() override;
    static void Reflect(engine::Reflector<PatternMovement>& r);
    void CheckContent(engine::BindContext& ctx) const;

private:
    void Begin(Callback callback, float timeOffset, float speedMultiplier, bool reversed);
    void Apply(float ratio);

    TYPE m_type = TYPE::DELAY;
    glm::vec3 m_initial{0.0f};
    glm::vec3 m_end{1.0f};
    bool m_pingpong = false;
    bool m_reversed = false;
    float m_duration = 1.0f;
    int m_loops = 0;
    engine::AnimationCurve m_curve;
    float m_initialTime = 0.0f;
    float m_timeOffset = 0.0f;
    bool m_playAtStart = false;
    engine::Ref<Spline> m_spline;
    DirectionVector m_rotationDirectionVector = DirectionVector::UP;
    bool m_orientateToSplineDirection = false;
    engine::Color m_directionColour{0, 1, 0, 1};
    float m_timer = 0.0f;
    bool m_active = false;
    bool m_internalReversed = false;
    int m_currentLoops = 0;
    Callback m_callback;
    // Set instead of m_callback by PlayFor: a pattern steps through its movements every few
    // frames, and a callback holding a handle is too big for std::function to keep off the heap.
    engine::Ref<Pattern> m_pattern;
    float m_speedMultiplier = 1.0f;
    engine::Ref<engine::GameObject> m_MovementTransform;
};

class Pattern : public engine::Component {
public:
    void PlayPattern() { PlayNext(); }
    void PlayNext();
    void Play();
    void StopPattern();
    int Current() const { return m_current; }
    bool WalkingBackwards() const { return m_backWards; }
    void SetTimeOffset(float seconds) { m_timeOffset = seconds; }
    void SetPingPong(bool on) { m_pingpong = on; }

    void Awake() override;
    void Start() override;
    static void Reflect(engine::Reflector<Pattern>& r);
    void CheckContent(engine::BindContext& ctx) const;

private:
    friend class PatternMovement;
    // Moves m_current one step along the list, turning or wrapping at its ends.
    void Advance();
    // The current movement's pass ended `residual` seconds ago.
    void MovementDone(float residual);

    std::vector<engine::Ref<PatternMovement>> m_movements;
    int m_current = -1;
    bool m_backWards = false;
    float m_speedMultiplier = 1.0f;
    float m_timeOffset = 0.0f;
    bool m_pingpong = false;
    bool m_playOnStart = true;
};

class PatternDrawer : public engine::Component {
public:
    void Start() override;
    static void Reflect(engine::Reflector<PatternDrawer>& r);

private:
    engine::TemplateRef m_lineRenderTemplate;
    engine::AssetRef<engine::Material> m_lineMat;
    engine::AnimationCurve m_lineCurve;
};

}  // namespace VNGameplay

template <>
struct engine::EnumTraits<VNGameplay::PatternMovement::TYPE> {
    static std::span<const std::pair<std::string_view, VNGameplay::PatternMovement::TYPE>> Entries() {
        using T = VNGameplay::PatternMovement::TYPE;
        static constexpr std::pair<std::string_view, T> entries[] = {{"DELAY", T::DELAY},
                                                                     {"ROTATION", T::ROTATION},
                                                                     {"SCALE", T::SCALE},
                                                                     {"POSITION", T::POSITION},
                                                                     {"SPLINE", T::SPLINE}};
        return entries;
    }
};
