#pragma once
// MeshRenderer: draws a mesh on its object with one material per slot.
//
// `mesh` names a built-in primitive ("cube", "sphere", "capsule", "cylinder", "quad") or is
// empty when a builder on the same object (a road) supplies the mesh.
#include <string>
#include <vector>

#include "platform/content/ResourceStore.h"
#include "platform/object/Component.h"
#include "platform/render/Material.h"

namespace engine {

class MeshRenderer : public Component {
public:
    const std::string& Mesh() const { return m_mesh; }
    void SetMesh(std::string mesh) { m_mesh = std::move(mesh); }
    const AssetRef<Material>& GetMaterial(size_t slot = 0) const;
    void SetMaterial(const AssetRef<Material>& material, size_t slot = 0);
    size_t MaterialCount() const { return m_materials.size(); }
    bool IsVisible() const { return m_visible; }
    void SetVisible(bool visible) { m_visible = visible; }

    static void Reflect(Reflector<MeshRenderer>& r);

private:
    std::string m_mesh;
    std::vector<AssetRef<Material>> m_materials;
    bool m_visible = true;
};

}  // namespace engine
