#pragma once
// CameraShake: a short jolt of the picture when the player's runner lands a shove (harder when
// it crashes). It moves only what the camera shows, through the camera's view offset, never
// its transform: the rig that places the camera, its turn towards the player and the race
// itself never feel it. It runs on real time and dies out in SECONDS; the photo finish ends
// it and starts none, so the slow motion is never shaken. With reduce motion on there is none.
#include <glm/glm.hpp>

#include "platform/content/Reflection.h"
#include "platform/object/Component.h"
#include "platform/object/Ref.h"
#include "platform/render/Camera.h"

class CameraShake : public engine::Component {
public:
    static constexpr float SECONDS = 0.25f;
    // How far the eye swings at the start, in world units: the camera stands some 14 units
    // from the runner, so a shove moves the picture by about a hundredth of its height and a
    // crash by twice that: felt, and never hiding the runner.
    static constexpr float SHOVE_AMPLITUDE = 0.22f;
    static constexpr float CRASH_AMPLITUDE = 0.45f;
    // A few swings in a quarter second, different across and up so the eye does not slide
    // along one line; slow enough for a 60 Hz screen to show each swing.
    static constexpr float ACROSS_HZ = 13.0f;
    static constexpr float UP_HZ = 17.0f;

    // The eye's offset (camera right, up, forward) `t` real seconds into a shake of
    // `amplitude`: the largest at 0, dying out to nothing at SECONDS and after.
    static glm::vec3 OffsetAt(float t, float amplitude);
    // Starts a shake, unless a stronger one is still under way, the photo finish has begun or
    // reduce motion is on.
    void Kick(float amplitude);
    bool Shaking() const { return m_elapsed >= 0.0f; }

    void Awake() override;
    void OnDestroy() override;
    void OnDisable() override { Still(); }
    void LateUpdate() override;
    void GameplayEvents_OpponentShoved() { Kick(SHOVE_AMPLITUDE); }
    void GameplayEvents_GameOver() { Kick(CRASH_AMPLITUDE); }
    void GameplayEvents_PhotoFinishEvent();
    static void Reflect(engine::Reflector<CameraShake>&) {}

private:
    void Still();

    engine::Ref<engine::Camera> m_camera;
    float m_elapsed = -1.0f;  // real seconds into the shake; negative when none
    float m_amplitude = 0.0f;
    bool m_photoFinish = false;
};
