#include "presentation/CameraController.h"

#include <algorithm>
#include <string>

#include "core/GameplayEvents.h"
#include "core/ReducedMotion.h"
#include "platform/loop/Engine.h"
#include "platform/object/GameObject.h"
#include "platform/render/ParticleSystem.h"
#include "race/GameManager.h"
#include "racers/Runner.h"

namespace {
// A name this long is a heap string: made once with the program, not in the frame of the
// photo finish (nor at every call).
const std::string PHOTO_FINISH_STATE_NAME = CameraController::PHOTO_FINISH_STATE;
}  // namespace

void CameraController::Awake() {
    GameplayEvents::RaceStartedEvent.Subscribe(
        BasicDelegate::Of<&CameraController::GameplayEvents_RaceStartedEvent>(this));
    GameplayEvents::GameOver.Subscribe(BasicDelegate::Of<&CameraController::GameplayEvents_GameOver>(this));
    GameplayEvents::PhotoFinishEvent.Subscribe(
        BasicDelegate::Of<&CameraController::GameplayEvents_BeginPhotoFinishEvent>(this));
    m_splineController = GetComponent<engine::SplineFollower>();
    m_animator = GetComponent<engine::Animator>();
    // The follower alone places the rig until the photo finish.
    if (m_animator) m_animator->SetEnabled(false);
    m_cameraInitPosition = GetTransform().Position();
    m_cameraInitRotation = GetTransform().Rotation();
    m_cameraInitArmLength = m_armLength;
}

void CameraController::OnDestroy() {
    GameplayEvents::RaceStartedEvent.Unsubscribe(
        BasicDelegate::Of<&CameraController::GameplayEvents_RaceStartedEvent>(this));
    GameplayEvents::GameOver.Unsubscribe(BasicDelegate::Of<&CameraController::GameplayEvents_GameOver>(this));
    GameplayEvents::PhotoFinishEvent.Unsubscribe(
        BasicDelegate::Of<&CameraController::GameplayEvents_BeginPhotoFinishEvent>(this));
}

void CameraController::ApplyArm() {
    if (!m_mainCam) return;
    engine::Transform& camera = m_mainCam->GetTransform();
    glm::vec3 forward = camera.Forward();  // read before the rotation below changes it
    camera.SetLocalPosition(m_cameraPosition - forward * m_armLength);
    camera.SetLocalRotation(engine::EulerDegrees(m_cameraRotation));
    m_armPosition = camera.LocalPosition();
}

void CameraController::InitCamera(ChunkSpline* currentSpline, float currentPosition, float speed) {
    m_currentSpline = currentSpline;
    if (m_splineController && currentSpline) {
        m_splineController->SetSpline(currentSpline->Spline());
        m_splineController->SetPercent(currentPosition);
    }
    ApplyArm();
    m_speed = speed;
}

void CameraController::Update() {
    if (m_splineController && m_splineController->Spline() && m_splineController->GetPercent() >= CHANGE_SPLINE_AT)
        ChangeSpline();
    if (!m_lookAtPlayer || !m_mainCam) return;
    GameManager* game = GameManager::InstanceIfAny();
    if (!game || !game->PlayerRunner || !game->PlayerRunner->Body()) return;
    engine::Transform& camera = m_mainCam->GetTransform();
    glm::vec3 towards = game->PlayerRunner->Body()->Position() - camera.Position();
    if (glm::length(towards) < 1e-4f) return;
    glm::quat target = engine::LookRotation(towards, {0, 1, 0});
    float blend = std::min(GetEngine().GetTime().DeltaTime() * LOOK_AT_RATE, 1.0f);
    glm::quat current = camera.Rotation();
    if (glm::dot(current, target) < 0.0f) target = -target;  // blend the short way round
    camera.SetRotation(glm::normalize(glm::mix(current, target, blend)));
}

void CameraController::LateUpdate() {
    // After the rig's animator has placed the camera for this frame. The animation itself runs
    // on after a crash: its end still brings the time back to its pace.
    if (!m_photoFinishing) return;
    if (m_crashedInPhotoFinish) BackOntoTheArm();
    TurnToThePlayer();
}

// Real time: the slow motion must not slow the camera's moves. With less motion asked for it
// is where it is going at once, without a move to get there.
float CameraController::PhotoFinishBlend() const {
    if (m_stillPhotoFinish) return 1.0f;
    return std::min(GetEngine().GetTime().UnscaledDeltaTime() * PHOTO_FINISH_TURN_RATE, 1.0f);
}

void CameraController::BackOntoTheArm() {
    if (!m_mainCam) return;
    m_returnPosition = glm::mix(m_returnPosition, m_armPosition, PhotoFinishBlend());
    m_mainCam->GetTransform().SetLocalPosition(m_returnPosition);
}

void CameraController::TurnToThePlayer() {
    if (!m_mainCam) return;
    GameManager* game = GameManager::InstanceIfAny();
    if (!game || !game->PlayerRunner || !game->PlayerRunner->Body()) return;
    engine::Transform& camera = m_mainCam->GetTransform();
    const glm::vec3 towards = game->PlayerRunner->Body()->Position() - camera.Position();
    if (glm::length(towards) < 1e-4f) return;
    glm::quat target = engine::LookRotation(towards, {0, 1, 0});
    if (glm::dot(m_photoRotation, target) < 0.0f) target = -target;
    m_photoRotation = glm::normalize(glm::mix(m_photoRotation, target, PhotoFinishBlend()));
    camera.SetRotation(m_photoRotation);
}

// With chunks A, B and C, the photo-finish event goes out on the step from B to C, not at the end
// of C. When C runs out there is no next chunk, and the follower is stopped.
void CameraController::ChangeSpline() {
    ChunkSpline* next = m_currentSpline ? m_currentSpline->NextChunkSpline() : nullptr;
    if (!next) {
        if (m_splineController) m_splineController->SetSpeed(0.0f);
        return;
    }
    m_currentSpline = next;
    if (m_splineController) {
        m_splineController->SetSpline(next->Spline());
        m_splineController->SetPercent(0.0);
    }
    if (!next->NextChunkSpline()) GameplayEvents::SendPhotoFinishEvent();
}

void CameraController::ResetCamera() {
    m_photoFinishing = false;
    m_crashedInPhotoFinish = false;
    GetTransform().SetPositionAndRotation(m_cameraInitPosition, m_cameraInitRotation);
    m_armLength = m_cameraInitArmLength;
}

// The two ramps do not cancel each other: both run on, and the one resumed later in a frame
// (the one started later) has the last word on that frame's scale.
void CameraController::ResetTimeScale() {
    StartRoutine(ScaleTime(m_slowmoTimeScale, 1.0f, SPEED_UP_SECONDS));
}

void CameraController::GameplayEvents_RaceStartedEvent() {
    if (m_splineController) m_splineController->SetSpeed(m_speed);
}

void CameraController::GameplayEvents_GameOver() {
    if (m_splineController) m_splineController->SetSpeed(0.0f);
    m_lookAtPlayer = true;
    if (m_photoFinishing && m_mainCam && !m_crashedInPhotoFinish) {
        m_crashedInPhotoFinish = true;
        m_returnPosition = m_mainCam->GetTransform().LocalPosition();
    }
}

void CameraController::GameplayEvents_BeginPhotoFinishEvent() {
    // With less motion asked for, the camera cuts to where the swing ends; the swing's time
    // runs on, so the slow motion still ends at its usual moment.
    m_stillPhotoFinish = ReducedMotion::IsOn();
    if (m_animator) {
        m_animator->SetEnabled(true);
        m_animator->SetStill(m_stillPhotoFinish);
        m_animator->Play(PHOTO_FINISH_STATE_NAME, 0);
    }
    if (m_splineController) m_splineController->SetFollow(false);
    m_photoFinishing = true;
    if (m_mainCam) m_photoRotation = m_mainCam->GetTransform().Rotation();
    StartRoutine(ScaleTime(1.0f, m_slowmoTimeScale, SLOW_DOWN_SECONDS));
}

engine::Routine CameraController::ScaleTime(float from, float to, float seconds) {
    engine::Time& time = GetEngine().GetTime();
    float timer = 0.0f;
    // The first step writes at once, inside the call that starts the ramp.
    for (bool first = true;; first = false) {
        if (!first && timer >= seconds) co_return;
        // Real time, so the slow motion does not slow its own ramp.
        timer += time.UnscaledDeltaTime();
        time.SetTimeScale(from + (to - from) * std::min(timer / seconds, 1.0f));
        co_await engine::NextFrame{};
    }
}

void CameraController::Reflect(engine::Reflector<CameraController>& r) {
    r.Field("m_mainCam", &CameraController::m_mainCam)
        .Field("m_armLength", &CameraController::m_armLength)
        .Field("m_cameraPosition", &CameraController::m_cameraPosition)
        .Field("m_cameraRotation", &CameraController::m_cameraRotation)
        .Field("m_slowmoTimeScale", &CameraController::m_slowmoTimeScale)
        .Operation("ResetTimeScale", &CameraController::ResetTimeScale)
        .Operation("ResetCamera", &CameraController::ResetCamera);
}

// ---- FloatingCannon ----------------------------------------------------------------------

void FloatingCannon::Awake() {
    GameplayEvents::PhotoFinishEvent.Subscribe(
        BasicDelegate::Of<&FloatingCannon::GameplayEvents_PhotoFinishEvent>(this));
}

void FloatingCannon::OnDestroy() {
    GameplayEvents::PhotoFinishEvent.Unsubscribe(
        BasicDelegate::Of<&FloatingCannon::GameplayEvents_PhotoFinishEvent>(this));
}

void FloatingCannon::Start() {
    m_startPosition = GetTransform().LocalPosition();
}

void FloatingCannon::Update() {
    s_time += GetEngine().GetTime().DeltaTime();
    // With less motion asked for, the cannon rests where its bob begins.
    const float phase = ReducedMotion::IsOn() ? PHASE : s_time * m_speed + PHASE;
    m_newPosition = GetTransform().LocalPosition();
    m_newPosition.y = m_startPosition.y + (1.0f - std::cos(phase)) * m_scale;
    GetTransform().SetLocalPosition(m_newPosition);
}

void FloatingCannon::GameplayEvents_PhotoFinishEvent() {
    engine::ParticleSystem* confetti = m_confetti.Get();
    if (!confetti) return;
    confetti->SetUseUnscaledTime(true);
    confetti->Play();
    // The burst takes its draws from the race's generator: with less motion asked for it is
    // still made, so the race draws the same numbers after it, and cleared before it is drawn.
    if (ReducedMotion::IsOn()) confetti->Stop();
}

void FloatingCannon::Reflect(engine::Reflector<FloatingCannon>& r) {
    // The last two keys are `speed` and `scale`, without the members' prefix.
    r.Field("m_confetti", &FloatingCannon::m_confetti)
        .Field("speed", &FloatingCannon::m_speed)
        .Field("scale", &FloatingCannon::m_scale);
}

// ---- CameraAutoFit -----------------------------------------------------------------------

engine::ViewportRect CameraAutoFit::FitViewport(float screenWidth, float screenHeight) {
    float a = (screenWidth / screenHeight) / TARGET_ASPECT;
    if (a <= 1.0f) return {0.0f, 0.0f, 1.0f, 1.0f};
    return {(1.0f - 1.0f / a) / 2.0f, 0.0f, 1.0f / a, 1.0f};
}

void CameraAutoFit::Start() {
    auto* camera = GetComponent<engine::Camera>();
    if (!camera) return;
    camera->SetKeepWidthBelowAspect(TARGET_ASPECT);
    glm::ivec2 screen = engine::Camera::ScreenSize();
    if (screen.x <= 0 || screen.y <= 0) return;
    camera->SetRect(FitViewport(static_cast<float>(screen.x), static_cast<float>(screen.y)));
}
