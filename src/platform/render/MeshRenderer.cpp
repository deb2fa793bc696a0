/*
 * Looks up and stores materials by slot, and registers the mesh name, materials and visibility for
 * reflection.
 */
#include "platform/render/MeshRenderer.h"

namespace engine {

namespace {
const AssetRef<Material>& NoMaterial() {
    // Static because GetMaterial hands out a reference that must outlive the call.
    static const AssetRef<Material> none;
    return none;
}
}  // namespace

const AssetRef<Material>& MeshRenderer::GetMaterial(size_t slot) const {
    return slot < m_materials.size() ? m_materials[slot] : NoMaterial();
}

void MeshRenderer::SetMaterial(const AssetRef<Material>& material, size_t slot) {
    // Setting slot 2 on an empty list leaves 0 and 1 as empty refs.
    if (slot >= m_materials.size()) m_materials.resize(slot + 1);
    m_materials[slot] = material;
}

void MeshRenderer::Reflect(Reflector<MeshRenderer>& r) {
    r.Field("mesh", &MeshRenderer::m_mesh)
        .Field("materials", &MeshRenderer::m_materials)
        .Field("visible", &MeshRenderer::m_visible);
}

}  // namespace engine
