/*
 * Dresses the player's runner and keeps the result up to date. Late in each frame the runner and
 * the shop's change count are compared with the pair last dressed; a difference in either runs
 * Dress, which swaps materials and rebuilds the hat and trail. Otherwise only the hat's visibility
 * and the trail's points change. The materials a runner arrived with are remembered once per
 * runner, because every later dressing falls back to them.
 */
#include "presentation/RunnerLooks.h"

#include <map>
#include <string>

#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/object/World.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "progression/LookShop.h"
#include "race/GameManager.h"
#include "racers/Runner.h"

namespace {

// One material per look and use, shared by every runner that wears it, so the renderer sorts
// and batches them like any other.
engine::AssetRef<engine::Material> LookMaterial(const Look& look, const char* use, bool unlit,
                                                const engine::AssetRef<engine::Material>& base) {
    static std::map<std::string, engine::AssetRef<engine::Material>> made;
    const std::string path = "Looks/" + std::string(look.id) + "/" + use;
    // Inserts an empty entry on the first request, which the test below fills. The key leaves
    // `base` out, so the first caller's base is the one copied for that look and use: "hat.cap"
    // used as "hat" is kept under "Looks/hat.cap/hat".
    auto& material = made[path];
    if (!material) {
        // A copy, so that setting the colour below leaves the base material as it was for its
        // other users.
        auto own = std::make_shared<engine::Material>(base ? *base : engine::Material{});
        own->color = look.colour;
        own->unlit = unlit;
        material.path = path;
        material.asset = std::move(own);
    }
    return material;
}

struct Part {
    const char* mesh;
    glm::vec3 position;  // in the head's own units: its sphere has a radius of 0.5
    glm::vec3 scale;
};

// Each hat from the meshes every renderer has (cube, sphere, capsule, cylinder).
std::vector<Part> HatParts(std::string_view id) {
    if (id == "hat.cap")
        return {{"cylinder", {0, 0.3f, 0}, {1.02f, 0.28f, 1.02f}}, {"cube", {0, 0.2f, 0.5f}, {0.8f, 0.06f, 0.55f}}};
    if (id == "hat.tophat")
        return {{"cylinder", {0, 0.32f, 0}, {1.3f, 0.06f, 1.3f}}, {"cylinder", {0, 0.72f, 0}, {0.75f, 0.8f, 0.75f}}};
    // The centres rise by 0.22 from ring to ring while the widths fall from 0.8 through 0.55 to
    // 0.3, which gives the stepped taper.
    if (id == "hat.cone")
        return {{"cylinder", {0, 0.42f, 0}, {0.8f, 0.22f, 0.8f}},
                {"cylinder", {0, 0.64f, 0}, {0.55f, 0.22f, 0.55f}},
                {"cylinder", {0, 0.86f, 0}, {0.3f, 0.22f, 0.3f}},
                {"sphere", {0, 1.02f, 0}, {0.2f, 0.2f, 0.2f}}};
    if (id == "hat.halo") return {{"cylinder", {0, 0.85f, 0}, {0.95f, 0.04f, 0.95f}}};
    // An id without a shape gives no parts; PutOnHat then makes a root with nothing under it.
    return {};
}

engine::GameObject* Child(engine::GameObject& runner, const std::string& path) {
    engine::Transform* found = runner.GetTransform().Find(path);
    return found ? &found->GetGameObject() : nullptr;
}

}  // namespace

void PlayerLook::LateUpdate() {
    GameManager* game = GameManager::InstanceIfAny();
    Runner* runner = game ? game->PlayerRunner.Get() : nullptr;
    if (!runner) return;
    // Dress stores both compared values, so this holds for one frame per change.
    if (runner != m_dressed.Get() || m_dressedChanges != LookShop::WornChanges()) Dress(*runner);
    // Checked every frame, because the crown can go up or down without a new dressing. It follows
    // Dress so that a hat just made is hidden in the same frame.
    if (m_hat && m_crown) m_hat->SetActive(!m_crown->ActiveSelf());
    MoveTrail();
}

void PlayerLook::Dress(Runner& runner) {
    engine::GameObject& object = runner.GetGameObject();
    if (&runner != m_dressed.Get()) {
        // A new race's runner: the last one's parts went with it.
        m_body.Reset();
        m_shorts.Reset();
        m_hat.Reset();
        m_trail.Reset();
    }
    m_dressed = &runner;
    m_dressedChanges = LookShop::WornChanges();
    engine::GameObject* spine = Child(object, "Body/Spine");
    engine::GameObject* hips = Child(object, "Body/Hips");
    engine::GameObject* head = Child(object, "Body/Head");
    m_crown = Child(object, "Body/Crown");
    m_hips = hips;
    // What the runner wore before any look, to go back to when a look is taken off.
    if (!m_body && spine) {
        // Read only while the reference is empty. On a second dressing the renderer may already
        // wear a look's material, and reading it again would record that as the original.
        m_body = spine->GetComponent<engine::MeshRenderer>();
        if (m_body) m_bodyMaterial = m_body->GetMaterial();
    }
    if (!m_shorts && hips) {
        m_shorts = hips->GetComponent<engine::MeshRenderer>();
        if (m_shorts) m_shortsMaterial = m_shorts->GetMaterial();
    }
    const Look* colour = LookShop::Worn(LookSlot::Colour);
    const Look* outfit = LookShop::Worn(LookSlot::Outfit);
    if (m_body) m_body->SetMaterial(colour ? LookMaterial(*colour, "body", false, m_bodyMaterial) : m_bodyMaterial);
    if (m_shorts)
        m_shorts->SetMaterial(outfit ? LookMaterial(*outfit, "shorts", false, m_shortsMaterial) : m_shortsMaterial);
    // Set here only when the same runner is dressed again; a new runner's references were cleared
    // above.
    if (m_hat) GetWorld().Destroy(*m_hat);
    m_hat.Reset();
    if (const Look* hat = LookShop::Worn(LookSlot::Hat); hat && head) PutOnHat(*head, *hat);
    if (m_trail) GetWorld().Destroy(m_trail->GetGameObject());
    m_trail.Reset();
    if (const Look* trail = LookShop::Worn(LookSlot::Trail)) StartTrail(runner, *trail);
}

void PlayerLook::PutOnHat(engine::GameObject& head, const Look& hat) {
    // All pieces hang under one root on the head, so they move with it and a single SetActive
    // hides the whole hat.
    engine::GameObject& root = GetWorld().CreateGameObject("Hat", &head.GetTransform());
    root.GetTransform().SetLocalPosition({0, 0, 0});
    const bool glows = hat.id == "hat.halo";
    for (const Part& part : HatParts(hat.id)) {
        engine::GameObject& piece = GetWorld().CreateGameObject("HatPart", &root.GetTransform());
        piece.GetTransform().SetLocalPosition(part.position);
        piece.GetTransform().SetLocalScale(part.scale);
        auto& renderer = piece.AddComponent<engine::MeshRenderer>();
        renderer.SetMesh(part.mesh);
        renderer.SetMaterial(LookMaterial(hat, "hat", glows, m_bodyMaterial));
    }
    m_hat = &root;
}

void PlayerLook::StartTrail(Runner& runner, const Look& trail) {
    engine::GameObject& object = GetWorld().CreateGameObject("Trail", &runner.GetTransform());
    auto& line = object.AddComponent<engine::LineRenderer>();
    // The points stay where they were laid although the line's object is a child of the runner; in
    // local space the whole trail would travel along with it.
    line.SetUseWorldSpace(true);
    line.SetWidth(TRAIL_WIDTH);
    line.SetMaterial(LookMaterial(trail, "trail", true, m_bodyMaterial));
    const glm::vec3 at = m_hips ? m_hips->GetTransform().Position() : runner.GetTransform().Position();
    // Every point starts on the same spot, so the trail has no length at first and grows as
    // MoveTrail feeds in new positions.
    line.SetPositions(std::vector<glm::vec3>(TRAIL_POINTS, at));
    m_trail = &line;
}

void PlayerLook::MoveTrail() {
    if (!m_trail || !m_hips) return;
    std::vector<glm::vec3>& points = m_trail->EditPositions();
    // With no points, size() - 1 below would wrap round to a huge index.
    if (points.empty()) return;
    // Goes from the tail to the front so that each point takes its neighbour's old place: A, B, C
    // becomes A, A, B, and then the front is overwritten. Going forwards would copy A into all of
    // them. One shift per frame means 28 points cover the last 28 frames.
    for (size_t i = points.size() - 1; i > 0; --i) points[i] = points[i - 1];
    points[0] = m_hips->GetTransform().Position() - glm::vec3(0.0f, 0.15f, 0.0f);
}
