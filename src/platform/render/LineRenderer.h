#pragma once
// LineRenderer: a flat strip of `width` drawn through a list of points (a painted line, a
// cable, a spline drawn in the world). It holds what the renderer needs and draws nothing
// itself; the strip turns to face the camera around the line's direction.
//
// Points are in world space when `useWorldSpace` is set, else in the object's local space,
// so a line moves with its object. With `loop` the last point joins the first.
#include <glm/glm.hpp>
#include <vector>

#include "platform/content/ResourceStore.h"
#include "platform/object/Component.h"
#include "platform/render/Material.h"

namespace engine {

class LineRenderer : public Component {
public:
    const std::vector<glm::vec3>& Positions() const { return m_positions; }
    void SetPositions(std::vector<glm::vec3> positions) { m_positions = std::move(positions); }
    // The points themselves, to move in place each frame without a new vector (a trail).
    std::vector<glm::vec3>& EditPositions() { return m_positions; }
    size_t PositionCount() const { return m_positions.size(); }

    // World units; a negative or non-finite width is drawn as 0 (nothing).
    float Width() const { return m_width; }
    void SetWidth(float width) { m_width = width; }
    const AssetRef<Material>& GetMaterial() const { return m_material; }
    void SetMaterial(const AssetRef<Material>& material) { m_material = material; }
    bool Loop() const { return m_loop; }
    void SetLoop(bool loop) { m_loop = loop; }
    bool UseWorldSpace() const { return m_useWorldSpace; }
    void SetUseWorldSpace(bool world) { m_useWorldSpace = world; }
    bool IsVisible() const { return m_visible; }
    void SetVisible(bool visible) { m_visible = visible; }

    // The points in world space, whichever space they are kept in.
    std::vector<glm::vec3> WorldPositions() const;

    static void Reflect(Reflector<LineRenderer>& r);

private:
    std::vector<glm::vec3> m_positions;
    float m_width = 0.1f;
    AssetRef<Material> m_material;
    bool m_loop = false;
    bool m_useWorldSpace = true;
    bool m_visible = true;
};

}  // namespace engine
