/*
 * Shows the player's place when the level-complete event arrives, then animates the label each
 * frame until it hides itself. One number, m_elapsed, drives it all: below zero nothing is
 * showing, and from zero up it is the time into the reveal. Update turns that time into a scale
 * and an opacity through two functions that keep no state of their own.
 */
#include "ui/PlaceReveal.h"

#include <algorithm>

#include "core/GameplayEvents.h"
#include "core/Helpers.h"
#include "core/ReducedMotion.h"
#include "platform/loop/Engine.h"
#include "platform/object/GameObject.h"
#include "race/GameManager.h"
#include "racers/Runner.h"

void PlaceReveal::Awake() {
    GameplayEvents::LevelComplete.Subscribe(BasicDelegate::Of<&PlaceReveal::GameplayEvents_LevelComplete>(this));
    Hide();
}

void PlaceReveal::OnDestroy() {
    GameplayEvents::LevelComplete.Unsubscribe(BasicDelegate::Of<&PlaceReveal::GameplayEvents_LevelComplete>(this));
}

void PlaceReveal::GameplayEvents_LevelComplete() {
    const GameManager* game = GameManager::InstanceIfAny();
    const Runner* player = game ? game->PlayerRunner.Get() : nullptr;
    if (!m_label || !player) return;
    m_label->text = Helpers::GetOrdinalPosition(player->CurrentPlace(), "", "");
    m_label->GetGameObject().SetActive(true);
    m_elapsed = 0.0f;
    // Drawn at once, so the label just switched on does not show the scale and opacity the last
    // reveal left on it.
    Update();
}

float PlaceReveal::ScaleAt(float t) {
    if (t <= 0.0f) return 0.0f;
    if (t >= POP_SECONDS) return 1.0f;
    // Up past full size in the first two thirds of the pop, back down to it in the last.
    const float rise = POP_SECONDS * 2.0f / 3.0f;
    // The climb ends at 0.12 s: the scale is 0.625 at 0.06 s, 1.25 at 0.12 s, back to 1.125 at
    // 0.15 s and 1 at 0.18 s.
    if (t < rise) return (1.0f + OVERSHOOT) * t / rise;
    return 1.0f + OVERSHOOT * (1.0f - (t - rise) / (POP_SECONDS - rise));
}

float PlaceReveal::OpacityAt(float t) {
    if (t < 0.0f || t >= SECONDS) return 0.0f;
    // Held at 1 by the clamp until 0.85 s, then falling evenly: at 0.975 s it is 0.5.
    return std::clamp((SECONDS - t) / FADE_SECONDS, 0.0f, 1.0f);
}

void PlaceReveal::Update() {
    if (!Showing() || !m_label) return;
    if (m_elapsed >= SECONDS) {
        Hide();
        return;
    }
    // With reduce motion on it stands at its size from the start and only fades.
    const float scale = ReducedMotion::IsOn() ? 1.0f : ScaleAt(m_elapsed);
    m_label->GetTransform().SetLocalScale({scale, scale, 1.0f});
    m_label->color.a = OpacityAt(m_elapsed);
    m_elapsed += GetEngine().GetTime().UnscaledDeltaTime();
}

void PlaceReveal::Hide() {
    m_elapsed = -1.0f;
    if (m_label) m_label->GetGameObject().SetActive(false);
}
