#pragma once
// RaceProgressBar: the thin bar under the race HUD that fills as the player runs from the start
// to the finish line, so a player sees how much of the race is left.
#include "platform/content/Reflection.h"
#include "platform/object/Component.h"
#include "platform/object/Ref.h"
#include "platform/ui/Graphics.h"

class GameManager;

class RaceProgressBar : public engine::Component {
public:
    void Awake() override;
    void Update() override;
    // How far the player is from `start` to `finish` (track distances), 0..1; 0 for a track
    // with no length between them.
    static float Fraction(float start, float finish, float distance);
    float Shown() const { return m_fill ? m_fill->FillAmount() : 0.0f; }
    static void Reflect(engine::Reflector<RaceProgressBar>& r) { r.Field("m_fill", &RaceProgressBar::m_fill); }

private:
    // The track distance of the finish line: where the line's trigger stands along its chunk,
    // or the end of the track when the level has none.
    static float FinishDistance(const GameManager& game);

    engine::Ref<engine::Image> m_fill;
    float m_start = -1.0f;
    float m_finish = -1.0f;
};
