#include "platform/spline/VolumeMeshBuilder.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "platform/object/GameObject.h"

namespace engine {

namespace {

// One flat band of the cross-section, swept along the spline. Coordinates are (right, up) in
// the section's plane.
struct Strip {
    glm::vec2 from, to;
    glm::vec2 normal;
    int slot;
};

struct Section {
    glm::vec3 position, right, up;
    float distance;
};

}  // namespace

void VolumeMeshBuilder::Reflect(Reflector<VolumeMeshBuilder>& r) {
    r.Field("spline", &VolumeMeshBuilder::m_spline)
        .Field("width", &VolumeMeshBuilder::m_width)
        .Field("laneCount", &VolumeMeshBuilder::m_laneCount)
        .Field("edgeWidth", &VolumeMeshBuilder::m_edgeWidth)
        .Field("edgeHeight", &VolumeMeshBuilder::m_edgeHeight)
        .Field("sampleSpacing", &VolumeMeshBuilder::m_sampleSpacing)
        .Field("materials", &VolumeMeshBuilder::m_materials);
}

void VolumeMeshBuilder::Start() {
    Rebuild();
}

void VolumeMeshBuilder::OnDestroy() {
    Transform::MarkChanged();
}

TrackSpline* VolumeMeshBuilder::Spline() const {
    if (TrackSpline* s = m_spline.Get()) return s;
    return GetComponent<TrackSpline>();
}

const std::string& VolumeMeshBuilder::MaterialName(int slot) const {
    static const std::string none;
    return slot >= 0 && size_t(slot) < m_materials.size() ? m_materials[size_t(slot)] : none;
}

bool VolumeMeshBuilder::SetMaterial(int slot, std::string name) {
    if (slot < 0 || slot >= SlotCount()) return false;
    if (m_materials.size() <= size_t(slot)) m_materials.resize(size_t(slot) + 1);
    m_materials[size_t(slot)] = std::move(name);
    return true;
}

bool VolumeMeshBuilder::Rebuild() {
    Transform::MarkChanged();  // a collider made from this mesh must see the new one
    m_mesh.reset();
    ++m_revision;
    const std::string& name = GetGameObject().Name();
    auto refuse = [&](const char* why) {
        spdlog::error("VolumeMeshBuilder on '{}': no mesh built: {}", name, why);
        return false;
    };
    if (m_laneCount < 1 || m_laneCount > MAX_LANES) return refuse("laneCount must be from 1 to 64");
    if (!(m_width > 0.0f) || !std::isfinite(m_width)) return refuse("width must be above 0");
    if (!(m_edgeWidth >= 0.0f) || !(m_edgeHeight >= 0.0f) || !std::isfinite(m_edgeWidth) ||
        !std::isfinite(m_edgeHeight))
        return refuse("edgeWidth and edgeHeight must be 0 or more");
    if (!(m_sampleSpacing > 0.0f) || !std::isfinite(m_sampleSpacing)) return refuse("sampleSpacing must be above 0");
    TrackSpline* spline = Spline();
    if (!spline) return refuse("no spline");

    // The mesh is a function of these alone; a level reuses its chunks' shapes over and over.
    // A kept mesh was built from a spline with length, and the same inputs give the same
    // curve: only a new shape needs the curve (whose making is most of a mesh's cost) now.
    std::vector<float> inputs = BuildInputs(*spline);
    if (std::shared_ptr<const MeshData> built = FindBuilt(inputs)) {
        m_mesh = std::move(built);
        return true;
    }
    double length = spline->Length();
    if (!(length > 0.0)) return refuse("the spline has no length");
    auto mesh = std::make_shared<MeshData>();
    BuildMesh(*mesh, *spline, length);
    m_mesh = mesh;
    KeepBuilt(std::move(inputs), std::move(mesh));
    return true;
}

const MeshData& VolumeMeshBuilder::NoMesh() {
    static const MeshData none;
    return none;
}

namespace {
struct BuiltMesh {
    std::vector<float> inputs;
    std::shared_ptr<const MeshData> mesh;
    size_t bytes = 0;
    uint64_t lastUse = 0;
};
// Bounded by count and by bytes: past either, the unused shapes asked for longest ago are
// simply built again when next asked for.
constexpr size_t MAX_BUILT_MESHES = 256;
struct BuiltMeshCache {
    std::unordered_multimap<uint64_t, BuiltMesh> meshes;
    size_t bytes = 0;
    size_t budget = VolumeMeshBuilder::DEFAULT_KEPT_MESH_BYTES;
    uint64_t lookups = 0;

    void Trim() {
        while (meshes.size() > MAX_BUILT_MESHES || bytes > budget) {
            auto oldest = meshes.end();
            for (auto it = meshes.begin(); it != meshes.end(); ++it)
                if (it->second.mesh.use_count() == 1 &&
                    (oldest == meshes.end() || it->second.lastUse < oldest->second.lastUse))
                    oldest = it;
            if (oldest == meshes.end()) return;  // every one is some builder's mesh now
            bytes -= oldest->second.bytes;
            meshes.erase(oldest);
        }
    }
};
BuiltMeshCache& BuiltMeshes() {
    static BuiltMeshCache cache;
    return cache;
}
uint64_t KeyOf(const std::vector<float>& inputs) {
    uint64_t key = 1469598103934665603ull;
    for (float f : inputs) {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        key = (key ^ bits) * 1099511628211ull;
    }
    return key;
}
bool Same(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}
}  // namespace

std::vector<float> VolumeMeshBuilder::BuildInputs(const TrackSpline& spline) const {
    std::vector<float> in{m_width, float(m_laneCount), m_edgeWidth, m_edgeHeight, m_sampleSpacing};
    // The spline's curve comes from its points through its world matrix.
    const glm::mat4 splineMatrix = spline.GetTransform().LocalToWorldMatrix();
    const float* m = &splineMatrix[0][0];
    in.insert(in.end(), m, m + 16);
    in.push_back(float(spline.LocalPoints().size()));
    for (const glm::vec3& p : spline.LocalPoints()) in.insert(in.end(), {p.x, p.y, p.z});
    // Vertices go to local space level by level up this object's chain.
    for (const Transform* t = &GetTransform(); t; t = t->Parent()) {
        const glm::vec3& p = t->LocalPosition();
        const glm::quat& r = t->LocalRotation();
        const glm::vec3& s = t->LocalScale();
        in.insert(in.end(), {p.x, p.y, p.z, r.x, r.y, r.z, r.w, s.x, s.y, s.z});
    }
    return in;
}

std::shared_ptr<const MeshData> VolumeMeshBuilder::FindBuilt(const std::vector<float>& inputs) {
    BuiltMeshCache& cache = BuiltMeshes();
    ++cache.lookups;
    auto [first, last] = cache.meshes.equal_range(KeyOf(inputs));
    for (auto it = first; it != last; ++it)
        if (Same(it->second.inputs, inputs)) {
            it->second.lastUse = cache.lookups;
            return it->second.mesh;
        }
    return nullptr;
}

void VolumeMeshBuilder::KeepBuilt(std::vector<float> inputs, std::shared_ptr<const MeshData> mesh) {
    BuiltMeshCache& cache = BuiltMeshes();
    const uint64_t key = KeyOf(inputs);
    const size_t bytes = mesh->HeapBytes() + inputs.capacity() * sizeof(float);
    cache.meshes.emplace(key, BuiltMesh{std::move(inputs), std::move(mesh), bytes, cache.lookups});
    cache.bytes += bytes;
    cache.Trim();
}

size_t VolumeMeshBuilder::KeptMeshBytes() {
    return BuiltMeshes().bytes;
}

void VolumeMeshBuilder::SetKeptMeshBudget(size_t bytes) {
    BuiltMeshes().budget = bytes;
    BuiltMeshes().Trim();
}

void VolumeMeshBuilder::BuildMesh(MeshData& mesh, const TrackSpline& splineRef, double length) const {
    const TrackSpline* spline = &splineRef;
    int sections = int(std::min<double>(MAX_SECTIONS, std::max(1.0, std::ceil(length / m_sampleSpacing))));
    std::vector<Section> frames(size_t(sections) + 1);
    glm::vec3 lastRight(1, 0, 0);
    for (int i = 0; i <= sections; ++i) {
        double percent = double(i) / sections;
        Section& f = frames[size_t(i)];
        f.position = spline->EvaluatePosition(percent);
        glm::vec3 forward = spline->EvaluateDirection(percent);
        glm::vec3 right = glm::cross(glm::vec3(0, 1, 0), forward);
        // Straight up or down the right axis is undefined; the previous one keeps the road whole.
        f.right = glm::length(right) > 1e-5f ? glm::normalize(right) : lastRight;
        f.up = glm::normalize(glm::cross(forward, f.right));
        f.distance = float(percent * length);
        lastRight = f.right;
    }

    std::vector<Strip> strips;
    strips.reserve(static_cast<size_t>(std::max(m_laneCount, 0)) + 6);  // the lanes and up to six edge strips
    float half = 0.5f * m_width;
    float laneWidth = m_width / float(m_laneCount);
    float e = m_edgeWidth, h = m_edgeHeight;
    int edge = EdgeSlot();
    for (int k = 0; k < m_laneCount; ++k)
        strips.push_back({{-half + k * laneWidth, 0}, {-half + (k + 1) * laneWidth, 0}, {0, 1}, LaneSlot(k)});
    if (e > 0.0f) {
        strips.push_back({{-half - e, h}, {-half, h}, {0, 1}, edge});
        strips.push_back({{half, h}, {half + e, h}, {0, 1}, edge});
    }
    if (h > 0.0f) {
        strips.push_back({{-half, 0}, {-half, h}, {1, 0}, edge});
        strips.push_back({{half, 0}, {half, h}, {-1, 0}, edge});
        if (e > 0.0f) {
            strips.push_back({{-half - e, 0}, {-half - e, h}, {-1, 0}, edge});
            strips.push_back({{half + e, 0}, {half + e, h}, {1, 0}, edge});
        }
    }

    const Transform& transform = GetTransform();
    // Normals go to local space by the transpose of the local-to-world matrix's linear part,
    // which keeps them perpendicular under uneven scale.
    glm::mat3 normalToLocal = glm::transpose(glm::mat3(transform.LocalToWorldMatrix()));
    mesh.indices.assign(size_t(SlotCount()), {});
    for (Strip strip : strips) {
        // Order the band's ends so that its triangles face along its normal: sweeping forward,
        // tangent x (to - from) must point the normal's way, which is (-dy, dx) in the section.
        glm::vec2 across = strip.to - strip.from;
        if (glm::dot(glm::vec2(-across.y, across.x), strip.normal) < 0.0f) std::swap(strip.from, strip.to);
        uint32_t first = uint32_t(mesh.positions.size());
        for (const Section& f : frames) {
            glm::vec3 normal = glm::normalize(normalToLocal * (strip.normal.x * f.right + strip.normal.y * f.up));
            for (const glm::vec2& end : {strip.from, strip.to}) {
                mesh.positions.push_back(transform.InverseTransformPoint(f.position + end.x * f.right + end.y * f.up));
                mesh.normals.push_back(normal);
            }
            mesh.uvs.push_back({0.0f, f.distance});
            mesh.uvs.push_back({1.0f, f.distance});
        }
        std::vector<uint32_t>& out = mesh.indices[size_t(strip.slot)];
        for (uint32_t i = 0; i < uint32_t(sections); ++i) {
            uint32_t a0 = first + 2 * i, b0 = a0 + 1, a1 = a0 + 2, b1 = a0 + 3;
            out.insert(out.end(), {a0, a1, b0, b0, a1, b1});
        }
    }
}

}  // namespace engine
