/*
 * Draws the quads of a UIDrawList with GL, once for 3D labels and once for canvases. Each pass
 * clears the shared list, fills it, sets the depth state and calls Draw, which uploads all quads
 * in one go and issues one draw call per batch. Textures and shader variants are made when a batch
 * first needs them and then kept. Atlas pages are uploaded while drawing, after the list is built,
 * so they include glyphs added during layout. Ready must succeed before Draw, since it creates the
 * mesh, the fallback program and the blank textures.
 */
#include "platform/render/UIRenderer.h"

#include <spdlog/spdlog.h>

#include <array>
#include <glm/gtc/matrix_transform.hpp>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/render/UIAssets.h"
#include "platform/render/UIDrawList.h"
#include "platform/render/gl/GlBuffer.h"
#include "platform/render/gl/GlShader.h"
#include "platform/render/gl/GlTexture.h"
#include "platform/render/shaders/UI.frag.h"
#include "platform/render/shaders/UI.vert.h"
#include "platform/render/text/Font.h"
#include "platform/ui/Graphics.h"

namespace engine {

namespace {

constexpr int STRIDE = 23;
// Each entry is a location, a number of floats and the offset of the first one. The last starts at
// 19 and takes 4, which gives the stride of 23. The array filled in Draw must keep this same
// order.
constexpr gl::VertexAttribute ATTRIBUTES[] = {{0, 3, 0},  {1, 2, 3},  {2, 4, 5}, {3, 4, 9},
                                              {4, 2, 13}, {5, 4, 15}, {6, 4, 19}};
// In the order of UIQuad's corners, so each vertex knows its place within the quad whatever the
// quad's size.
const glm::vec2 LOCAL_CORNERS[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

// The UI program's features (UI.frag), as bits of a variant's number.
constexpr unsigned SPRITE = 1, GLYPH = 2, ROUND = 4, ANGULAR = 8, ALL_FEATURES = 15;
constexpr std::pair<unsigned, const char*> FEATURE_DEFINES[] = {{SPRITE, "#define SPRITE 1\n"},
                                                                {GLYPH, "#define GLYPH 1\n"},
                                                                {ROUND, "#define ROUND 1\n"},
                                                                {ANGULAR, "#define ANGULAR 1\n"}};

}  // namespace

// The list keeps a reference to assets, so assets is declared first and destroyed after it.
struct UIRenderer::Impl {
    explicit Impl(ResourceStore& resources) : assets(resources), list(assets) {}

    struct AtlasTexture {
        gl::GlTexture texture;
        int version = -1;
    };

    // Sets up the GL objects on the first call that gets this far, then returns early through the
    // validity test. A failure is final: it is logged once and later calls return false at once.
    bool Ready() {
        if (failed) return false;
        if (programs[ALL_FEATURES].IsValid()) return true;
        // One program for every UI quad, so a batch breaks only when a texture changes. The
        // kind (shape.w) picks colour, sprite or distance-field glyph; corners are rounded with
        // the distance to a rounded box, and fills cut by position or angle. The program with
        // every feature is built first: the others are made as batches need them, and a batch
        // whose variant will not build is drawn with this one.
        if (!Program(ALL_FEATURES).IsValid()) {
            spdlog::error("UI drawing is off: {}", programs[ALL_FEATURES].Error());
            failed = true;
            return false;
        }
        mesh.Create(STRIDE, ATTRIBUTES, gl::BufferUsage::Dynamic);
        // Multiplying by white leaves a colour unchanged, so a sprite quad that falls back to this
        // texture shows its plain tint.
        const uint8_t white[4] = {255, 255, 255, 255};
        blankSprite.Create(1, 1, gl::TextureFormat::RGBA8, white);
        // Zero lies below the lowest edge value the draw list hands out, 0.02, so no texel here
        // counts as part of a glyph.
        const uint8_t zero = 0;
        blankAtlas.Create(1, 1, gl::TextureFormat::R8, &zero);
        return true;
    }

    // The variant of the UI program for a set of features; built on first use.
    gl::GlShader& Program(unsigned features) {
        gl::GlShader& program = programs[features];
        // A variant that failed to build is returned as it is and not compiled again each frame.
        // Callers must therefore check IsValid.
        if (program.IsValid() || tried[features]) return program;
        tried[features] = true;
        std::string defines;
        // Features 5, which is 1 + 4, yields the SPRITE and ROUND lines.
        for (const auto& [bit, line] : FEATURE_DEFINES)
            if (features & bit) defines += line;
        program.Build("ui", shaders::UI_VERT, gl::WithDefines(shaders::UI_FRAG, defines));
        return program;
    }

    // What the quads of `batch` need of the UI program.
    unsigned FeaturesOf(const UIBatch& batch) const {
        // Takes the union over the batch, because one program draws all its quads: a single
        // rounded box makes the whole batch use the ROUND variant.
        unsigned features = 0;
        const std::vector<UIQuad>& quads = list.Quads();
        for (int i = batch.first; i < batch.first + batch.count; ++i) {
            const UIQuad& q = quads[static_cast<size_t>(i)];
            if (q.kind == UIQuadKind::Sprite) features |= SPRITE;
            if (q.kind == UIQuadKind::Glyph) features |= GLYPH;
            if (q.cornerRadius > 0.0f) features |= ROUND;
            // Relies on FillMethod listing the straight fills up to Vertical and the angular ones
            // after it. The 1 matches the shift made by the draw list, where 0 means whole.
            if (q.fillMethod > 1 + static_cast<int>(FillMethod::Vertical)) features |= ANGULAR;
        }
        return features;
    }

    gl::GlTexture& SpriteTexture(const SpriteImage* sprite) {
        // Tested before the map is indexed, since indexing would add an empty entry again for a
        // sprite already known to be too large.
        if (!sprite || oversized.count(sprite)) return blankSprite;
        gl::GlTexture& texture = sprites[sprite];
        if (!texture.IsValid()) {
            // Zero means not asked yet; the device's limit is queried with the first sprite and
            // then remembered.
            if (maxTextureSide == 0) maxTextureSide = gl::GlTexture::MaxSide();
            if (sprite->width > maxTextureSide || sprite->height > maxTextureSide) {
                // Uploaded anyway it would draw black; said once, it draws as a plain box.
                spdlog::error("sprite '{}' is {} x {} pixels, over this device's largest texture ({}): drawn as a box",
                              sprite->name, sprite->width, sprite->height, maxTextureSide);
                // This ends the life of the object that the local reference names, so the function
                // must return without using it again.
                sprites.erase(sprite);
                oversized.insert(sprite);
                return blankSprite;
            }
            texture.Create(sprite->width, sprite->height, gl::TextureFormat::RGBA8, sprite->rgba.data());
        }
        return texture;
    }

    gl::GlTexture& AtlasPage(Font* font, int page) {
        // A batch without glyphs carries a null font and page -1, and still needs something bound
        // to the atlas unit.
        if (!font || page < 0 || page >= static_cast<int>(font->Pages().size())) return blankAtlas;
        std::vector<AtlasTexture>& pages = atlases[font];
        // A font can gain pages as new characters appear, so the list of textures follows its page
        // count.
        if (pages.size() < font->Pages().size()) pages.resize(font->Pages().size());
        const engine::AtlasPage& source = font->Pages()[page];
        AtlasTexture& target = pages[page];
        if (!target.texture.IsValid()) {
            target.texture.Create(source.width, source.height, gl::TextureFormat::R8, source.pixels.data());
            target.version = source.version;
        } else if (target.version != source.version) {
            // The whole page is sent again, but only once per change: recording the version lets
            // later batches on the same page skip the upload.
            target.texture.Update(0, 0, source.width, source.height, source.pixels.data());
            target.version = source.version;
        }
        return target.texture;
    }

    // Uploads the list's quads and draws its batches; returns the draw calls made.
    int Draw(const glm::mat4& matrix) {
        const std::vector<UIQuad>& quads = list.Quads();
        if (quads.empty()) return 0;
        vertices.clear();
        for (const UIQuad& q : quads) {
            glm::vec2 uvs[4] = {q.uv0, {q.uv1.x, q.uv0.y}, q.uv1, {q.uv0.x, q.uv1.y}};
            for (int c = 0; c < 4; ++c) {
                const float v[STRIDE] = {q.corners[c].x,
                                         q.corners[c].y,
                                         q.corners[c].z,
                                         uvs[c].x,
                                         uvs[c].y,
                                         q.color.x,
                                         q.color.y,
                                         q.color.z,
                                         q.color.w,
                                         q.outlineColor.x,
                                         q.outlineColor.y,
                                         q.outlineColor.z,
                                         q.outlineColor.w,
                                         LOCAL_CORNERS[c].x,
                                         LOCAL_CORNERS[c].y,
                                         q.sizePixels.x,
                                         q.sizePixels.y,
                                         q.cornerRadius,
                                         float(static_cast<int>(q.kind)),
                                         float(q.fillMethod),
                                         q.fillAmount,
                                         q.outlineEdge,
                                         0.0f};
                vertices.insert(vertices.end(), v, v + STRIDE);
            }
        }
        // The index pattern depends only on a quad's number, so indices are extended when a frame
        // has more quads than any before and otherwise stay on the GPU as they are. Quad 2 starts
        // at vertex 8 and gives 8, 9, 10 and 8, 10, 11.
        if (indices.size() < quads.size() * 6) {
            size_t have = indices.size() / 6;
            for (size_t i = have; i < quads.size(); ++i) {
                uint32_t b = static_cast<uint32_t>(i * 4);
                uint32_t quad[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
                indices.insert(indices.end(), quad, quad + 6);
            }
            mesh.SetIndices(indices);
        }
        mesh.SetVertices(vertices);
        gl::SetBlend(gl::BlendMode::Alpha);
        gl::SetCull(gl::CullMode::Off);
        int calls = 0;
        for (const UIBatch& batch : list.Batches()) {
            gl::GlShader* program = &Program(FeaturesOf(batch));
            // Ready has already made sure that this program is valid.
            if (!program->IsValid()) program = &programs[ALL_FEATURES];
            program->Use();
            // Uniforms belong to a program, and each variant is a separate one, so they are set
            // after Use for every batch.
            program->Set("uMatrix", matrix);
            program->Set("uSprite", 0);
            program->Set("uAtlas", 1);
            // Creating or updating a texture binds it to the active unit, so both are made
            // ready before either is bound.
            gl::GlTexture& sprite = SpriteTexture(batch.sprite);
            gl::GlTexture& atlas = AtlasPage(batch.font, batch.page);
            // The units match the sampler values set above: 0 for the sprite, 1 for the atlas.
            sprite.Bind(0);
            atlas.Bind(1);
            // Six indices per quad: a batch of 3 quads starting at quad 10 draws 18 indices from
            // index 60.
            mesh.DrawRange(gl::Primitive::Triangles, batch.first * 6, batch.count * 6);
            ++calls;
        }
        return calls;
    }

    UIAssets assets;
    UIDrawList list;
    std::array<gl::GlShader, ALL_FEATURES + 1> programs;
    std::array<bool, ALL_FEATURES + 1> tried{};
    gl::GlMesh mesh;
    gl::GlTexture blankSprite, blankAtlas;
    // Keyed by address, which stays unique because UIAssets keeps its loaded images and never
    // replaces them.
    std::map<const SpriteImage*, gl::GlTexture> sprites;
    std::set<const SpriteImage*> oversized;
    int maxTextureSide = 0;
    std::map<const Font*, std::vector<AtlasTexture>> atlases;
    std::vector<float> vertices;
    std::vector<uint32_t> indices;
    bool failed = false;
    int labelCalls = 0, canvasCalls = 0;
};

UIRenderer::UIRenderer(ResourceStore& resources) : m_impl(std::make_unique<Impl>(resources)) {}

// Defined here, where Impl is complete, because a unique_ptr needs the full type to delete it.
UIRenderer::~UIRenderer() = default;

void UIRenderer::DrawTextMeshes(World& world, const glm::mat4& view, const glm::mat4& projection,
                                glm::ivec2 framebuffer) {
    // Reset before the early return, so a skipped pass counts as zero calls instead of repeating
    // the last number.
    m_impl->labelCalls = 0;
    if (framebuffer.x <= 0 || framebuffer.y <= 0 || !m_impl->Ready()) return;
    m_impl->list.Clear();
    m_impl->list.AddTextMeshes(world, view, projection);
    // Labels hide behind what stands in front of them but never hide each other.
    gl::SetDepth(true, false);
    // Label corners are in world units, so they need the full camera transform.
    m_impl->labelCalls = m_impl->Draw(projection * view);
}

void UIRenderer::DrawCanvases(World& world, glm::ivec2 framebuffer) {
    m_impl->canvasCalls = 0;
    if (framebuffer.x <= 0 || framebuffer.y <= 0 || !m_impl->Ready()) return;
    m_impl->list.Clear();
    m_impl->list.AddCanvases(world, framebuffer);
    // The matrix below maps the whole framebuffer, so the viewport has to cover it too. The label
    // pass sets none and draws in the current one.
    gl::SetViewport(0, 0, framebuffer.x, framebuffer.y);
    gl::SetDepth(false, false);
    // Maps pixels to clip space with the origin at the bottom left: at a width of 1920, x = 0
    // becomes -1, 960 becomes 0 and 1920 becomes 1.
    glm::mat4 pixels = glm::ortho(0.0f, float(framebuffer.x), 0.0f, float(framebuffer.y), -1.0f, 1.0f);
    m_impl->canvasCalls = m_impl->Draw(pixels);
}

int UIRenderer::DrawCalls() const {
    // Adds the latest count of each pass, so it covers a full frame once both have run.
    return m_impl->labelCalls + m_impl->canvasCalls;
}

}  // namespace engine
