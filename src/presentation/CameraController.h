#pragma once
// CameraController: the race camera rig. It rides the chunk splines a little ahead of the
// player at the player's speed, carrying the camera on an arm; moving onto the final chunk it
// announces the photo finish and slows time, and while its animation swings the camera out to
// the side of the finish line the camera keeps turning to the player's runner, so the shot
// frames the player coming up to the line and crossing it wherever the level's line lies;
// after a crash it stops and turns to the player. A crash during the photo finish ends the
// swing's part in the shot: the camera glides back up onto its arm and watches from there, as
// after any crash, instead of flying on down beside the finish line's barriers and crowd.
#include "platform/animation/Animator.h"
#include "platform/content/Reflection.h"
#include "platform/object/Component.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/spline/SplineFollower.h"
#include "race/RaceCamera.h"
#include "track/ChunkSpline.h"

class CameraController : public engine::Component, public RaceCamera {
public:
    static constexpr double CHANGE_SPLINE_AT = 0.995;
    static constexpr float SLOW_DOWN_SECONDS = 0.3f;
    static constexpr float SPEED_UP_SECONDS = 0.75f;
    static constexpr float LOOK_AT_RATE = 5.0f;
    static constexpr const char* PHOTO_FINISH_STATE = "TransitionToPhotoFinish";

    void InitCamera(ChunkSpline* currentSpline, float currentPosition, float speed) override;
    void ChangeSpline();
    void ResetCamera();
    void ResetTimeScale();
    void ApplyArm();

    ChunkSpline* CurrentSpline() const { return m_currentSpline.Get(); }
    engine::SplineFollower* Follower() const { return m_splineController.Get(); }
    engine::Camera* MainCamera() const { return m_mainCam.Get(); }
    bool LooksAtPlayer() const { return m_lookAtPlayer; }
    float SlowMotionTimeScale() const { return m_slowmoTimeScale; }

    void GameplayEvents_RaceStartedEvent();
    void GameplayEvents_GameOver();
    void GameplayEvents_BeginPhotoFinishEvent();

    void Awake() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;
    static void Reflect(engine::Reflector<CameraController>& r);

    // How fast the photo finish's camera turns to the player, per real second: quick enough
    // to keep a runner thrown over the line in the picture, slow enough not to jerk.
    static constexpr float PHOTO_FINISH_TURN_RATE = 12.0f;

private:
    engine::Routine ScaleTime(float from, float to, float seconds);
    void TurnToThePlayer();
    void BackOntoTheArm();
    float PhotoFinishBlend() const;

    engine::Ref<engine::Camera> m_mainCam;
    float m_armLength = 100.0f;
    glm::vec3 m_cameraPosition{0.0f};
    glm::vec3 m_cameraRotation{0.0f};
    glm::vec3 m_cameraInitPosition{0.0f};
    glm::quat m_cameraInitRotation{1.0f, 0.0f, 0.0f, 0.0f};
    float m_cameraInitArmLength = 100.0f;
    bool m_lookAtPlayer = false;
    bool m_photoFinishing = false;
    bool m_stillPhotoFinish = false;                    // reduce motion: a cut to the swing's end, no turning
    glm::quat m_photoRotation{1.0f, 0.0f, 0.0f, 0.0f};  // the camera's turn towards the player so far
    glm::vec3 m_armPosition{0.0f};                      // the camera's place on the arm (local)
    bool m_crashedInPhotoFinish = false;
    glm::vec3 m_returnPosition{0.0f};  // on its way back to the arm (local), after such a crash
    float m_speed = 0.0f;
    float m_slowmoTimeScale = 0.2f;
    engine::Ref<engine::SplineFollower> m_splineController;
    engine::Ref<ChunkSpline> m_currentSpline;
    engine::Ref<engine::Animator> m_animator;
};

// A confetti cannon that bobs up and down and fires when the photo finish begins; with reduce
// motion on it rests and its burst shows nothing.
class FloatingCannon : public engine::Component {
public:
    static constexpr float PHASE = 4.712389f;  // starts the bob at its lowest point

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void GameplayEvents_PhotoFinishEvent();
    static float SharedClock() { return s_time; }
    static void Reflect(engine::Reflector<FloatingCannon>& r);

private:
    engine::Ref<engine::ParticleSystem> m_confetti;
    glm::vec3 m_startPosition{0.0f};
    glm::vec3 m_newPosition{0.0f};
    float m_speed = 1.0f;
    float m_scale = 0.1f;
    // One clock for every cannon: each adds its frame time, so two cannons bob twice as fast.
    static inline float s_time = 0.0f;
};

// Fits its camera to the screen the way the game is laid out: a portrait screen up to 9:16
// wide is filled, a taller one sees as wide as 9:16 and more above and below; a wider screen
// (landscape, a square monitor) draws the play area in the centred 9:16 column, where the
// screens' canvas stands too (its widest aspect is the same).
class CameraAutoFit : public engine::Component {
public:
    static constexpr float TARGET_ASPECT = 9.0f / 16.0f;
    static engine::ViewportRect FitViewport(float screenWidth, float screenHeight);
    void Start() override;
    static void Reflect(engine::Reflector<CameraAutoFit>&) {}
};
