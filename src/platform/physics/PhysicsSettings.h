#pragma once
// PhysicsSettings: a scene's physics rules, applied when the scene comes alive: gravity and the
// pairs of layers that pass through each other.
#include <glm/glm.hpp>
#include <vector>

#include "platform/content/Reflection.h"
#include "platform/object/Component.h"

namespace engine {

// Two layers, each 0..31.
struct LayerPair {
    int a = 0;
    int b = 0;
};

template <>
struct FieldCodec<LayerPair> {
    static void Read(const ContentValue& j, LayerPair& out, BindContext& ctx) {
        auto isLayer = [](const ContentValue& v) {
            return v.is_number_integer() && v.get<int64_t>() >= 0 && v.get<int64_t>() <= 31;
        };
        if (!j.is_array() || j.size() != 2 || !isLayer(j[0]) || !isLayer(j[1]))
            ctx.Fail("expected a pair of layers [a, b], each from 0 to 31");
        out = {j[0].get<int>(), j[1].get<int>()};
    }
};

class PhysicsSettings : public Component {
public:
    void Awake() override;
    static void Reflect(Reflector<PhysicsSettings>& r);

private:
    glm::vec3 m_gravity{0.0f, -9.81f, 0.0f};
    // [layerA, layerB] pairs that do not collide.
    std::vector<LayerPair> m_ignoreLayerPairs;
};

}  // namespace engine
