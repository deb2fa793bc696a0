#include "platform/render/Renderer.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/content/ResourceStore.h"
#include "platform/object/GameObject.h"
#include "platform/object/World.h"
#include "platform/render/Camera.h"
#include "platform/render/DrawOrder.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Primitives.h"
#include "platform/render/Scenery.h"
#include "platform/render/gl/GlBuffer.h"
#include "platform/render/gl/GlShader.h"
#include "platform/render/shaders/Flat.frag.h"
#include "platform/render/shaders/Flat.vert.h"
#include "platform/render/shaders/Lit.frag.h"
#include "platform/render/shaders/Lit.vert.h"
#include "platform/render/shaders/ShadowDepth.frag.h"
#include "platform/render/shaders/ShadowDepth.vert.h"
#include "platform/render/shaders/Sky.frag.h"
#include "platform/render/shaders/Sky.vert.h"
#include "platform/spline/VolumeMeshBuilder.h"

#if __has_include("platform/render/UIRenderer.h")
#include "platform/render/UIRenderer.h"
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

const glm::vec3 LIGHT_TOWARDS = glm::normalize(glm::vec3(-0.45f, 0.85f, -0.35f));
const glm::vec3 LIGHT_COLOUR{1.0f, 0.96f, 0.88f};
const glm::vec3 AMBIENT_SKY{0.50f, 0.58f, 0.70f};
const glm::vec3 AMBIENT_GROUND{0.30f, 0.28f, 0.25f};
const glm::vec4 GROUND_COLOUR{0.40f, 0.66f, 0.34f, 1.0f};
const glm::vec3 ZENITH{0.20f, 0.42f, 0.78f};

const gl::VertexAttribute MESH_ATTRIBUTES[] = {{0, 3, 0}, {1, 3, 3}};
const gl::VertexAttribute INSTANCE_ATTRIBUTES[] = {{2, 4, 0}, {3, 4, 4}, {4, 4, 8}, {5, 4, 12}};
const gl::VertexAttribute FLAT_ATTRIBUTES[] = {{0, 3, 0}, {1, 4, 3}};
const gl::VertexAttribute SKY_ATTRIBUTES[] = {{0, 3, 0}};

void Upload(const MeshData& data, gl::GlMesh& mesh, gl::BufferUsage usage, std::vector<uint32_t>& slotStarts,
            std::vector<uint32_t>& slotCounts) {
    std::vector<float> vertices;
    vertices.reserve(data.positions.size() * VERTEX_FLOATS);
    for (size_t i = 0; i < data.positions.size(); ++i) {
        const glm::vec3& p = data.positions[i];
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
    if (!mesh.IsValid()) {
        mesh.Create(VERTEX_FLOATS, MESH_ATTRIBUTES, usage);
        mesh.SetInstanceLayout(INSTANCE_FLOATS, INSTANCE_ATTRIBUTES);
    }
    mesh.SetVertices(vertices);
    mesh.SetIndices(indices);
}

void AppendMatrix(std::vector<float>& out, const glm::mat4& m) {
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
    };

    ResourceStore& resources;
    bool initialised = false;
    bool failed = false;
    bool fogEnabled = true;
    std::string error;
    gl::GlShader lit, depth, sky, flat;
    std::map<std::string, Mesh, std::less<>> primitives;
    std::unordered_map<const VolumeMeshBuilder*, RoadMesh> roads;
    Mesh ground;
    gl::GlMesh skyMesh, flatMesh;
    gl::GlRenderTarget shadowMap;
    Material defaultMaterial;
    Material groundMaterial;
    std::vector<Item> opaque, transparent;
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
    // shadow pass skips what casts no shadow and sets no material.
    void DrawRuns(const std::vector<Item>& items, bool shadowPass, gl::GlShader& shader) {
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
                    shader.Set("uColor", m.color.ToVec4());
                    shader.Set("uGloss", m.gloss);
                    shader.Set("uUnlit", m.unlit ? 1 : 0);
                }
                auto& mesh = const_cast<gl::GlMesh&>(first.mesh->mesh);
                mesh.SetInstances(instances);
                int count = static_cast<int>(instances.size() / INSTANCE_FLOATS);
                mesh.DrawRange(gl::Primitive::Triangles, static_cast<int>(first.mesh->slotStarts[first.slot]),
                               static_cast<int>(first.mesh->slotCounts[first.slot]), count);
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
            glm::vec3 lo(1e9f), hi(-1e9f);
            for (const glm::vec3& p : data.positions) {
                lo = glm::min(lo, p);
                hi = glm::max(hi, p);
            }
            road.mesh.boundsMin = lo;
            road.mesh.boundsMax = hi;
            MeshData skirt;
            BuildRoadSkirt(builder, skirt);
            Upload(skirt, road.skirt.mesh, gl::BufferUsage::Static, road.skirt.slotStarts, road.skirt.slotCounts);
        }
        return road;
    }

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
}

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
              s.depth.Build("shadow depth", shaders::SHADOW_DEPTH_VERT, shaders::SHADOW_DEPTH_FRAG) &&
              s.sky.Build("sky", shaders::SKY_VERT, shaders::SKY_FRAG) &&
              s.flat.Build("flat", shaders::FLAT_VERT, shaders::FLAT_FRAG);
    if (!ok) {
        for (const gl::GlShader* sh : {&s.lit, &s.depth, &s.sky, &s.flat})
            if (!sh->Error().empty()) s.error = sh->Error();
        s.failed = true;
        return false;
    }
    MeshData data;
    for (const char* name : {"cube", "sphere", "capsule", "cylinder", "quad"}) {
        BuildPrimitive(name, data);
        State::Mesh& m = s.primitives[name];
        Upload(data, m.mesh, gl::BufferUsage::Static, m.slotStarts, m.slotCounts);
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
};

void Renderer::Draw(World& world, glm::ivec2 framebuffer) {
    State& s = *m_state;
    gl::ResetDrawCalls();
    s.stats = {};
    if (!Initialise() || framebuffer.x <= 0 || framebuffer.y <= 0) return;

    Camera* camera = world.FindFirstComponent<Camera>();
    const Color background = camera ? camera->Background() : Color{0.55f, 0.78f, 0.95f, 1.0f};
    // Around the camera's rectangle (a portrait play area on a landscape screen) the bars are
    // a deep shade of the sky, so they read as a frame rather than as more sky.
    constexpr float BAR_SHADE = 0.22f;
    ClearScreen(
        camera ? Color{background.r * BAR_SHADE, background.g * BAR_SHADE, background.b * BAR_SHADE, 1.0f} : background,
        framebuffer);
    if (!camera) {
        s.stats.drawCalls = gl::DrawCalls();
        DrawCanvases(world, framebuffer);
        return;
    }

    Frame frame = SetUpView(*camera, background, framebuffer);
    GatherVisible(world, frame);
    SetUpLight(frame);
    DrawShadowMap(frame);
    BeginCameraRect(frame);
    DrawOpaque(frame);
    DrawSky(frame);
    DrawTransparent();
    DrawParticlesAndLines(world, *camera, frame);
    // The scene's draws so far; the UI renderer counts its own.
    s.stats.drawCalls = gl::DrawCalls();
    DrawLabels(world, framebuffer);
    EndCameraRect(framebuffer);
    DrawCanvases(world, framebuffer);
}

void Renderer::ClearScreen(const Color& background, glm::ivec2 framebuffer) {
    gl::BindDefaultTarget();
    gl::SetScissor(false);
    gl::SetViewport(0, 0, framebuffer.x, framebuffer.y);
    gl::SetDepth(true, true);
    gl::Clear(background.r, background.g, background.b, 1.0f);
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
    f.eye = camera.GetTransform().Position();
    f.forward = camera.GetTransform().Forward();
    f.fogColour = {background.r, background.g, background.b};
    const float fogEnd = std::min(camera.FarClip(), 140.0f);
    f.fog = s.fogEnabled ? glm::vec2(fogEnd * 0.35f, fogEnd) : glm::vec2(1e6f, 2e6f);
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
                s.opaque.push_back({&road.skirt, 0, &s.groundMaterial, model, false, 0.0f});
            groundY = std::min(groundY, glm::vec3(model * glm::vec4(road.mesh.boundsMin, 1.0f)).y);
            for (int slot = 0; slot < builder->SlotCount() && slot < static_cast<int>(road.mesh.slotCounts.size());
                 ++slot) {
                const Material* material = s.LoadMaterial(builder->MaterialName(slot));
                s.opaque.push_back({&road.mesh, slot, material, model, false, 0.0f});
            }
            ++s.stats.meshes;
            continue;
        }
        auto it = s.primitives.find(renderer->Mesh());
        if (it == s.primitives.end()) continue;
        const AssetRef<Material>& ref = renderer->GetMaterial(0);
        const Material* material = ref ? ref.asset.get() : &s.defaultMaterial;
        State::Item item{&it->second, 0, material, model, true, 0.0f};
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
    s.opaque.push_back(
        {&s.ground, 0, &s.groundMaterial, GroundTilePlacement(frame.eye, frame.forward, groundY), false, 0.0f});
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
    s.DrawRuns(s.opaque, true, s.depth);
    gl::SetPolygonOffset(false);
    gl::BindDefaultTarget();
}

void Renderer::BeginCameraRect(const Frame& frame) {
    const Color& background = frame.background;
    gl::SetViewport(frame.vx, frame.vy, frame.vw, frame.vh);
    gl::SetScissor(true, frame.vx, frame.vy, frame.vw, frame.vh);
    gl::Clear(background.r, background.g, background.b, 1.0f);
    gl::SetCull(gl::CullMode::Off);
}

void Renderer::DrawOpaque(const Frame& frame) {
    State& s = *m_state;
    gl::SetBlend(gl::BlendMode::Off);
    gl::SetDepth(true, true);
    s.lit.Use();
    s.lit.Set("uViewProjection", frame.viewProjection);
    s.lit.Set("uLightViewProjection", frame.lightViewProjection);
    s.lit.Set("uLightTowards", LIGHT_TOWARDS);
    s.lit.Set("uLightColor", LIGHT_COLOUR);
    s.lit.Set("uAmbientSky", AMBIENT_SKY);
    s.lit.Set("uAmbientGround", AMBIENT_GROUND);
    s.lit.Set("uEye", frame.eye);
    s.lit.Set("uFogColor", frame.fogColour);
    s.lit.Set("uFog", frame.fog);
    s.lit.Set("uShadow", 0);
    if (s.shadowMap.IsValid()) s.shadowMap.BindDepthTexture(0);
    s.DrawRuns(s.opaque, false, s.lit);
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
    for (State::Item& item : s.transparent) {
        std::vector<State::Item> one{item};
        s.DrawRuns(one, false, s.lit);
    }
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

void Renderer::EndCameraRect(glm::ivec2 framebuffer) {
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
