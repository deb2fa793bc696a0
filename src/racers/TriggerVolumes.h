#pragma once
// The trigger volumes of a race. Each reacts to a collider entering it, through the Runner or
// Obstacle that the collider's object (or a parent) carries.
#include "platform/content/Reflection.h"
#include "platform/object/Component.h"
#include "platform/object/Ref.h"
#include "platform/physics/Colliders.h"

class Obstacle;

// At the finish line: whoever enters has finished.
class FinishLine : public engine::Component {
public:
    void OnTriggerEnter(engine::Collider& other) override;
    static void Reflect(engine::Reflector<FinishLine>&) {}
};

// Wherever level data puts it: throws an opponent that enters; never the player.
class RagdollOverlap : public engine::Component {
public:
    void OnTriggerEnter(engine::Collider& other) override;
    static void Reflect(engine::Reflector<RagdollOverlap>&) {}
};

// On the player's runner: announces, for the tutorial prompts not yet seen, the moment each
// move is due. The obstacle prompt comes for an obstacle in the player's own lane a fixed time
// of running before it is met, so the prompt's tap (a lane change) clears it, and in the race
// that teaches it for each such obstacle, once; the bump prompt
// when an opponent stands beside the player where a shove would throw it, with the other
// lane clear, so the prompt's tap (a shove) lands and leads nowhere dangerous. Each is
// announced once a race; nothing while a prompt is up or the player is already moving over.
// It looks with the race's own probes each frame rather than with the trigger volume its
// object carries in the runner template; the volume stays, as taking a body out of the
// physics world would change how every race steps.
class FTUECheck : public engine::Component {
public:
    // Seconds of running before the obstacle is met: room to see it ahead, and to slide over
    // (Runner::LANE_CHANGE_SECONDS) after the tap.
    static constexpr float OBSTACLE_PROMPT_SECONDS = 0.8f;
    // How far the other lane must be clear ahead, in seconds of running, for a shove there.
    static constexpr float CLEAR_LANE_SECONDS = 1.0f;

    void Start() override;
    void Update() override;
    static void Reflect(engine::Reflector<FTUECheck>&) {}

private:
    bool m_obstacleDue = false;  // the lesson was not learnt when this race began
    bool m_bumpDue = false;      // the lesson is still to be shown this race
    engine::Ref<Obstacle> m_prompted;
};
