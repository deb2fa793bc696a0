#pragma once
// The trigger volumes of a race. Each reacts to a collider entering it, through the Runner or
// Obstacle that the collider's object (or a parent) carries.
#include "platform/content/Reflection.h"
#include "platform/object/Component.h"
#include "platform/physics/Colliders.h"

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

// Ahead of the player's runner: announces the first obstacle and the first opponent met, for
// the tutorial prompts not yet seen.
class FTUECheck : public engine::Component {
public:
    void OnTriggerEnter(engine::Collider& other) override;
    static void Reflect(engine::Reflector<FTUECheck>&) {}
};
