#include "platform/render/Renderer.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <map>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/content/ResourceStore.h"
#include "platform/object/GameObject.h"
#include "platform/object/World.h"
#include "platform/render/Camera.h"
#include "platform/render/DrawOrder.h"
#include "platform/render/Frustum.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Primitives.h"
#include "platform/render/RenderScale.h"
#include "platform/render/Scenery.h"
#include "platform/render/gl/GlBuffer.h"
#include "platform/render/gl/GlShader.h"
#include "platform/render/shaders/Flat.frag.h"
#include "platform/render/shaders/Flat.vert.h"
#include "platform/render/shaders/Lit.frag.h"
#include "platform/render/shaders/Lit.vert.h"
#include "platform/render/shaders/Present.frag.h"
#include "platform/render/shaders/Present.vert.h"
#include "platform/render/shaders/ShadowDepth.frag.h"
#include "platform/render/shaders/ShadowDepth.vert.h"
#include "platform/render/shaders/Sky.frag.h"
#include "platform/render/shaders/Sky.vert.h"
#include "platform/spline/VolumeMeshBuilder.h"

#if __has_include("platform/render/UIRenderer.h")
#include "platform/render/UIRenderer.h"
// Defined only when the UI renderer's header can be found, so the renderer also builds without it.
// Uses of State::ui have to stay behind this macro.
#define LANERUSH_HAS_UI_RENDERER 1
#endif

namespace engine {

namespace {

// Instance stream: the model matrix as four columns.
constexpr int INSTANCE_FLOATS = 16;
constexpr int VERTEX_FLOATS = 6;  // position, normal
constexpr int SHADOW_SIZE = 1024;
// Half the side of the square the shadow map covers, centred ahead of the camera.
constexpr float SHADOW_HALF_EXTENT = 22.0f;
constexpr float SHADOW_AHEAD = 14.0f;

// Points from a surface to the light, not along the light's travel. The lit shader uses it for
// diffuse and specular, and Draw places the shadow camera along it, so the two agree.
const glm::vec3 LIGHT_TOWARDS = glm::normalize(glm::vec3(-0.45f, 0.85f, -0.35f));
const glm::vec3 LIGHT_COLOUR{1.0f, 0.96f, 0.88f};
const glm::vec3 AMBIENT_SKY{0.50f, 0.58f, 0.70f};
const glm::vec3 AMBIENT_GROUND{0.30f, 0.28f, 0.25f};
const glm::vec4 GROUND_COLOUR{0.40f, 0.66f, 0.34f, 1.0f};
const glm::vec3 ZENITH{0.20f, 0.42f, 0.78f};

// Each entry is shader location, component count and offset in floats. These tables must agree
// with the layout qualifiers in the shaders and with the floats per vertex given to Create.
const gl::VertexAttribute MESH_ATTRIBUTES[] = {{0, 3, 0}, {1, 3, 3}};
const gl::VertexAttribute INSTANCE_ATTRIBUTES[] = {{2, 4, 0}, {3, 4, 4}, {4, 4, 8}, {5, 4, 12}};
const gl::VertexAttribute FLAT_ATTRIBUTES[] = {{0, 3, 0}, {1, 4, 3}};
const gl::VertexAttribute SKY_ATTRIBUTES[] = {{0, 3, 0}};

// A material this matte has a highlight of a few hundredths at most: drawn without one.
constexpr float MATTE_GLOSS = 0.1f;

// The lit program's source with MATTE defined after its version line.
std::string MatteSource(std::string_view source) {
    std::string text(source);
    const size_t line = text.find('\n');
    text.insert(line == std::string::npos ? text.size() : line + 1, "#define MATTE 1\n");
    return text;
}

void MeasureBounds(const MeshData& data, glm::vec3& lo, glm::vec3& hi) {
    lo = glm::vec3(1e9f);
    hi = glm::vec3(-1e9f);
    for (const glm::vec3& p : data.positions) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    if (data.positions.empty()) lo = hi = glm::vec3(0.0f);
}

// Packs a MeshData into one vertex and one index buffer, with the slots' indices laid end to end.
// Slots of 6 and 12 indices give starts 0 and 6 and counts 6 and 12, which drawRuns later uses to
// draw one slot. Texture coordinates are not uploaded.
void Upload(const MeshData& data, gl::GlMesh& mesh, gl::BufferUsage usage, std::vector<uint32_t>& slotStarts,
            std::vector<uint32_t>& slotCounts) {
    std::vector<float> vertices;
    vertices.reserve(data.positions.size() * VERTEX_FLOATS);
    for (size_t i = 0; i < data.positions.size(); ++i) {
        const glm::vec3& p = data.positions[i];
        // A mesh with fewer normals than positions gets straight-up normals for the rest.
        glm::vec3 n = i < data.normals.size() ? data.normals[i] : glm::vec3(0, 1, 0);
        vertices.insert(vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
    }
    std::vector<uint32_t> indices;
    slotStarts.clear();
    slotCounts.clear();
    for (const auto& slot : data.indices) {
        slotStarts.push_back(static_cast<uint32_t>(indices.size()));
        slotCounts.push_back(static_cast<uint32_t>(slot.size()));
        indices.insert(indices.end(), slot.begin(), slot.end());
    }
    // The layout is set once; later uploads to the same mesh replace only its contents, so `usage`
    // matters on the first call alone.
    if (!mesh.IsValid()) {
        mesh.Create(VERTEX_FLOATS, MESH_ATTRIBUTES, usage);
        mesh.SetInstanceLayout(INSTANCE_FLOATS, INSTANCE_ATTRIBUTES);
    }
    mesh.SetVertices(vertices);
    mesh.SetIndices(indices);
}

void AppendMatrix(std::vector<float>& out, const glm::mat4& m) {
    // glm stores a matrix as 16 contiguous floats in column order, which is the order the four
    // instance attributes expect.
    const float* f = &m[0][0];
    out.insert(out.end(), f, f + 16);
}

}  // namespace

struct Renderer::State {
    explicit State(ResourceStore& r) : resources(r) {}

    struct Mesh {
        gl::GlMesh mesh;
        std::vector<uint32_t> slotStarts, slotCounts;
        glm::vec3 boundsMin{0.0f}, boundsMax{0.0f};
        // The same shape cut coarser, for the shadow map; null: this one.
        const Mesh* shadow = nullptr;
    };
    struct RoadMesh {
        Mesh mesh;
        Mesh skirt;
        int revision = -1;
        size_t vertices = 0;
        bool seen = false;
    };
    // One thing to draw: a mesh's slot with a material at a transform.
    struct Item {
        const Mesh* mesh;
        int slot;
        const Material* material;
        glm::mat4 model;
        bool castsShadow;
        float depth;  // view distance, for transparent sorting
        glm::vec3 centre{0.0f};
        float radius = -1.0f;  // bounding sphere; negative: always drawn
    };

    ResourceStore& resources;
    bool initialised = false;
    bool failed = false;
    bool fogEnabled = true;
    std::string error;
    gl::GlShader lit, litMatte, depth, sky, flat, present;
    std::map<std::string, Mesh, std::less<>> primitives, coarsePrimitives;
    std::unordered_map<const VolumeMeshBuilder*, RoadMesh> roads;
    Mesh ground;
    gl::GlMesh skyMesh, flatMesh;
    gl::GlRenderTarget shadowMap;
    // The scene at fewer pixels than the screen, when the render scale asks for it.
    gl::GlRenderTarget sceneTarget;
    bool sceneTargetFailed = false;
    engine::RenderScale scale;
    float drawnScale = 1.0f;
    bool drawnBefore = false;
    std::chrono::steady_clock::time_point lastDraw;
    Material defaultMaterial;
    Material groundMaterial;
    // The same look for the ground tile, as a material of its own: batches group by material,
    // and the tile's batch has to come last (see GatherVisible), not with the embankments'.
    Material groundTileMaterial;
    std::vector<Item> opaque, transparent, casters;
    std::vector<DrawKey> drawKeys;
    std::vector<Item> sortedOpaque;
    std::vector<float> instances, flatVertices;
    std::vector<std::pair<float, size_t>> quadOrder;
    glm::mat4 view{1.0f}, projection{1.0f};
    RenderStats stats;
#ifdef LANERUSH_HAS_UI_RENDERER
    std::unique_ptr<UIRenderer> ui;
#endif

    // Draws `items` in runs of one material, mesh and slot, one instanced draw a run. The
    // shadow pass skips what casts no shadow and sets no material. Given `matte`, the runs
    // of matte materials use that program instead, in the same order.
    void DrawRuns(std::span<const Item> items, bool shadowPass, gl::GlShader& shader, gl::GlShader* matte = nullptr) {
        gl::GlShader* current = &shader;
        size_t i = 0;
        while (i < items.size()) {
            size_t j = i;
            instances.clear();
            while (j < items.size() && items[j].material == items[i].material && items[j].mesh == items[i].mesh &&
                   items[j].slot == items[i].slot) {
                if (!shadowPass || items[j].castsShadow) AppendMatrix(instances, items[j].model);
                ++j;
            }
            if (!instances.empty()) {
                const Item& first = items[i];
                if (!shadowPass) {
                    const Material& m = *first.material;
                    gl::GlShader* wanted = matte && m.gloss <= MATTE_GLOSS ? matte : &shader;
                    if (wanted != current) {
                        current = wanted;
                        current->Use();
                    }
                    current->Set("uColor", m.color.ToVec4());
                    current->Set("uGloss", m.gloss);
                    current->Set("uUnlit", m.unlit ? 1 : 0);
                }
                const Mesh& drawn = shadowPass && first.mesh->shadow ? *first.mesh->shadow : *first.mesh;
                auto& mesh = const_cast<gl::GlMesh&>(drawn.mesh);
                mesh.SetInstances(instances);
                int count = static_cast<int>(instances.size() / INSTANCE_FLOATS);
                mesh.DrawRange(gl::Primitive::Triangles, static_cast<int>(drawn.slotStarts[first.slot]),
                               static_cast<int>(drawn.slotCounts[first.slot]), count);
            }
            i = j;
        }
    }

    // The builder's road and its embankments on the GPU, uploaded again when the builder has
    // built anew; marked as seen this frame.
    RoadMesh& UploadRoad(const VolumeMeshBuilder& builder) {
        RoadMesh& road = roads[&builder];
        road.seen = true;
        const MeshData& data = builder.Mesh();
        if (road.revision != builder.Revision() || road.vertices != data.VertexCount()) {
            Upload(data, road.mesh.mesh, gl::BufferUsage::Static, road.mesh.slotStarts, road.mesh.slotCounts);
            road.revision = builder.Revision();
            road.vertices = data.VertexCount();
            MeasureBounds(data, road.mesh.boundsMin, road.mesh.boundsMax);
            MeshData skirt;
            BuildRoadSkirt(builder, skirt);
            Upload(skirt, road.skirt.mesh, gl::BufferUsage::Static, road.skirt.slotStarts, road.skirt.slotCounts);
            MeasureBounds(skirt, road.skirt.boundsMin, road.skirt.boundsMax);
        }
        return road;
    }

    // The item with its bounding sphere in the world.
    static Item Bounded(Item item) {
        BoundingSphere(item.model, item.mesh->boundsMin, item.mesh->boundsMax, item.centre, item.radius);
        return item;
    }

    // Never returns null: an empty path or a failed load gives the default material. The pointer
    // is non-owning, so the store has to keep a loaded asset alive for the rest of the frame.
    const Material* LoadMaterial(const std::string& path) {
        if (path.empty()) return &defaultMaterial;
        try {
            return resources.LoadAsset<Material>(path).get();
        } catch (const std::exception& e) {
            // Content checked at load time names its materials; one missing here is drawn plain.
            spdlog::warn("material '{}' cannot be loaded: {}", path, e.what());
            return &defaultMaterial;
        }
    }
};

Renderer::Renderer(ResourceStore& resources) : m_state(std::make_unique<State>(resources)) {
    m_state->defaultMaterial.color = {0.8f, 0.8f, 0.8f, 1.0f};
    m_state->groundMaterial.color = {GROUND_COLOUR.x, GROUND_COLOUR.y, GROUND_COLOUR.z, 1.0f};
    m_state->groundMaterial.gloss = 0.05f;
    m_state->groundTileMaterial = m_state->groundMaterial;
}

// Defined here because destroying the unique_ptr needs the complete State type.
Renderer::~Renderer() = default;

const std::string& Renderer::Error() const {
    return m_state->error;
}
const RenderStats& Renderer::Stats() const {
    return m_state->stats;
}
void Renderer::SetFog(bool enabled) {
    m_state->fogEnabled = enabled;
}
void Renderer::SetRenderScale(float scale) {
    m_state->scale.Set(scale);
}
void Renderer::SetFrameBudget(double seconds) {
    m_state->scale.SetFrameBudget(seconds);
}
float Renderer::RenderScale() const {
    return m_state->drawnScale;
}
const glm::mat4& Renderer::View() const {
    return m_state->view;
}
const glm::mat4& Renderer::Projection() const {
    return m_state->projection;
}

bool Renderer::Initialise() {
    State& s = *m_state;
    if (s.initialised) return !s.failed;
    s.initialised = true;
    // Flat: particles and lines, world-space vertices with their own colours, unlit, fogged.
    bool ok = s.lit.Build("lit", shaders::LIT_VERT, shaders::LIT_FRAG) &&
              s.litMatte.Build("lit matte", shaders::LIT_VERT, MatteSource(shaders::LIT_FRAG)) &&
              s.depth.Build("shadow depth", shaders::SHADOW_DEPTH_VERT, shaders::SHADOW_DEPTH_FRAG) &&
              s.sky.Build("sky", shaders::SKY_VERT, shaders::SKY_FRAG) &&
              s.flat.Build("flat", shaders::FLAT_VERT, shaders::FLAT_FRAG) &&
              s.present.Build("present", shaders::PRESENT_VERT, shaders::PRESENT_FRAG);
    if (!ok) {
        for (const gl::GlShader* sh : {&s.lit, &s.litMatte, &s.depth, &s.sky, &s.flat, &s.present})
            if (!sh->Error().empty()) s.error = sh->Error();
        s.failed = true;
        return false;
    }
    MeshData data;
    for (const char* name : {"cube", "sphere", "capsule", "cylinder", "quad"}) {
        BuildPrimitive(name, data);
        State::Mesh& m = s.primitives[name];
        Upload(data, m.mesh, gl::BufferUsage::Static, m.slotStarts, m.slotCounts);
        MeasureBounds(data, m.boundsMin, m.boundsMax);
        BuildPrimitive(name, data, PrimitiveDetail::Coarse);
        State::Mesh& coarse = s.coarsePrimitives[name];
        Upload(data, coarse.mesh, gl::BufferUsage::Static, coarse.slotStarts, coarse.slotCounts);
        m.shadow = &coarse;
    }
    BuildGroundTile(data);
    Upload(data, s.ground.mesh, gl::BufferUsage::Static, s.ground.slotStarts, s.ground.slotCounts);
    const float skyTriangle[] = {-1, -1, 0, 3, -1, 0, -1, 3, 0};
    s.skyMesh.Create(3, SKY_ATTRIBUTES);
    s.skyMesh.SetVertices(skyTriangle);
    s.flatMesh.Create(7, FLAT_ATTRIBUTES, gl::BufferUsage::Dynamic);
    if (!s.shadowMap.CreateDepth(SHADOW_SIZE, SHADOW_SIZE, true))
        spdlog::warn("no shadow map: the driver refused a depth render target");
#ifdef LANERUSH_HAS_UI_RENDERER
    s.ui = std::make_unique<UIRenderer>(s.resources);
#endif
    return true;
}

// What every pass of one frame shares: the camera's rectangle of the screen, its view, the
// fog and the light.
struct Renderer::Frame {
    Color background;
    int vx = 0, vy = 0, vw = 1, vh = 1;
    glm::mat4 viewProjection{1.0f};
    glm::vec3 eye{0.0f}, forward{0.0f, 0.0f, 1.0f};
    glm::vec3 fogColour{0.0f};
    glm::vec2 fog{0.0f};
    // Where the ground lies: just under the lowest road, or at 0 without one.
    float groundY = 0.0f;
    glm::mat4 lightViewProjection{1.0f};
    // The scene drawn offscreen at the render scale (sw x sh), then stretched over the
    // camera's rectangle; or straight into that rectangle.
    bool offscreen = false;
    int sw = 1, sh = 1;
};

void Renderer::Draw(World& world, glm::ivec2 framebuffer) {
    State& s = *m_state;
    gl::ResetDrawCalls();
    s.stats = {};
    if (!Initialise() || framebuffer.x <= 0 || framebuffer.y <= 0) return;

    const auto now = std::chrono::steady_clock::now();
    if (s.drawnBefore) s.scale.OnFrame(std::chrono::duration<double>(now - s.lastDraw).count());
    s.drawnBefore = true;
    s.lastDraw = now;

    Camera* camera = world.FindFirstComponent<Camera>();
    const Color background = camera ? camera->Background() : Color{0.55f, 0.78f, 0.95f, 1.0f};
    if (!camera) {
        ClearScreen(background, framebuffer, true);
        s.stats.drawCalls = gl::DrawCalls();
        DrawCanvases(world, framebuffer);
        return;
    }

    Frame frame = SetUpView(*camera, background, framebuffer);
    // The camera's rectangle gets its own clear; the screen needs one only for the bars
    // around a rectangle that does not fill it.
    const bool fills = frame.vx == 0 && frame.vy == 0 && frame.vw == framebuffer.x && frame.vh == framebuffer.y;
    // Around the camera's rectangle (a portrait play area on a landscape screen) the bars are
    // a deep shade of the sky, so they read as a frame rather than as more sky.
    constexpr float BAR_SHADE = 0.22f;
    ClearScreen(Color{background.r * BAR_SHADE, background.g * BAR_SHADE, background.b * BAR_SHADE, 1.0f}, framebuffer,
                !fills);
    GatherVisible(world, frame);
    SetUpLight(frame);
    CullToCamera(frame);
    DrawShadowMap(frame);
    BeginCameraRect(frame);
    DrawOpaque(frame);
    DrawSky(frame);
    DrawTransparent();
    DrawParticlesAndLines(world, *camera, frame);
    // The scene's draws so far; the UI renderer counts its own.
    s.stats.drawCalls = gl::DrawCalls();
    DrawLabels(world, framebuffer);
    EndCameraRect(frame, framebuffer);
    DrawCanvases(world, framebuffer);
}

void Renderer::ClearScreen(const Color& background, glm::ivec2 framebuffer, bool whole) {
    gl::BindDefaultTarget();
    gl::SetScissor(false);
    gl::SetViewport(0, 0, framebuffer.x, framebuffer.y);
    gl::SetDepth(true, true);
    if (whole) gl::Clear(background.r, background.g, background.b, 1.0f);
}

Renderer::Frame Renderer::SetUpView(const Camera& camera, const Color& background, glm::ivec2 framebuffer) {
    State& s = *m_state;
    Frame f;
    f.background = background;
    // The camera's rectangle of the screen; the bars around it keep a darker background.
    const ViewportRect& r = camera.Rect();
    // Outward rounding: a bar thinner than a pixel is no bar.
    const float fw = static_cast<float>(framebuffer.x), fh = static_cast<float>(framebuffer.y);
    f.vx = static_cast<int>(std::floor(r.x * fw + 0.01f));
    f.vy = static_cast<int>(std::floor(r.y * fh + 0.01f));
    f.vw = std::max(1, static_cast<int>(std::ceil((r.x + r.width) * fw - 0.01f)) - f.vx);
    f.vh = std::max(1, static_cast<int>(std::ceil((r.y + r.height) * fh - 0.01f)) - f.vy);
    s.view = camera.View();
    s.projection = camera.Projection(static_cast<float>(f.vw) / static_cast<float>(f.vh));
    f.viewProjection = s.projection * s.view;
    f.eye = camera.EyePosition();
    f.forward = camera.GetTransform().Forward();
    f.fogColour = {background.r, background.g, background.b};
    const float fogEnd = std::min(camera.FarClip(), 140.0f);
    f.fog = s.fogEnabled ? glm::vec2(fogEnd * 0.35f, fogEnd) : glm::vec2(1e6f, 2e6f);
    const float scale = s.scale.Current();
    if (scale < 0.999f && !s.sceneTargetFailed) {
        f.sw = std::max(1, static_cast<int>(std::lround(static_cast<float>(f.vw) * scale)));
        f.sh = std::max(1, static_cast<int>(std::lround(static_cast<float>(f.vh) * scale)));
        if (s.sceneTarget.Width() != f.sw || s.sceneTarget.Height() != f.sh || !s.sceneTarget.IsValid()) {
            if (!s.sceneTarget.CreateSampledColorDepth(f.sw, f.sh)) {
                spdlog::warn("the scene is drawn at the screen's size: the driver refused a {}x{} target", f.sw, f.sh);
                s.sceneTargetFailed = true;
            }
        }
        f.offscreen = s.sceneTarget.IsValid() && !s.sceneTargetFailed;
    }
    if (!f.offscreen) s.sceneTarget.Destroy();
    s.drawnScale = f.offscreen ? static_cast<float>(f.sw) / static_cast<float>(f.vw) : 1.0f;
    return f;
}

void Renderer::GatherVisible(World& world, Frame& frame) {
    State& s = *m_state;
    s.opaque.clear();
    s.transparent.clear();
    for (auto& [builder, road] : s.roads) road.seen = false;
    float groundY = 1e9f;
    for (MeshRenderer* renderer : world.FindComponents<MeshRenderer>()) {
        if (!renderer->IsVisible()) continue;
        GameObject& object = renderer->GetGameObject();
        const glm::mat4 model = object.GetTransform().LocalToWorldMatrix();
        if (renderer->Mesh().empty()) {
            auto* builder = object.GetComponent<VolumeMeshBuilder>();
            if (!builder || builder->Mesh().VertexCount() == 0) continue;
            State::RoadMesh& road = s.UploadRoad(*builder);
            if (road.skirt.mesh.IndexCount() > 0)
                s.opaque.push_back(State::Bounded({&road.skirt, 0, &s.groundMaterial, model, false, 0.0f}));
            groundY = std::min(groundY, glm::vec3(model * glm::vec4(road.mesh.boundsMin, 1.0f)).y);
            for (int slot = 0; slot < builder->SlotCount() && slot < static_cast<int>(road.mesh.slotCounts.size());
                 ++slot) {
                const Material* material = s.LoadMaterial(builder->MaterialName(slot));
                s.opaque.push_back(State::Bounded({&road.mesh, slot, material, model, false, 0.0f}));
            }
            ++s.stats.meshes;
            continue;
        }
        auto it = s.primitives.find(renderer->Mesh());
        if (it == s.primitives.end()) continue;
        const AssetRef<Material>& ref = renderer->GetMaterial(0);
        const Material* material = ref ? ref.asset.get() : &s.defaultMaterial;
        State::Item item = State::Bounded({&it->second, 0, material, model, true, 0.0f});
        if (material->color.a < 0.999f) {
            item.depth = glm::dot(glm::vec3(model[3]) - frame.eye, frame.forward);
            s.transparent.push_back(item);
        } else {
            s.opaque.push_back(item);
        }
        ++s.stats.meshes;
    }
    for (auto it = s.roads.begin(); it != s.roads.end();) {
        if (!it->second.seen)
            it = s.roads.erase(it);
        else
            ++it;
    }
    if (groundY > 1e8f) groundY = 0.0f;
    frame.groundY = groundY;
    s.opaque.push_back({&s.ground, 0, &s.groundTileMaterial,
                        GroundTilePlacement(frame.eye, frame.forward, groundY, frame.fog.y), false, 0.0f});
    // Grouping by material then mesh then slot makes runs that one instanced draw serves. The
    // ground comes last in the list, so its batch is drawn last: it lies behind nearly
    // everything, and the depth test spares it the pixels the road and the runners cover.
    s.drawKeys.clear();
    for (const State::Item& item : s.opaque) s.drawKeys.push_back({item.material, item.mesh, item.slot});
    s.sortedOpaque.clear();
    for (size_t index : BatchOrder(s.drawKeys)) s.sortedOpaque.push_back(s.opaque[index]);
    s.opaque.swap(s.sortedOpaque);
    std::sort(s.transparent.begin(), s.transparent.end(),
              [](const State::Item& a, const State::Item& b) { return a.depth > b.depth; });
}

void Renderer::CullToCamera(Frame& frame) {
    State& s = *m_state;
    // What casts a shadow is chosen before the camera's cut: a runner just off the screen
    // still throws its shadow onto it. The light's own box cuts that list.
    const Frustum light = Frustum::FromViewProjection(frame.lightViewProjection);
    s.casters.clear();
    for (const State::Item& item : s.opaque)
        if (item.castsShadow && (item.radius < 0.0f || light.MaySee(item.centre, item.radius)))
            s.casters.push_back(item);
    const Frustum camera = Frustum::FromViewProjection(frame.viewProjection);
    auto unseen = [&](const State::Item& item) {
        return item.radius >= 0.0f && !camera.MaySee(item.centre, item.radius);
    };
    s.opaque.erase(std::remove_if(s.opaque.begin(), s.opaque.end(), unseen), s.opaque.end());
    s.transparent.erase(std::remove_if(s.transparent.begin(), s.transparent.end(), unseen), s.transparent.end());
}

void Renderer::SetUpLight(Frame& frame) {
    // Shadow map: a square ahead of the camera, seen from the light.
    const glm::vec3 eye = frame.eye, forward = frame.forward;
    glm::vec3 focus =
        eye + glm::normalize(glm::vec3(forward.x, 0.0f, forward.z) + glm::vec3(0, 0, 1e-4f)) * SHADOW_AHEAD;
    focus.y = frame.groundY;
    const glm::mat4 lightView =
        glm::lookAtLH(focus + LIGHT_TOWARDS * 40.0f, focus,
                      std::abs(LIGHT_TOWARDS.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0));
    const glm::mat4 lightProjection =
        glm::orthoLH_NO(-SHADOW_HALF_EXTENT, SHADOW_HALF_EXTENT, -SHADOW_HALF_EXTENT, SHADOW_HALF_EXTENT, 1.0f, 90.0f);
    frame.lightViewProjection = lightProjection * lightView;
}

void Renderer::DrawShadowMap(const Frame& frame) {
    State& s = *m_state;
    if (!s.shadowMap.IsValid()) return;
    s.shadowMap.Bind();
    gl::SetScissor(false);
    gl::SetDepth(true, true);
    gl::Clear(0, 0, 0, 0, false, true);
    gl::SetCull(gl::CullMode::Off);
    gl::SetPolygonOffset(true, 1.5f, 2.0f);
    s.depth.Use();
    s.depth.Set("uLightViewProjection", frame.lightViewProjection);
    s.DrawRuns(s.casters, true, s.depth);
    gl::SetPolygonOffset(false);
    gl::BindDefaultTarget();
}

void Renderer::BeginCameraRect(const Frame& frame) {
    const Color& background = frame.background;
    if (frame.offscreen) {
        m_state->sceneTarget.Bind();
        gl::SetScissor(false);
    } else {
        gl::SetViewport(frame.vx, frame.vy, frame.vw, frame.vh);
        gl::SetScissor(true, frame.vx, frame.vy, frame.vw, frame.vh);
    }
    gl::SetDepth(true, true);
    gl::Clear(background.r, background.g, background.b, 1.0f);
    gl::SetCull(gl::CullMode::Off);
}

void Renderer::DrawOpaque(const Frame& frame) {
    State& s = *m_state;
    gl::SetBlend(gl::BlendMode::Off);
    gl::SetDepth(true, true);
    for (gl::GlShader* shader : {&s.litMatte, &s.lit}) {
        shader->Use();
        shader->Set("uViewProjection", frame.viewProjection);
        shader->Set("uLightViewProjection", frame.lightViewProjection);
        shader->Set("uLightTowards", LIGHT_TOWARDS);
        shader->Set("uLightColor", LIGHT_COLOUR);
        shader->Set("uAmbientSky", AMBIENT_SKY);
        shader->Set("uAmbientGround", AMBIENT_GROUND);
        shader->Set("uEye", frame.eye);
        shader->Set("uFogColor", frame.fogColour);
        shader->Set("uFog", frame.fog);
        shader->Set("uShadow", 0);
    }
    if (s.shadowMap.IsValid()) s.shadowMap.BindDepthTexture(0);
    s.DrawRuns(s.opaque, false, s.lit, &s.litMatte);
}

void Renderer::DrawSky(const Frame& frame) {
    State& s = *m_state;
    // The sky after the opaque meshes, at the far plane: it only fills what they left empty.
    gl::SetDepth(true, false);
    s.sky.Use();
    s.sky.Set("uInverseViewProjection", glm::inverse(frame.viewProjection));
    s.sky.Set("uHorizon", frame.fogColour);
    s.sky.Set("uZenith", ZENITH);
    s.skyMesh.Draw();
    gl::SetDepth(true, true);
}

void Renderer::DrawTransparent() {
    State& s = *m_state;
    if (s.transparent.empty()) return;
    gl::SetBlend(gl::BlendMode::Alpha);
    gl::SetDepth(true, false);
    // The lit program keeps the uniforms the opaque pass gave it.
    s.lit.Use();
    // Back to front, one at a time: instancing would break the order.
    for (const State::Item& item : s.transparent) s.DrawRuns({&item, 1}, false, s.lit);
}

void Renderer::DrawParticlesAndLines(World& world, const Camera& camera, const Frame& frame) {
    State& s = *m_state;
    // Particles and lines in one stream of camera-facing quads.
    s.flatVertices.clear();
    s.quadOrder.clear();
    const glm::vec3 camRight = camera.GetTransform().Right();
    const glm::vec3 camUp = camera.GetTransform().Up();
    auto quad = [&](glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, const Color& col) {
        const glm::vec3 corners[6] = {a, b, c, a, c, d};
        for (const glm::vec3& p : corners)
            s.flatVertices.insert(s.flatVertices.end(), {p.x, p.y, p.z, col.r, col.g, col.b, col.a});
    };
    for (ParticleSystem* particles : world.FindComponents<ParticleSystem>()) {
        for (const ParticleSystem::Particle& p : particles->Particles()) {
            float life = p.lifetime > 0.0f ? p.age / p.lifetime : 1.0f;
            if (life >= 1.0f) continue;
            // Confetti flutters: each piece turns with its age.
            float spin = p.age * 9.0f + p.position.x * 3.0f;
            float half = 0.09f;
            glm::vec3 u = (camRight * std::cos(spin) + camUp * std::sin(spin)) * half;
            glm::vec3 v = (camUp * std::cos(spin) - camRight * std::sin(spin)) * half * 0.6f;
            Color c = p.color;
            c.a *= std::clamp((1.0f - life) * 4.0f, 0.0f, 1.0f);
            quad(p.position - u - v, p.position + u - v, p.position + u + v, p.position - u + v, c);
        }
    }
    for (LineRenderer* line : world.FindComponents<LineRenderer>()) {
        if (!line->IsVisible() || line->PositionCount() < 2) continue;
        float width = line->Width();
        if (!(width > 0.0f) || !std::isfinite(width)) continue;
        std::vector<glm::vec3> points = line->WorldPositions();
        if (line->Loop()) points.push_back(points.front());
        Color c = line->GetMaterial() ? line->GetMaterial()->color : Color{1, 1, 1, 1};
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            glm::vec3 a = points[i], b = points[i + 1];
            glm::vec3 along = b - a;
            glm::vec3 toEye = frame.eye - (a + b) * 0.5f;
            glm::vec3 side = glm::cross(along, toEye);
            float len = glm::length(side);
            if (len < 1e-6f) continue;
            side *= 0.5f * width / len;
            quad(a - side, b - side, b + side, a + side, c);
        }
    }
    if (s.flatVertices.empty()) return;
    gl::SetBlend(gl::BlendMode::Alpha);
    gl::SetDepth(true, false);
    s.flat.Use();
    s.flat.Set("uViewProjection", frame.viewProjection);
    s.flat.Set("uEye", frame.eye);
    s.flat.Set("uFogColor", frame.fogColour);
    s.flat.Set("uFog", frame.fog);
    s.flatMesh.SetVertices(s.flatVertices);
    s.flatMesh.Draw();
}

void Renderer::DrawLabels([[maybe_unused]] World& world, [[maybe_unused]] glm::ivec2 framebuffer) {
#ifdef LANERUSH_HAS_UI_RENDERER
    State& s = *m_state;
    // Labels stand in the camera's rectangle, the canvases over the whole screen.
    s.ui->DrawTextMeshes(world, s.view, s.projection, framebuffer);
#endif
}

void Renderer::PresentScene(const Frame& frame) {
    State& s = *m_state;
    // A drawn quad, not a blit: drivers that draw in software stretch a blit far more slowly.
    gl::BindDefaultTarget();
    gl::SetScissor(false);
    gl::SetViewport(frame.vx, frame.vy, frame.vw, frame.vh);
    gl::SetDepth(false, false);
    gl::SetBlend(gl::BlendMode::Off);
    s.present.Use();
    s.present.Set("uScene", 0);
    s.sceneTarget.BindColorTexture(0);
    s.skyMesh.Draw();
}

void Renderer::EndCameraRect(const Frame& frame, glm::ivec2 framebuffer) {
    if (frame.offscreen) PresentScene(frame);
    gl::SetBlend(gl::BlendMode::Off);
    gl::SetDepth(true, true);
    gl::SetScissor(false);
    gl::SetViewport(0, 0, framebuffer.x, framebuffer.y);
}

void Renderer::DrawCanvases([[maybe_unused]] World& world, [[maybe_unused]] glm::ivec2 framebuffer) {
#ifdef LANERUSH_HAS_UI_RENDERER
    State& s = *m_state;
    s.ui->DrawCanvases(world, framebuffer);
    s.stats.drawCalls += s.ui->DrawCalls();
#endif
}

}  // namespace engine
