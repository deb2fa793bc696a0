/*
 * Turns shoves, crashes and the photo finish into a brief shift of the camera's view offset. The
 * event handlers only set the shake's clock and amplitude, through Kick or Still; LateUpdate then
 * writes the offset of each frame and moves the clock on. A negative clock means idle, and
 * whatever ends a shake goes through Still, so the offset returns to zero with it.
 */
#include "presentation/CameraShake.h"

#include <cmath>

#include "core/GameplayEvents.h"
#include "core/ReducedMotion.h"
#include "platform/loop/Engine.h"

namespace {
constexpr float TWO_PI = 6.2831853f;
// The upward swing starts part way through its turn, so the first frame jolts both ways.
constexpr float UP_PHASE = 1.0f;
constexpr float UP_SHARE = 0.7f;
}  // namespace

void CameraShake::Awake() {
    m_camera = GetComponent<engine::Camera>();
    GameplayEvents::OpponentShoved.Subscribe(BasicDelegate::Of<&CameraShake::GameplayEvents_OpponentShoved>(this));
    GameplayEvents::GameOver.Subscribe(BasicDelegate::Of<&CameraShake::GameplayEvents_GameOver>(this));
    GameplayEvents::PhotoFinishEvent.Subscribe(BasicDelegate::Of<&CameraShake::GameplayEvents_PhotoFinishEvent>(this));
}

void CameraShake::OnDestroy() {
    GameplayEvents::OpponentShoved.Unsubscribe(BasicDelegate::Of<&CameraShake::GameplayEvents_OpponentShoved>(this));
    GameplayEvents::GameOver.Unsubscribe(BasicDelegate::Of<&CameraShake::GameplayEvents_GameOver>(this));
    GameplayEvents::PhotoFinishEvent.Unsubscribe(
        BasicDelegate::Of<&CameraShake::GameplayEvents_PhotoFinishEvent>(this));
}

glm::vec3 CameraShake::OffsetAt(float t, float amplitude) {
    // Written as a negation so that a NaN time, which fails every comparison, also gives no
    // offset.
    if (!(t >= 0.0f) || t >= SECONDS) return glm::vec3(0.0f);
    // Squared, the fade is fast at first: halfway through, at 0.125 s, a 0.45 crash is down to
    // 0.1125.
    const float left = 1.0f - t / SECONDS;
    const float size = amplitude * left * left;
    return {size * std::cos(TWO_PI * ACROSS_HZ * t), size * UP_SHARE * std::sin(TWO_PI * UP_HZ * t + UP_PHASE), 0.0f};
}

void CameraShake::Kick(float amplitude) {
    if (m_photoFinish || ReducedMotion::IsOn()) return;
    // A shove landing during a crash's shake does not cut it short.
    if (Shaking()) {
        // Compares what is left of the running shake, not its starting size. A 0.22 shove is
        // ignored for about the first 0.075 s of a 0.45 crash and replaces it after that.
        const float left = 1.0f - m_elapsed / SECONDS;
        if (m_amplitude * left * left > amplitude) return;
    }
    m_elapsed = 0.0f;
    m_amplitude = amplitude;
}

void CameraShake::LateUpdate() {
    if (!Shaking()) return;
    // Switched on mid-shake, reduce motion stops it at once.
    if (m_elapsed >= SECONDS || ReducedMotion::IsOn()) {
        Still();
        return;
    }
    // Shown before the clock moves on, so a new shake's first frame is drawn at time 0, its widest
    // swing across.
    if (m_camera) m_camera->SetViewOffset(OffsetAt(m_elapsed, m_amplitude));
    m_elapsed += GetEngine().GetTime().UnscaledDeltaTime();
}

void CameraShake::GameplayEvents_PhotoFinishEvent() {
    m_photoFinish = true;
    Still();
}

void CameraShake::Still() {
    m_elapsed = -1.0f;
    if (m_camera) m_camera->SetViewOffset(glm::vec3(0.0f));
}
