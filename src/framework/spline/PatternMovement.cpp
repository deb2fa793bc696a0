/*
 * Moves objects along timed, curve-shaped paths and chains such movements into sequences. A
 * PatternMovement runs a clock each frame, turns it into a ratio, and writes a position, rotation,
 * scale or spline point to its target transform. A Pattern on the same object keeps the movements
 * in a list and starts one at a time through PlayFor; when the pass ends, Update calls back into
 * MovementDone with the time left over, which picks and starts the next. PatternDrawer stands
 * apart from playback and draws a line for each position movement when it starts.
 */
#include "framework/spline/PatternMovement.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "framework/spline/SplineSupport.h"
#include "platform/loop/Engine.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/object/World.h"

namespace VNGameplay {

namespace {
// Unity-style Euler degrees (z, then x, then y) back from a rotation: the inverse of
// engine::EulerDegrees, so grabbing a rotation and playing it back gives the same turn.
glm::vec3 ToEulerDegrees(const glm::quat& q) {
    const glm::mat3 m = glm::mat3_cast(q);
    // R = Ry * Rx * Rz; column-major m[col][row].
    const float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
    const float x = std::asin(sx);
    float y = 0.0f, z = 0.0f;
    // Away from straight up or down, cos x is positive and cancels out of both atan2 calls. Near x
    // = ±90 it vanishes and only a combination of y and z can be recovered, so z stays 0 and y
    // carries the whole turn: (90, 50, 20) comes back as (90, 30, 0), the same rotation.
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        y = std::atan2(-m[0][2], m[0][0]);
    }
    return glm::degrees(glm::vec3(x, y, z));
}
}  // namespace

void PatternMovement::Reflect(engine::Reflector<PatternMovement>& r) {
    r.Field("m_type", &PatternMovement::m_type)
        .Field("m_initial", &PatternMovement::m_initial)
        .Field("m_end", &PatternMovement::m_end)
        .Field("m_pingpong", &PatternMovement::m_pingpong)
        .Field("m_reversed", &PatternMovement::m_reversed)
        .Field("m_duration", &PatternMovement::m_duration)
        .Field("m_loops", &PatternMovement::m_loops)
        .Field("m_curve", &PatternMovement::m_curve)
        .Field("m_initialTime", &PatternMovement::m_initialTime)
        .Field("m_timeOffset", &PatternMovement::m_timeOffset)
        .Field("m_playAtStart", &PatternMovement::m_playAtStart)
        .Field("m_spline", &PatternMovement::m_spline)
        .Field("m_rotationDirectionVector", &PatternMovement::m_rotationDirectionVector)
        .Field("m_orientateToSplineDirection", &PatternMovement::m_orientateToSplineDirection)
        .Field("m_directionColour", &PatternMovement::m_directionColour)
        .Field("m_MovementTransform", &PatternMovement::m_MovementTransform);
    // Play is overloaded, so the cast picks the version without arguments.
    r.Operation("Play", static_cast<void (PatternMovement::*)()>(&PatternMovement::Play))
        .Operation("Pause", &PatternMovement::Pause);
}

void PatternMovement::CheckContent(engine::BindContext& ctx) const {
    // Written as a negated comparison so that NaN fails too; a duration of 0 passes.
    if (!(m_duration >= 0.0f)) ctx.Child("m_duration", [&] { ctx.Fail("expected a duration of 0 seconds or more"); });
    if (m_type == TYPE::SPLINE && !m_spline)
        ctx.Child("m_spline", [&] { ctx.Fail("expected the Spline a SPLINE movement follows"); });
    if (m_type != TYPE::DELAY && m_curve.Empty())
        ctx.Child("m_curve", [&] { ctx.Fail("expected a curve with keys (every type but DELAY needs one)"); });
}

// Sets the path and its timing only: loops, ping-pong, direction and phase keep their values, and
// nothing starts to play.
void PatternMovement::Configure(TYPE type, glm::vec3 initial, glm::vec3 end, float duration,
                                engine::AnimationCurve curve) {
    m_type = type;
    m_initial = initial;
    m_end = end;
    m_duration = duration;
    m_curve = std::move(curve);
}

// Looked up on each use, so a new target takes effect on the next Apply; without a live target the
// movement drives its own object.
engine::Transform& PatternMovement::MovementTransform() const {
    if (engine::GameObject* target = m_MovementTransform.Get()) return target->GetTransform();
    return GetTransform();
}

void PatternMovement::SetMovementTarget(engine::Transform* trans) {
    m_MovementTransform = trans ? &trans->GetGameObject() : nullptr;
}

void PatternMovement::Awake() {
    // Under a pattern a movement plays single passes when it is told to.
    if (GetComponent<Pattern>()) {
        m_playAtStart = false;
        // The pattern hears of the end only once no loops are left, so a negative count would hold
        // the sequence on this movement for ever.
        m_loops = 0;
        m_timeOffset = 0.0f;
        m_pingpong = false;
    }
}

void PatternMovement::Start() {
    if (m_playAtStart) Play(nullptr, m_timeOffset, 1.0f);
}

// Restarts from the beginning even in the middle of a pass; a callback still waiting is dropped
// without being called.
void PatternMovement::Begin(Callback callback, float timeOffset, float speedMultiplier, bool reversed) {
    m_callback = std::move(callback);
    m_pattern.Reset();
    m_active = true;
    m_internalReversed = reversed;
    m_currentLoops = m_loops;
    m_timer = m_initialTime + timeOffset;
    m_speedMultiplier = speedMultiplier;
}

void PatternMovement::Play(Callback callback, float timeOffset, float speedMultiplier) {
    Begin(std::move(callback), timeOffset, speedMultiplier, m_reversed);
}

// Backwards is relative to m_reversed: a movement set up as reversed plays forwards here.
void PatternMovement::PlayBackwards(Callback callback, float timeOffset, float speedMultiplier) {
    Begin(std::move(callback), timeOffset, speedMultiplier, !m_reversed);
}

void PatternMovement::PlayFor(Pattern& pattern, float timeOffset, float speedMultiplier, bool backwards) {
    Begin(nullptr, timeOffset, speedMultiplier, backwards ? !m_reversed : m_reversed);
    // Has to follow Begin, which clears m_pattern.
    m_pattern = &pattern;
}

void PatternMovement::Update() {
    if (!m_active) return;
    // m_initialTime shifts both start and end, so a pass still lasts m_duration. With a duration
    // of 2 and an initial time of 0.5 the timer runs from 0.5 to 2.5; at 2.2 the local time wraps
    // to 0.2, a ratio of 0.1.
    const float end = m_duration + m_initialTime;
    if (m_timer < end) {
        m_timer += GetEngine().GetTime().DeltaTime() * m_speedMultiplier;
        float local = m_timer;
        // A pass that starts at a phase runs to the cycle's end, then on from its start.
        if (local > m_duration && m_initialTime > 0.0f) local -= m_duration;
        // The cap makes a pass without a phase land exactly on its end value, however long the
        // last frame was.
        if (m_type != TYPE::DELAY) Apply(m_duration > 0.0f ? std::min(local / m_duration, 1.0f) : 1.0f);
    }
    // Not an else: the frame that reaches the end first applies the final value, then finishes the
    // pass.
    if (m_timer >= end) {
        // The overshoot is handed on so that chained or looped passes lose no time: a timer of
        // 2.53 against an end of 2.5 gives the next one a start of 0.03. It is already scaled by
        // the speed multiplier.
        const float residual = m_timer - end;
        if (m_currentLoops == 0) {
            // Cleared before the calls below, since a callback that plays this movement again sets
            // it back to true.
            m_active = false;
            // Either may start this movement again, which replaces both: take them out first
            // (moved, not copied: a copy of a callback may allocate).
            const engine::Ref<Pattern> pattern = std::exchange(m_pattern, {});
            Callback callback;
            callback.swap(m_callback);
            if (Pattern* p = pattern.Get())
                p->MovementDone(residual);
            else if (callback)
                callback(residual);
        } else {
            // A count of 2 gives three passes; a negative count is never lowered and repeats until
            // Stop or a new start.
            if (m_currentLoops > 0) m_currentLoops -= 1;
            m_timer = residual + m_initialTime;
            // Each pass turns round, so going there and back once takes a loop count of 1.
            if (m_pingpong) m_internalReversed = !m_internalReversed;
        }
    }
}

glm::vec3 PatternMovement::GetValue(float ratio) const {
    // Clamped, so a curve that overshoots cannot carry the value beyond either end.
    const float b = std::clamp(m_curve.Evaluate(ratio), 0.0f, 1.0f);
    // Reversing swaps the ends but not the curve, so an ease-in stays an ease-in. From 0 to 10
    // with a curve value of 0.1, the forward pass gives 1 and the reversed one 9.
    const glm::vec3 from = m_internalReversed ? m_end : m_initial;
    const glm::vec3 to = m_internalReversed ? m_initial : m_end;
    return from + (to - from) * b;
}

void PatternMovement::Apply(float ratio) {
    engine::Transform& target = MovementTransform();
    switch (m_type) {
        case TYPE::ROTATION:
            // The angles are blended, not the rotations: 0 to 360 degrees makes a full turn, with
            // 180 halfway, where blending the two equal rotations would not move at all.
            target.SetLocalRotation(engine::EulerDegrees(GetValue(ratio)));
            break;
        case TYPE::SCALE:
            target.SetLocalScale(GetValue(ratio));
            break;
        case TYPE::POSITION:
            target.SetLocalPosition(GetValue(ratio));
            break;
        case TYPE::SPLINE: {
            if (!m_spline) return;
            // Backwards retraces the path: the time is mirrored, not the end values.
            const float d = m_curve.Evaluate(m_internalReversed ? 1.0f - ratio : ratio);
            // The position comes first, because SplineRotation builds its look-at point from it.
            target.SetLocalPosition(m_spline->GetPoint(d));
            if (m_orientateToSplineDirection) SplineRotation(d);
            break;
        }
        case TYPE::DELAY:
            break;
    }
}

void PatternMovement::SplineRotation(float distanceAlongSpline) {
    if (!m_spline) return;
    engine::Transform& target = MovementTransform();
    const glm::vec3 up = DirectionAxis(target, m_rotationDirectionVector);
    const glm::vec3 velocity = m_spline->GetVelocity(distanceAlongSpline);
    // Normalizing a zero velocity would yield NaN, so the target keeps its present rotation. The
    // velocity is not negated on a reversed pass: the target faces as it does at the same point
    // going forwards.
    if (glm::length(velocity) < 1e-6f) return;
    // The spline's points are the target's local positions, so its direction lives in the
    // target's parent space too; the turn itself wants a world point.
    const glm::vec3 ahead = target.LocalPosition() + glm::normalize(velocity);
    const engine::Transform* parent = target.Parent();
    target.LookAt(parent ? parent->TransformPoint(ahead) : ahead, up);
}

// Ends playback without telling the callback or the pattern. With reset the target also goes to
// the initial value, whichever direction is set; a spline target goes to the spline's start with
// no rotation.
void PatternMovement::Stop(bool reset) {
    m_active = false;
    m_timer = m_initialTime;
    m_internalReversed = m_reversed;
    m_currentLoops = m_loops;
    if (!reset) return;
    engine::Transform& target = MovementTransform();
    switch (m_type) {
        case TYPE::ROTATION:
            target.SetLocalRotation(engine::EulerDegrees(m_initial));
            break;
        case TYPE::SCALE:
            target.SetLocalScale(m_initial);
            break;
        case TYPE::POSITION:
            target.SetLocalPosition(m_initial);
            break;
        case TYPE::SPLINE:
            if (m_spline) target.SetLocalPosition(m_spline->GetPoint(0.0f));
            target.SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
            break;
        case TYPE::DELAY:
            break;
    }
}

void PatternMovement::GrabRotationInitial() {
    // The angles come back with x within ±90 and y and z within ±180, so a target turned by 270
    // degrees about y is stored as -90. That changes the way a ROTATION movement turns to get
    // there.
    m_initial = ToEulerDegrees(MovementTransform().LocalRotation());
}
void PatternMovement::GrabRotationEnd() {
    m_end = ToEulerDegrees(MovementTransform().LocalRotation());
}

// Takes the spline's own parameter, without passing it through m_curve.
glm::vec3 PatternMovement::GetSplinePoint(float t) const {
    return m_spline ? m_spline->GetPoint(t) : glm::vec3(0.0f);
}

// A unit vector, or zero where there is no spline or the velocity is zero.
glm::vec3 PatternMovement::GetSplineDirection(float t) const {
    if (!m_spline) return glm::vec3(0.0f);
    const glm::vec3 v = m_spline->GetVelocity(t);
    return glm::length(v) > 0.0f ? glm::normalize(v) : v;
}

// ---- Pattern ----------------------------------------------------------------------------

void Pattern::Reflect(engine::Reflector<Pattern>& r) {
    r.Field("m_speedMultiplier", &Pattern::m_speedMultiplier)
        .Field("m_timeOffset", &Pattern::m_timeOffset)
        .Field("m_pingpong", &Pattern::m_pingpong)
        .Field("m_playOnStart", &Pattern::m_playOnStart);
    r.Operation("PlayPattern", &Pattern::PlayPattern).Operation("StopPattern", &Pattern::StopPattern);
}

void Pattern::CheckContent(engine::BindContext& ctx) const {
    for (const PatternMovement* m : GetGameObject().GetComponents<PatternMovement>())
        if (m->Duration() > 0.0f) return;
    // Every step would be skipped, and the sequence would look for a playable one for ever.
    ctx.Fail("expected at least one PatternMovement with a duration above 0 on the pattern's object");
}

// The list is built once, in the order GetComponents returns, which is the playing order. An entry
// whose movement has gone counts as a step of no length in Play.
void Pattern::Awake() {
    m_movements.clear();
    for (PatternMovement* m : GetGameObject().GetComponents<PatternMovement>()) m_movements.emplace_back(m);
}

void Pattern::Start() {
    if (m_playOnStart) PlayNext();
}

// With ping-pong the movement at either end plays twice in a row, once each way, so the path is
// retraced: three movements run 0, 1, 2, 2, 1, 0, 0, 1. Without it they run 0, 1, 2, 0.
void Pattern::Advance() {
    const int count = static_cast<int>(m_movements.size());
    m_current += m_backWards ? -1 : 1;
    if (!m_backWards && m_current >= count) {
        if (m_pingpong) {
            m_backWards = true;
            m_current = count - 1;
        } else {
            m_current = 0;
        }
    } else if (m_backWards && m_current < 0) {
        m_current = 0;
        m_backWards = false;
    }
}

void Pattern::MovementDone(float residual) {
    // Replaces the configured start offset, which therefore counts for the first movement only.
    m_timeOffset = residual;
    PlayNext();
}

void Pattern::PlayNext() {
    if (m_movements.empty()) return;
    Advance();
    Play();
}

// Finds the movement that m_timeOffset falls into and starts it there. With durations 1, 2 and 3,
// an offset of 3.5 from the first becomes 2.5, then 0.5, and the third starts at 0.5.
void Pattern::Play() {
    bool playable = false;
    for (const auto& m : m_movements)
        if (m && m->Duration() > 0.0f) playable = true;
    // Nothing to play: without this guard the walk below would never end.
    if (!playable) return;
    // A loop rather than the walk calling itself: a long start offset skips many movements.
    for (;;) {
        if (m_current < 0 || m_current >= static_cast<int>(m_movements.size())) m_current = 0;
        PatternMovement* m = m_movements[static_cast<size_t>(m_current)].Get();
        const float duration = m ? m->Duration() : 0.0f;
        if (duration <= 0.0f) {
            // A step of no length is skipped, whatever the offset.
            Advance();
            continue;
        }
        if (m_timeOffset < 0.0f) {
            // A negative offset starts this movement that much before its end.
            m_timeOffset += duration;
            // Going forwards, this cancels the step in Advance, so the same movement is looked at
            // again with the raised offset: -0.5 on a duration of 2 starts it at 1.5.
            m_current -= 1;
            Advance();
            continue;
        }
        // An offset equal to the duration moves on as well, so PlayFor gets an offset below the
        // movement's length and its timer starts before its end.
        if (m_timeOffset >= duration) {
            m_timeOffset -= duration;
            Advance();
            continue;
        }
        m->PlayFor(*this, m_timeOffset, m_speedMultiplier, m_backWards);
        return;
    }
}

// The movement stays where it is and never reports back, so the sequence halts. m_current is kept,
// and PlayNext would go on from the step after it.
void Pattern::StopPattern() {
    if (m_current >= 0 && m_current < static_cast<int>(m_movements.size()))
        if (PatternMovement* m = m_movements[static_cast<size_t>(m_current)].Get()) m->Stop(false);
}

// ---- PatternDrawer ----------------------------------------------------------------------

void PatternDrawer::Reflect(engine::Reflector<PatternDrawer>& r) {
    r.Field("m_lineRenderTemplate", &PatternDrawer::m_lineRenderTemplate)
        .Field("m_lineMat", &PatternDrawer::m_lineMat)
        .Field("m_lineCurve", &PatternDrawer::m_lineCurve);
}

void PatternDrawer::Start() {
    for (PatternMovement* m : GetGameObject().GetComponents<PatternMovement>()) {
        if (m->PatternType() != PatternMovement::TYPE::POSITION) continue;
        // The end values are local positions of the target: in world space they sit in its
        // parent's frame.
        const engine::Transform* frame = m->MovementTransform().Parent();
        // Without a parent, local positions are world positions already.
        auto world = [frame](glm::vec3 p) { return frame ? frame->TransformPoint(p) : p; };
        const std::vector<glm::vec3> points{world(m->Initial()), world(m->End())};
        bool made = false;
        if (m_lineRenderTemplate) {
            engine::GameObject& instance =
                engine::Instantiate(GetWorld(), *m_lineRenderTemplate.target, &GetTransform(), nullptr, nullptr,
                                    &GetEngine().GetResources());
            // Set even if the template holds no LineRenderer, so the fallback line is made only
            // when no template is given.
            made = true;
            if (auto* line = instance.GetComponentInChildren<engine::LineRenderer>(true)) SetWorldPoints(*line, points);
        }
        if (!made) {
            engine::LineRenderer& line = MakeLineChild(GetGameObject(), m_lineMat, m_lineCurve);
            // The moving target may be this very object: a line drawn in world space stays put.
            line.SetUseWorldSpace(true);
            SetWorldPoints(line, points);
        }
    }
}

}  // namespace VNGameplay
