#pragma once
// PlayerLook: dresses the player's runner in the looks worn (LookShop): the body's colour, the
// outfit's shorts, a hat on the head and a trail behind, each drawn with the renderer's own
// meshes and materials. It dresses a runner once, when one appears or the looks worn change,
// and then only moves the trail along, in place.
//
// Looks change nothing the race reads: no collider, no draw from the generator, so a race
// and its replay stay the same whatever either runner wears. The leader's crown keeps its
// place: a hat is hidden while the crown is up.
#include <array>
#include <cstdint>
#include <glm/glm.hpp>

#include "platform/content/Reflection.h"
#include "platform/content/ResourceStore.h"
#include "platform/object/Component.h"
#include "platform/object/Ref.h"
#include "platform/render/Material.h"

class Runner;
namespace engine {
class GameObject;
class LineRenderer;
class MeshRenderer;
}  // namespace engine
struct Look;

class PlayerLook : public engine::Component {
public:
    static constexpr size_t TRAIL_POINTS = 28;
    static constexpr float TRAIL_WIDTH = 0.28f;

    void LateUpdate() override;
    static void Reflect(engine::Reflector<PlayerLook>&) {}

private:
    void Dress(Runner& runner);
    void PutOnHat(engine::GameObject& head, const Look& hat);
    void StartTrail(Runner& runner, const Look& trail);
    void MoveTrail();

    engine::Ref<Runner> m_dressed;
    uint64_t m_dressedChanges = 0;
    engine::AssetRef<engine::Material> m_bodyMaterial, m_shortsMaterial;
    engine::Ref<engine::MeshRenderer> m_body, m_shorts;
    engine::Ref<engine::GameObject> m_hat, m_crown, m_hips;
    engine::Ref<engine::LineRenderer> m_trail;
};
