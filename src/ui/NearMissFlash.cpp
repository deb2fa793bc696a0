#include "ui/NearMissFlash.h"

#include <algorithm>

#include "core/ReducedMotion.h"
#include "platform/loop/Engine.h"
#include "platform/object/GameObject.h"
#include "race/GameManager.h"
#include "racers/Runner.h"
#include "ui/PlaceReveal.h"

void NearMissFlash::Awake() {
    if (m_edge) m_edgeAlpha = m_edge->color.a;
    if (m_word) m_wordAlpha = m_word->color.a;
    Hide();
}

void NearMissFlash::OnDisable() {
    Hide();
    // A screen put away mid-race does not bring back a dodge from before.
    m_watch.Reset();
}

float NearMissFlash::EdgeOpacityAt(float t) {
    // At its brightest at once, then dying away: a flash, not a pulse.
    if (!(t >= 0.0f) || t >= EDGE_SECONDS) return 0.0f;
    const float left = 1.0f - t / EDGE_SECONDS;
    return left * left;
}

float NearMissFlash::WordOpacityAt(float t, bool reducedMotion) {
    if (!(t >= 0.0f) || t >= SECONDS) return 0.0f;
    const float out = std::clamp((SECONDS - t) / FADE_SECONDS, 0.0f, 1.0f);
    // Popping, it is there at once; fading, it comes in as gently as it goes.
    const float in = reducedMotion ? std::clamp(t / PlaceReveal::POP_SECONDS, 0.0f, 1.0f) : 1.0f;
    return std::min(in, out);
}

void NearMissFlash::Show() {
    m_elapsed = 0.0f;
    Draw(0.0f);
}

void NearMissFlash::LateUpdate() {
    // After every runner's step: a lane change begun this frame is seen this frame.
    const GameManager* game = GameManager::InstanceIfAny();
    if (m_watch.Look(game ? game->PlayerRunner.Get() : nullptr)) {
        Show();
    } else if (Showing()) {
        if (m_elapsed >= SECONDS)
            Hide();
        else
            Draw(m_elapsed);
    }
    if (Showing()) m_elapsed += GetEngine().GetTime().UnscaledDeltaTime();
}

void NearMissFlash::Draw(float t) {
    const bool reduced = ReducedMotion::IsOn();
    if (m_edge) m_edge->color.a = reduced ? 0.0f : m_edgeAlpha * EdgeOpacityAt(t);
    if (m_word) {
        const float scale = reduced ? 1.0f : PlaceReveal::ScaleAt(t);
        m_word->GetTransform().SetLocalScale({scale, scale, 1.0f});
        m_word->color.a = m_wordAlpha * WordOpacityAt(t, reduced);
    }
}

void NearMissFlash::Hide() {
    m_elapsed = -1.0f;
    if (m_edge) m_edge->color.a = 0.0f;
    if (m_word) m_word->color.a = 0.0f;
}
