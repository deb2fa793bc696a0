#pragma once
// GhostRunner: the sent race's runner, see-through, beside the player who races its track
// ("Race it"). It runs the track at the player's speed from the player's start and changes lane
// at the sent race's taps, counted from the race's start as they were there. It is drawn only:
// no collider, no body the physics knows, no draw from the generator, so the race the player
// runs is the one the sent code's track gives. It knows only what a code holds, so where the
// sent runner was shoved or thrown the ghost runs on.
#include <optional>
#include <vector>

#include "core/MonoSingleton.h"
#include "platform/content/Reflection.h"
#include "platform/object/Ref.h"
#include "race/ShareCode.h"

namespace engine {
class GameObject;
}

class GhostRunner : public VNCore::MonoSingleton<GhostRunner> {
public:
    static constexpr float LANE_X = 1.0f;  // the runner's lanes, in its own units
    static constexpr float SEE_THROUGH = 0.45f;

    // The race to follow from the next race start on; clears with Stop.
    void Follow(const SharedRace& race);
    void Stop();
    bool IsRunning() const { return m_running; }
    void LateUpdate() override;
    void GameplayEvents_RaceStartedEvent();
    static void Reflect(engine::Reflector<GhostRunner>&) {}

protected:
    void Init() override;
    void OnDestroy() override;

private:
    void Build();
    void Place();
    std::optional<SharedRace> m_race;
    std::vector<double> m_tapTimes;  // seconds after the race start, ascending
    size_t m_nextTap = 0;
    bool m_running = false;
    bool m_rightLane = false;
    float m_lane = 0.0f;  // -1 left .. 1 right
    float m_distance = 0.0f;
    float m_speed = 0.0f;
    double m_elapsed = 0.0;
    engine::Ref<engine::GameObject> m_root, m_body;
};
