#pragma once
// PlaceReveal: the player's place, big in the middle of the screen, the moment the player
// crosses the line. It pops in, holds, and fades, on real time, so the photo finish's slow
// motion does not stretch it, and it is gone before the result screen comes up. With reduce
// motion on it does not pop: it stands at its size and fades.
#include "platform/content/Reflection.h"
#include "platform/object/Component.h"
#include "platform/object/Ref.h"
#include "platform/ui/Graphics.h"

class PlaceReveal : public engine::Component {
public:
    // The reveal's length, and how much of it the pop in and the fade out take (real seconds).
    static constexpr float SECONDS = 1.1f;
    static constexpr float POP_SECONDS = 0.18f;
    static constexpr float FADE_SECONDS = 0.25f;
    // How far past its size the pop overshoots before it settles.
    static constexpr float OVERSHOOT = 0.25f;

    void Awake() override;
    void OnDestroy() override;
    // A screen put away mid-reveal does not bring it back half-done.
    void OnDisable() override { Hide(); }
    void Update() override;
    void GameplayEvents_LevelComplete();
    // The reveal's scale and opacity `t` real seconds after the line.
    static float ScaleAt(float t);
    static float OpacityAt(float t);
    bool Showing() const { return m_elapsed >= 0.0f; }
    static void Reflect(engine::Reflector<PlaceReveal>& r) { r.Field("m_label", &PlaceReveal::m_label); }

private:
    void Hide();

    engine::Ref<engine::Text> m_label;
    float m_elapsed = -1.0f;
};
