#pragma once
// UIDrawList: what the UI draws in a frame, as quads grouped into batches, built without any
// GL so that layout, batching and the look of controls can be checked headless.
//
// Canvas quads are in framebuffer pixels (origin bottom left); text-mesh quads are in world
// units, already turned to face the camera. A batch is a run of quads that share a sprite and
// a glyph atlas page, in draw order: the renderer makes one draw call per batch.
//
// A UI object's Transform moves (local position, canvas units) and scales (about its pivot)
// what is drawn of it and its children, so animations can bob a hand or pop a number; its
// RectTransform alone decides layout and what the pointer hits.
#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/text/TextLayout.h"
#include "platform/ui/Canvas.h"

namespace engine {

class Button;
class Font;
struct FontAsset;
class GameObject;
class Image;
class Text;
class TextMesh;
class UIAssets;
class World;
struct SpriteImage;

enum class UIQuadKind {
    Solid,   // colour only (also the stand-in for a missing sprite)
    Sprite,  // sprite texels times colour
    Glyph,   // a distance-field glyph with an optional outline
};

struct UIQuad {
    // Bottom left, bottom right, top right, top left.
    glm::vec3 corners[4];
    glm::vec2 uv0{0.0f}, uv1{1.0f};  // texture coordinates at the bottom-left and top-right corners
    glm::vec4 color{1.0f};
    glm::vec4 outlineColor{0.0f};
    glm::vec2 sizePixels{0.0f};  // for rounding corners and anti-aliasing
    float cornerRadius = 0.0f;   // pixels
    // Glyphs: the field value where the outline ends (0.5 means no outline).
    float outlineEdge = 0.5f;
    int fillMethod = 0;  // 0 whole; 1 + FillMethod otherwise
    float fillAmount = 1.0f;
    UIQuadKind kind = UIQuadKind::Solid;

    UIRect Bounds() const { return {glm::vec2(corners[0]), glm::vec2(corners[2])}; }
};

struct UIBatch {
    const SpriteImage* sprite = nullptr;
    Font* font = nullptr;
    int page = -1;
    int first = 0;  // index of its first quad
    int count = 0;
};

class UIDrawList {
public:
    static constexpr glm::vec4 MISSING_SPRITE_COLOR{1.0f, 0.0f, 1.0f, 1.0f};
    // How a pressed button is drawn: a little smaller and darker, as if pushed in.
    static constexpr float PRESSED_SCALE = 0.94f;
    static constexpr float PRESSED_SHADE = 0.8f;
    // A button that cannot be pressed yet (the lock-out after a crash) is drawn faded.
    static constexpr float DISABLED_ALPHA = 0.75f;

    explicit UIDrawList(UIAssets& assets) : m_assets(assets) {}

    void Clear();
    // Every active root canvas, lowest sorting order first; each is given `framebuffer` as its
    // screen size first.
    void AddCanvases(World& world, glm::ivec2 framebuffer);
    // Every active TextMesh in front of the camera of `view`, facing it, farthest first.
    void AddTextMeshes(World& world, const glm::mat4& view, const glm::mat4& projection);

    const std::vector<UIQuad>& Quads() const { return m_quads; }
    const std::vector<UIBatch>& Batches() const { return m_batches; }
    UIAssets& Assets() { return m_assets; }

private:
    // Scale and tint a subtree inherits: transform scales (a pulsing prompt) and the pressed
    // look, applied in canvas units.
    struct Placement {
        glm::vec2 scale{1.0f};
        glm::vec2 offset{0.0f};
        glm::vec4 tint{1.0f};
        glm::vec2 Apply(glm::vec2 p) const { return p * scale + offset; }
        // This placement followed by a scale of `s` about `centre`.
        Placement Scaled(glm::vec2 s, glm::vec2 centre) const {
            Placement out = *this;
            out.scale = scale * s;
            out.offset = (centre - centre * s) * scale + offset;
            return out;
        }
    };
    // A text's layout, kept while its inputs stay the same (labels change rarely).
    struct CachedLayout {
        const Font* font = nullptr;
        std::string text;
        TextStyle style;
        UIRect rect;
        TextLayout layout;
        unsigned frame = 0;
    };
    using LayoutCache = std::unordered_map<const void*, CachedLayout>;
    // The characters each font will be asked for that a layout of the last frame does not
    // show already: drawn at once by Font::Prepare before the texts are laid out one by one.
    using GlyphsWanted = std::unordered_map<Font*, std::u32string>;
    void WantGlyphs(GlyphsWanted& wanted, const LayoutCache& cache, const void* owner, const FontAsset* asset,
                    const std::string& text);
    void PrepareGlyphs(const std::vector<Canvas*>& canvases);
    void Visit(const GameObject& object, const Placement& parent, float canvasScale, const Button* pressed);
    void AddImage(const Image& image, const UIRect& pixels, const Placement& at, float canvasScale);
    void AddText(const Text& text, const UIRect& canvasRect, const Placement& at, float canvasScale);
    const TextLayout* Layout(LayoutCache& cache, const void* owner, Font& font, const std::string& text,
                             const TextStyle& style, const UIRect& rect);
    void AddGlyphs(const TextLayout& layout, Font* font, glm::vec4 color, glm::vec4 outline, float edge,
                   const std::function<glm::vec3(glm::vec2)>& place);
    void Push(const UIQuad& quad, const SpriteImage* sprite, Font* font, int page);
    void Prune(LayoutCache& cache);

    UIAssets& m_assets;
    std::vector<UIQuad> m_quads;
    std::vector<UIBatch> m_batches;
    LayoutCache m_canvasLayouts;
    LayoutCache m_labelLayouts;
    std::vector<std::pair<float, const TextMesh*>> m_labels;
    unsigned m_frame = 0;
};

}  // namespace engine
