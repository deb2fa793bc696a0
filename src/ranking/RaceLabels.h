#pragma once
// RaceLabels: keeps the opponents' labels (name and place) out of the player's way. A label
// shows only while the race runs (not under a prompt, the start screen's title or a result
// screen); it fades out where it would stand over the player's runner, up among the HUD and
// the ranking at the top of the screen, or once its runner has been thrown. One component
// for the scene, so the camera and the player are looked up once a frame, not per label.
#include "platform/content/Reflection.h"
#include "platform/object/Component.h"
#include "platform/object/Ref.h"
#include "platform/render/Camera.h"

namespace engine {
class TextMesh;
}

class RaceLabels : public engine::Component {
public:
    // Where the HUD and the ranking stand: the top of the view, as a share of its height.
    static constexpr float HUD_FROM = 0.735f;
    // Around the player's runner on screen, as shares of the view: half its width, and its
    // height from the feet to a little over the head, measured from the body's centre.
    static constexpr float PLAYER_HALF_WIDTH = 0.14f;
    static constexpr float PLAYER_BELOW = 0.12f;
    static constexpr float PLAYER_ABOVE = 0.14f;
    // A label's own half size on screen, roughly: a short name or a place.
    static constexpr float LABEL_HALF_WIDTH = 0.1f;
    static constexpr float LABEL_HALF_HEIGHT = 0.02f;
    // Real seconds a label takes to fade out or back in.
    static constexpr float FADE_SECONDS = 0.15f;

    void LateUpdate() override;
    static void Reflect(engine::Reflector<RaceLabels>&) {}

private:
    struct PlayerBox {
        bool valid = false;
        float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    };
    bool Wanted(const engine::TextMesh& label, const PlayerBox& player) const;
    void Step(engine::TextMesh* label, bool wanted, float realDelta) const;
    // The view position (x, y in 0..1 from the bottom left; z the distance ahead) of a world
    // point.
    glm::vec3 ViewPoint(glm::vec3 world) const;

    engine::Ref<engine::Camera> m_camera;
    glm::mat4 m_viewProjection{1.0f};
};
