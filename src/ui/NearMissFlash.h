#pragma once
// NearMissFlash: when the player dodges an obstacle at the last moment (NearMissWatch), the
// screen's border lights up for a moment and "CLOSE!" pops up above the runner, never over
// it, the way the place reveals itself at the line, and on real time like it. With reduce
// motion on the border stays dark and the word only fades in and out, at its size.
//
// The two stay switched on and are hidden by their opacity: switching an object on or off in
// a racing frame would cost more than the frame may.
#include "platform/content/Reflection.h"
#include "platform/math/Color.h"
#include "platform/object/Component.h"
#include "platform/object/Ref.h"
#include "platform/ui/Graphics.h"
#include "racers/NearMiss.h"

class NearMissFlash : public engine::Component {
public:
    // The word's whole showing, the border's, and the word's fade out (real seconds): gone
    // well before the next obstacle a player could meet.
    static constexpr float SECONDS = 0.75f;
    static constexpr float EDGE_SECONDS = 0.35f;
    static constexpr float FADE_SECONDS = 0.2f;

    // Each a share of what the content gives, `t` real seconds into a flash.
    static float EdgeOpacityAt(float t);
    static float WordOpacityAt(float t, bool reducedMotion);

    void Show();
    bool Showing() const { return m_elapsed >= 0.0f; }
    float EdgeOpacity() const { return m_edge ? m_edge->color.a : 0.0f; }
    float WordOpacity() const { return m_word ? m_word->color.a : 0.0f; }
    float WordScale() const { return m_word ? m_word->GetTransform().LocalScale().x : 0.0f; }

    void Awake() override;
    void OnDisable() override;
    void LateUpdate() override;
    static void Reflect(engine::Reflector<NearMissFlash>& r) {
        r.Field("m_edge", &NearMissFlash::m_edge).Field("m_word", &NearMissFlash::m_word);
    }

private:
    void Draw(float t);
    void Hide();

    engine::Ref<engine::Image> m_edge;
    engine::Ref<engine::Text> m_word;
    // The opacities the content gives, which a flash reaches at its brightest.
    float m_edgeAlpha = 1.0f;
    float m_wordAlpha = 1.0f;
    NearMissWatch m_watch;
    float m_elapsed = -1.0f;
};
