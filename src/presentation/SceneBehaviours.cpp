#include "presentation/SceneBehaviours.h"

#include "core/GameplayEvents.h"
#include "core/ReducedMotion.h"
#include "platform/loop/Engine.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/object/World.h"
#include "platform/render/MeshRenderer.h"
#include "platform/spline/VolumeMeshBuilder.h"
#include "presentation/Palettes.h"
#include "race/GameManager.h"
#include "track/GameProgressManager.h"

namespace VNGameplay {

namespace {
// The floor of the level being raced, which a one-off race (the map's, the day's) sets apart
// from the player's own.
int LevelOfFloor() {
    const GameManager* game = GameManager::InstanceIfAny();
    return game ? game->LevelBeingRaced() : GameProgressManager::Level();
}
}  // namespace

void RecolourFloor::Awake() {
    auto* bvm = GetComponent<engine::VolumeMeshBuilder>();
    ProjectPaletteManager* palettes = ProjectPaletteManager::Instance();
    if (!bvm || !palettes || palettes->PaletteCount() == 0) return;
    const int level = LevelOfFloor();
    for (int lane = 0; lane < bvm->LaneCount(); ++lane) {
        const auto& material = palettes->GetLaneForLevel(level, lane);
        if (material) bvm->SetMaterial(lane, material.path);
    }
}

namespace {
// One stream per run for all balls: restarting the game repeats the same colours.
engine::Random& BallRandom() {
    static engine::Random random(RandomBallColour::SEED);
    static uint64_t epoch = 0;
    // The generator is static and outlives an engine, so a changed epoch marks a new run and
    // starts the colour sequence again.
    const uint64_t current = engine::Engine::HasCurrent() ? engine::Engine::Current().Epoch() : 0;
    if (current != epoch) {
        epoch = current;
        random.Seed(RandomBallColour::SEED);
    }
    return random;
}
}  // namespace

void RandomBallColour::Awake() {
    m_colour = BallRandom().ColorHSV(0.0f, 1.0f, 1.0f, 1.0f, 0.5f, 1.0f, 1.0f, 1.0f);
    m_emission = {m_colour.r * 0.5f, m_colour.g * 0.5f, m_colour.b * 0.5f, m_colour.a * 0.5f};
    auto* renderer = GetComponent<engine::MeshRenderer>();
    if (!renderer) return;
    // The renderer's own copy: the shared material asset stays as it was for everyone else.
    const engine::AssetRef<engine::Material>& shared = renderer->GetMaterial();
    // With no material to copy, a default-constructed one takes the colour instead.
    auto own = std::make_shared<engine::Material>(shared ? *shared : engine::Material{});
    own->color = m_colour;
    engine::AssetRef<engine::Material> instance;
    instance.path = (shared ? shared.path : std::string("Materials/Default")) + " (instance)";
    instance.asset = std::move(own);
    renderer->SetMaterial(instance);
}

void KillMePlease::Awake() {
    // Not a routine: hiding the object would end it, and the object would stay for good.
    if (m_killTime > 0.0f)
        GetWorld().DestroyAt(GetGameObject(), GetEngine().GetTime().ScaledTime() + m_killTime);
    else
        GetWorld().Destroy(GetGameObject());
}

void ExecuteOnTrigger::OnTriggerEnter(engine::Collider&) {
    engine::InvokeAll(m_events);
}

void ConfettiBits::Reflect(engine::Reflector<ConfettiBits>& r) {
    r.Field("m_bit", &ConfettiBits::m_bit)
        .Field("m_count", &ConfettiBits::m_count)
        .Field("m_lifetime", &ConfettiBits::m_lifetime)
        .Field("m_speed", &ConfettiBits::m_speed)
        .Field("m_spread", &ConfettiBits::m_spread)
        .Field("m_gravity", &ConfettiBits::m_gravity);
    r.Operation("Burst", &ConfettiBits::Burst);
}

void ConfettiBits::CheckContent(engine::BindContext& ctx) const {
    if (!m_bit) ctx.Child("m_bit", [&] { ctx.Fail("expected the template of one confetti bit for the pool"); });
    // A negative count must be refused: Prepare and Burst cast it to size_t, which would ask
    // reserve for an enormous size.
    if (m_count < 0 || m_count > 500) ctx.Child("m_count", [&] { ctx.Fail("expected 0 to 500 bits per burst"); });
}

// The bits are made while the countdown runs: a frame then has time to spare, and the race's
// frames stay off the heap when someone crosses the line.
void ConfettiBits::Awake() {
    GameplayEvents::RaceCountdownEvent.Subscribe(
        BasicDelegate::Of<&ConfettiBits::GameplayEvents_RaceCountdownEvent>(this));
}

void ConfettiBits::OnDestroy() {
    GameplayEvents::RaceCountdownEvent.Unsubscribe(
        BasicDelegate::Of<&ConfettiBits::GameplayEvents_RaceCountdownEvent>(this));
}

void ConfettiBits::Prepare() {
    if (!m_bit || m_pool) return;
    engine::World& world = GetWorld();
    m_pool =
        std::make_unique<Pool>(world, world.GetEngine().GetResources(), true, m_bit.target, m_count, &GetTransform());
    m_flying.reserve(static_cast<size_t>(m_count));
}

void ConfettiBits::Burst() {
    // Its generator is its own, so a burst left out changes nothing in the race.
    if (!m_bit || ReducedMotion::IsOn()) return;
    Prepare();
    m_flying.reserve(static_cast<size_t>(m_count));
    for (int i = 0; i < m_count; ++i) {
        engine::GameObject* bit = m_pool->GetObject(&GetTransform(), false);
        if (!bit) break;
        bit->GetTransform().SetLocalPosition(glm::vec3(0.0f));
        const glm::vec3 sideways(m_random.Range(-m_spread, m_spread), 0.0f, m_random.Range(-m_spread, m_spread));
        m_flying.push_back({bit, sideways + glm::vec3(0.0f, m_speed * m_random.Range(0.7f, 1.0f), 0.0f), 0.0f});
    }
}

void ConfettiBits::Update() {
    if (m_flying.empty()) return;
    const float dt = GetEngine().GetTime().DeltaTime();
    for (size_t i = 0; i < m_flying.size();) {
        Bit& bit = m_flying[i];
        engine::GameObject* object = bit.object.Get();
        bit.age += dt;
        if (object && bit.age < m_lifetime) {
            bit.velocity.y -= m_gravity * dt;
            engine::Transform& t = object->GetTransform();
            t.SetLocalPosition(t.LocalPosition() + bit.velocity * dt);
            ++i;
            continue;
        }
        if (object) m_pool->ReturnElement(*object);
        m_flying[i] = m_flying.back();
        m_flying.pop_back();
    }
}

}  // namespace VNGameplay
