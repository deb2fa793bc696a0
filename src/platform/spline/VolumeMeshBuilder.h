#pragma once
// VolumeMeshBuilder: the road surface of a TrackSpline as a mesh with one material per slot.
//
// The cross-section, from left to right seen along the spline: a kerb strip `edgeWidth` wide
// raised by `edgeHeight` (with its two side faces when raised), `laneCount` lanes sharing
// `width` equally, and the mirror kerb. Slot k (0 <= k < laneCount) holds lane k counted from
// the left, slot laneCount both kerbs; `materials[slot]` names each slot's material.
//
// The section is laid every `sampleSpacing` world units (at most) with its right axis level
// (world up crossed with the tangent), and the vertices end up in the builder object's local
// space. The mesh is built on Start and by Rebuild(); changing fields or the spline later
// needs a Rebuild.
#include <memory>
#include <string>
#include <vector>

#include "platform/content/Reflection.h"
#include "platform/object/Component.h"
#include "platform/spline/MeshData.h"
#include "platform/spline/TrackSpline.h"

namespace engine {

class VolumeMeshBuilder : public Component {
public:
    static void Reflect(Reflector<VolumeMeshBuilder>& r);

    void Start() override;
    // A collider made from this mesh must lose it.
    void OnDestroy() override;

    // Builds the mesh again; false (with an empty mesh and a logged reason) when there is no
    // spline with length or a setting is out of range.
    bool Rebuild();
    // Shared by every builder of the same shape and kept until the next Rebuild: one mesh of
    // the same inputs is the same object, so its users may key what they derive on it.
    const MeshData& Mesh() const { return m_mesh ? *m_mesh : NoMesh(); }
    // Grows by one with every build, so a renderer knows when to upload again.
    int Revision() const { return m_revision; }

    // The builder's spline, or else the TrackSpline on its own object.
    TrackSpline* Spline() const;
    void SetSpline(TrackSpline* spline) { m_spline = spline; }

    int SlotCount() const { return m_laneCount + 1; }
    int LaneSlot(int lane) const { return lane; }
    int EdgeSlot() const { return m_laneCount; }
    // "" for a slot without a material.
    const std::string& MaterialName(int slot) const;
    const std::vector<std::string>& Materials() const { return m_materials; }
    // False for a slot outside 0..SlotCount()-1.
    bool SetMaterial(int slot, std::string name);

    float Width() const { return m_width; }
    void SetWidth(float width) { m_width = width; }
    int LaneCount() const { return m_laneCount; }
    void SetLaneCount(int lanes) { m_laneCount = lanes; }
    float EdgeWidth() const { return m_edgeWidth; }
    void SetEdgeWidth(float width) { m_edgeWidth = width; }
    float EdgeHeight() const { return m_edgeHeight; }
    void SetEdgeHeight(float height) { m_edgeHeight = height; }
    float SampleSpacing() const { return m_sampleSpacing; }
    void SetSampleSpacing(float spacing) { m_sampleSpacing = spacing; }

    // The meshes kept for reuse, those in use included, and the budget beyond which the unused
    // ones asked for longest ago are let go of (a long session builds many shapes).
    static constexpr size_t DEFAULT_KEPT_MESH_BYTES = size_t{1} << 20;
    static size_t KeptMeshBytes();
    static void SetKeptMeshBudget(size_t bytes);

    static constexpr int MAX_LANES = 64;
    // Sections per build at most; a finer spacing on a long spline is widened to fit.
    static constexpr int MAX_SECTIONS = 100000;

private:
    // Everything the geometry depends on, as numbers: equal inputs give an equal mesh, so a
    // mesh built once is shared by every chunk of the same shape.
    std::vector<float> BuildInputs(const TrackSpline& spline) const;
    static std::shared_ptr<const MeshData> FindBuilt(const std::vector<float>& inputs);
    static void KeepBuilt(std::vector<float> inputs, std::shared_ptr<const MeshData> mesh);
    void BuildMesh(MeshData& mesh, const TrackSpline& spline, double length) const;
    static const MeshData& NoMesh();

    Ref<TrackSpline> m_spline;
    float m_width = 3.6f;
    int m_laneCount = 2;
    float m_edgeWidth = 0.3f;
    float m_edgeHeight = 0.1f;
    float m_sampleSpacing = 0.5f;
    std::vector<std::string> m_materials;

    std::shared_ptr<const MeshData> m_mesh;
    int m_revision = 0;
};

}  // namespace engine
