#pragma once
// Small behaviours designers attach to scene objects and templates: a floor recoloured by
// the level's palette, a ball of a random bright colour, an object that removes itself, a
// trigger that runs a call list, and a burst of pooled confetti bits.
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <vector>

#include "platform/content/OperationCall.h"
#include "platform/content/Template.h"
#include "platform/math/Color.h"
#include "platform/object/Component.h"
#include "platform/random/Random.h"
#include "racers/Pool.h"

namespace VNGameplay {

// On a chunk floor: every lane of the floor's builder takes the current level's palette.
// Without a palette manager (a chunk loaded on its own) the floor keeps its own.
class RecolourFloor : public engine::Component {
public:
    void Awake() override;
    static void Reflect(engine::Reflector<RecolourFloor>&) {}
};

// On creation: a colour of random hue, full saturation and a value of at least 0.5 for the
// renderer's own copy of its material. The colours come from a generator of the class's own,
// seeded the same way every run, so that balls never take draws from the race's generator.
class RandomBallColour : public engine::Component {
public:
    static constexpr uint32_t SEED = 0x0BA11u;
    void Awake() override;
    const engine::Color& Colour() const { return m_colour; }
    // Half the colour, alpha included: what the ball gives off by itself.
    const engine::Color& EmissionColour() const { return m_emission; }
    static void Reflect(engine::Reflector<RandomBallColour>&) {}

private:
    engine::Color m_colour{1, 1, 1, 1};
    engine::Color m_emission{0, 0, 0, 0};
};

// Removes its object `m_killTime` seconds (scaled) after its creation, hidden meanwhile or
// not; 0 or less: at the end of the frame it was made in.
class KillMePlease : public engine::Component {
public:
    void Awake() override;
    static void Reflect(engine::Reflector<KillMePlease>& r) { r.Field("m_killTime", &KillMePlease::m_killTime); }

private:
    float m_killTime = 0.0f;
};

// Runs its call list whenever a collider enters the trigger on its object; who entered is
// not examined.
class ExecuteOnTrigger : public engine::Component {
public:
    void OnTriggerEnter(engine::Collider& other) override;
    static void Reflect(engine::Reflector<ExecuteOnTrigger>& r) { r.Field("m_events", &ExecuteOnTrigger::m_events); }

private:
    std::vector<engine::OperationCall> m_events;
};

// An editor helper; nothing at run time.
class MatchBoxCollider : public engine::Component {
public:
    static void Reflect(engine::Reflector<MatchBoxCollider>&) {}
};

// A burst of confetti bits thrown up from its object and falling back, each handed back to a
// pool when its time is up, so repeated bursts create nothing new. The pool is made at the
// first burst, so a level that never bursts pays nothing. Bits fly on a generator of their
// own (never the race's). With reduce motion on, a burst throws none.
class ConfettiBits : public engine::Component {
public:
    void Burst();
    // Makes the bits of one burst now, so the burst itself (mid-race) builds nothing.
    void Prepare();
    void Awake() override;
    void OnDestroy() override;
    void Update() override;
    size_t FlyingCount() const { return m_flying.size(); }
    const Pool* GetPool() const { return m_pool.get(); }
    static void Reflect(engine::Reflector<ConfettiBits>& r);
    void CheckContent(engine::BindContext& ctx) const;

private:
    struct Bit {
        engine::Ref<engine::GameObject> object;
        glm::vec3 velocity{0.0f};
        float age = 0.0f;
    };
    engine::TemplateRef m_bit;
    int m_count = 24;
    float m_lifetime = 1.6f;
    float m_speed = 7.0f;
    float m_spread = 3.0f;
    float m_gravity = 12.0f;
    void GameplayEvents_RaceCountdownEvent() { Prepare(); }

    std::unique_ptr<Pool> m_pool;
    std::vector<Bit> m_flying;
    engine::Random m_random{0xC0F3u};
};

}  // namespace VNGameplay
