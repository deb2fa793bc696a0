/*
 * Walks the world's canvases and 3D labels and turns them into quads, merged into batches in draw
 * order. The canvas path prepares missing glyphs, then visits each tree depth first, handing a
 * Placement down and adding an object's image, its text, then its children, so later quads land on
 * top. The label path sorts by distance, prepares glyphs and sets each label on the camera's axes.
 * Each path stamps the layouts it uses with the frame number and prunes the others from its own
 * cache before it ends.
 */
#include "platform/render/UIDrawList.h"

#include <algorithm>
#include <cmath>

#include "platform/object/World.h"
#include "platform/render/TextMesh.h"
#include "platform/render/UIAssets.h"
#include "platform/render/text/Font.h"
#include "platform/render/text/Utf8.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/RectTransform.h"

namespace engine {

namespace {

glm::vec4 Tinted(const Color& c, const glm::vec4& tint) {
    return glm::vec4(c.r, c.g, c.b, c.a) * tint;
}

// The field value at which the outline's outer edge lies: the field spans ±Spread atlas
// pixels around 0.5.
float OutlineEdge(const Font& font, const FontAsset& asset) {
    if (asset.outline.a <= 0.0f || asset.outlineWidth <= 0.0f) return 0.5f;
    float width = asset.outlineWidth * font.RasterSize();
    // With a raster size of 48, a width of 0.05 and a spread of 6, the outline is 2.4 pixels wide
    // and its edge lies at 0.5 - 2.4 / 12 = 0.3. The lower bound keeps a very wide outline from
    // reaching zero, where the whole quad would count as outline.
    return std::max(0.02f, 0.5f - width / (2.0f * font.Spread()));
}

float OutlineFraction(const FontAsset& asset) {
    return asset.outline.a > 0.0f ? std::max(0.0f, asset.outlineWidth) : 0.0f;
}

const FontAsset& DefaultFont() {
    static const FontAsset font;
    return font;
}

}  // namespace

// The layout caches stay, so a new frame can reuse the text laid out in the last one.
void UIDrawList::Clear() {
    m_quads.clear();
    m_batches.clear();
}

void UIDrawList::Push(const UIQuad& quad, const SpriteImage* sprite, Font* font, int page) {
    // A quad joins the last batch unless that batch already binds a different sprite or page:
    // plain quads need neither, so they never split a batch.
    if (!m_batches.empty()) {
        UIBatch& last = m_batches.back();
        bool spriteOk = !sprite || !last.sprite || last.sprite == sprite;
        bool pageOk = !font || !last.font || (last.font == font && last.page == page);
        if (spriteOk && pageOk) {
            // An empty slot of the batch is claimed by the first quad that needs it. A solid, a
            // sprite and a glyph quad in a row thus share one batch, while a second, different
            // sprite starts another.
            if (sprite) last.sprite = sprite;
            if (font) last.font = font, last.page = page;
            ++last.count;
            m_quads.push_back(quad);
            return;
        }
    }
    m_batches.push_back({sprite, font, font ? page : -1, static_cast<int>(m_quads.size()), 1});
    m_quads.push_back(quad);
}

void UIDrawList::AddCanvases(World& world, glm::ivec2 framebuffer) {
    // The label pass advances the same counter. That does no harm, because each pass stamps and
    // prunes only its own cache before the other can run.
    ++m_frame;
    if (framebuffer.x <= 0 || framebuffer.y <= 0) return;
    const EventSystem* events = world.FindFirstComponent<EventSystem>();
    const Button* pressed = events ? events->PressedButton() : nullptr;
    const std::vector<Canvas*> canvases = RootCanvasesInDrawOrder(world);
    PrepareGlyphs(canvases);
    for (Canvas* canvas : canvases) {
        glm::vec2 size(framebuffer);
        if (canvas->ScreenSize() != size) canvas->SetScreenSize(size.x, size.y);
        Visit(canvas->GetGameObject(), Placement{}, canvas->ScaleFactor(), pressed);
    }
    Prune(m_canvasLayouts);
}

void UIDrawList::WantGlyphs(GlyphsWanted& wanted, const LayoutCache& cache, const void* owner, const FontAsset* asset,
                            const std::string& text) {
    // A text whose words are unchanged since its cached layout asks for nothing, which keeps
    // steady frames from decoding every string again.
    if (auto cached = cache.find(owner); cached != cache.end() && cached->second.text == text) return;
    // Strings of all owners that use the same font are joined, so Prepare runs once per font
    // rather than once per text.
    if (Font* font = m_assets.FontFor(asset ? *asset : DefaultFont())) wanted[font] += DecodeUtf8(text);
}

void UIDrawList::PrepareGlyphs(const std::vector<Canvas*>& canvases) {
    GlyphsWanted wanted;
    std::vector<const GameObject*> open;
    open.reserve(canvases.size());
    for (const Canvas* canvas : canvases) open.push_back(&canvas->GetGameObject());
    // An explicit stack replaces recursion here. The visiting order differs from the drawing
    // order, which is fine because only the set of characters matters. The skip tests match those
    // in Visit, so hidden subtrees request no glyphs.
    while (!open.empty()) {
        const GameObject& object = *open.back();
        open.pop_back();
        if (object.IsDestroyed() || !object.ActiveSelf()) continue;
        if (const Text* text = object.GetComponent<Text>(); text && text->IsEnabled() && !text->text.empty())
            WantGlyphs(wanted, m_canvasLayouts, text, text->font ? &*text->font : nullptr, text->text);
        for (const Transform* child : object.GetTransform().Children()) open.push_back(&child->GetGameObject());
    }
    for (auto& [font, text] : wanted) font->Prepare(text);
}

// Takes the parent's placement by reference and works on a copy, so what one object changes
// reaches its children but not its siblings.
void UIDrawList::Visit(const GameObject& object, const Placement& parent, float canvasScale, const Button* pressed) {
    if (object.IsDestroyed() || !object.ActiveSelf()) return;
    UIRect rect = LayoutRect(object);
    Placement at = parent;
    // An object with a Canvas keeps the placement it was given: its own position and scale are not
    // applied.
    if (!object.GetComponent<Canvas>()) {
        const Transform& t = object.GetTransform();
        glm::vec2 move{t.LocalPosition()};
        // The move is in the parent's units, so it grows with the inherited scale: a move of 10
        // under a scale of 2 shifts the drawing by 20.
        if (move != glm::vec2(0.0f)) at.offset += move * at.scale;
        glm::vec3 local = t.LocalScale();
        if (local.x != 1.0f || local.y != 1.0f) {
            glm::vec2 pivot{0.5f};
            if (const RectTransform* rt = object.GetComponent<RectTransform>()) pivot = rt->pivot;
            // A rect from 100 to 200 with its pivot at 0.5 and a scale of 2 gets the offset 150 -
            // 300 = -150, so its edges land at 50 and 250 and the pivot stays at 150.
            at = at.Scaled({local.x, local.y}, rect.min + rect.Size() * pivot);
        }
    }
    if (const Button* button = object.GetComponent<Button>(); button && button->IsEnabled()) {
        if (!button->IsInteractable()) {
            at.tint.w *= DISABLED_ALPHA;
        } else if (button == pressed) {
            // Done before the image, text and children are added, so the whole button shrinks and
            // darkens together. The shade leaves alpha alone.
            at = at.Scaled(glm::vec2(PRESSED_SCALE), rect.Center());
            at.tint *= glm::vec4(PRESSED_SHADE, PRESSED_SHADE, PRESSED_SHADE, 1.0f);
        }
    }
    UIRect placed{at.Apply(rect.min), at.Apply(rect.max)};
    UIRect pixels{placed.min * canvasScale, placed.max * canvasScale};
    if (const Image* image = object.GetComponent<Image>(); image && image->IsEnabled())
        AddImage(*image, pixels, at, canvasScale);
    // Text receives the rect before placement, unlike the image. Its layout then stays cached
    // while an animation moves or scales it, and the placement is applied to the finished glyph
    // corners instead.
    if (const Text* text = object.GetComponent<Text>(); text && text->IsEnabled() && !text->text.empty())
        AddText(*text, rect, at, canvasScale);
    for (const Transform* child : object.GetTransform().Children())
        Visit(child->GetGameObject(), at, canvasScale, pressed);
}

void UIDrawList::AddImage(const Image& image, const UIRect& pixels, const Placement& at, float canvasScale) {
    // Written as a negated test so that a NaN size is rejected too.
    if (!(pixels.Width() > 0.0f && pixels.Height() > 0.0f) || image.FillAmount() <= 0.0f) return;
    UIQuad quad;
    quad.corners[0] = {pixels.min, 0};
    quad.corners[1] = {pixels.max.x, pixels.min.y, 0};
    quad.corners[2] = {pixels.max, 0};
    quad.corners[3] = {pixels.min.x, pixels.max.y, 0};
    quad.sizePixels = pixels.Size();
    float radius = std::max(0.0f, image.cornerRadius) * canvasScale * std::min(at.scale.x, at.scale.y);
    // A radius past half the shorter side would make opposite corners overlap: a box of 40 by 100
    // pixels gets at most 20.
    quad.cornerRadius = std::min(radius, 0.5f * std::min(pixels.Width(), pixels.Height()));
    quad.color = Tinted(image.color, at.tint);
    if (image.FillAmount() < 1.0f) {
        // Zero is taken by "whole", so the enum's values are shifted up by one.
        quad.fillMethod = 1 + static_cast<int>(image.fillMethod);
        quad.fillAmount = image.FillAmount();
    }
    const SpriteImage* sprite = image.sprite.empty() ? nullptr : m_assets.Sprite(image.sprite);
    if (!image.sprite.empty() && !sprite) {
        quad.color = MISSING_SPRITE_COLOR * glm::vec4(1, 1, 1, quad.color.w);
    } else if (sprite) {
        quad.kind = UIQuadKind::Sprite;
        // Image rows run top down, so the top of the quad samples row 0.
        quad.uv0 = {0.0f, 1.0f};
        quad.uv1 = {1.0f, 0.0f};
    }
    if (quad.color.w <= 0.0f) return;
    Push(quad, sprite, nullptr, -1);
}

const TextLayout* UIDrawList::Layout(LayoutCache& cache, const void* owner, Font& font, const std::string& text,
                                     const TextStyle& style, const UIRect& rect) {
    // A new entry has a null font, which cannot equal the address of a real one, so the first call
    // for an owner does the layout. The returned pointer survives later insertions, as
    // unordered_map never moves its elements, and ends when Prune erases the entry.
    CachedLayout& entry = cache[owner];
    entry.frame = m_frame;
    bool same = entry.font == &font && entry.text == text && entry.rect == rect &&
                entry.style.fontSize == style.fontSize && entry.style.alignment == style.alignment &&
                entry.style.outline == style.outline && entry.style.wrap == style.wrap;
    if (!same) {
        entry.font = &font;
        entry.text = text;
        entry.style = style;
        entry.rect = rect;
        entry.layout = LayoutText(font, DecodeUtf8(text), style, rect);
    }
    return &entry.layout;
}

// Keys are bare addresses of components and are never followed. Erasing what this pass did not
// stamp keeps entries of destroyed or hidden texts from piling up.
void UIDrawList::Prune(LayoutCache& cache) {
    for (auto it = cache.begin(); it != cache.end();)
        it = it->second.frame == m_frame ? std::next(it) : cache.erase(it);
}

void UIDrawList::AddText(const Text& text, const UIRect& canvasRect, const Placement& at, float canvasScale) {
    const FontAsset& asset = text.font ? *text.font : DefaultFont();
    Font* font = m_assets.FontFor(asset);
    if (!font) return;
    TextStyle style;
    style.fontSize = text.fontSize;
    style.alignment = text.alignment;
    style.outline = OutlineFraction(asset);
    const TextLayout* layout = Layout(m_canvasLayouts, &text, *font, text.text, style, canvasRect);
    glm::vec4 color = Tinted(text.color, at.tint);
    glm::vec4 outline = Tinted(asset.outline, at.tint);
    // Checked after the layout call, so a fully transparent text still stamps its entry and need
    // not be laid out again when it reappears. Its outline is dropped along with it.
    if (color.w <= 0.0f) return;
    AddGlyphs(*layout, font, color, outline, OutlineEdge(*font, asset),
              [&](glm::vec2 p) { return glm::vec3(at.Apply(p) * canvasScale, 0.0f); });
}

void UIDrawList::AddGlyphs(const TextLayout& layout, Font* font, glm::vec4 color, glm::vec4 outline, float edge,
                           const std::function<glm::vec3(glm::vec2)>& place) {
    // Outlines first, then fills: a glyph's outline must never cover its neighbour's fill
    // where letters sit close.
    bool outlined = edge < 0.5f;
    // Without an outline only the fill pass runs. With one, glyphs on pages 0 and 1 give outlines
    // 0, 1 and then fills 0, 1, which makes four batches; on a single page all of them fit in one.
    for (int pass = outlined ? 0 : 1; pass < 2; ++pass) {
        for (const PlacedGlyph& g : layout.glyphs) {
            UIQuad quad;
            quad.kind = UIQuadKind::Glyph;
            quad.corners[0] = place(g.min);
            quad.corners[1] = place({g.max.x, g.min.y});
            quad.corners[2] = place(g.max);
            quad.corners[3] = place({g.min.x, g.max.y});
            // The two v values are swapped because the bottom of the glyph has the larger v in the
            // atlas.
            quad.uv0 = {g.uvMin.x, g.uvMax.y};
            quad.uv1 = {g.uvMax.x, g.uvMin.y};
            quad.sizePixels = glm::vec2(quad.corners[2] - quad.corners[0]);
            quad.color = pass == 0 ? outline : color;
            quad.outlineColor = outline;
            quad.outlineEdge = pass == 0 ? edge : 0.5f;
            Push(quad, nullptr, font, g.page);
        }
    }
}

void UIDrawList::AddTextMeshes(World& world, const glm::mat4& view, const glm::mat4& projection) {
    ++m_frame;
    m_labels.clear();
    for (const TextMesh* label : world.FindComponents<TextMesh>()) {
        if (label->Text().empty()) continue;
        glm::vec4 eye = view * glm::vec4(label->GetTransform().Position(), 1.0f);
        // Clip w is the distance along the view direction whichever hand the camera uses.
        float distance = (projection * eye).w;
        // This also protects the division by depth further down.
        if (distance <= 0.0f) continue;  // behind the camera
        m_labels.emplace_back(distance, label);
    }
    // Farthest first, so nearer labels blend over farther ones.
    std::stable_sort(m_labels.begin(), m_labels.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    // The camera's right and up axes in world space: the rows of the view's rotation.
    glm::vec3 right{view[0][0], view[1][0], view[2][0]};
    // GLM indexes by column first, so the fixed second index picks row 1, the up axis.
    glm::vec3 up{view[0][1], view[1][1], view[2][1]};
    GlyphsWanted wanted;
    // Runs before any layout, and leaves out labels that have faded to nothing, as the drawing
    // loop does.
    for (const auto& [depth, label] : m_labels)
        if (label->OpacityAt(depth) > 0.0f)
            WantGlyphs(wanted, m_labelLayouts, label, label->Font() ? &*label->Font() : nullptr, label->Text());
    for (auto& [font, text] : wanted) font->Prepare(text);
    for (const auto& [depth, label] : m_labels) {
        const float opacity = label->OpacityAt(depth);
        if (opacity <= 0.0f) continue;
        // A line's share of the view's height where it stands (clip space spans 2), bounded as
        // the label asks: the quad is scaled about the label's origin to match.
        const float screenHeight = label->Size() * projection[1][1] / depth * 0.5f;
        // A size of 0.5 at depth 10, with 2 in the projection's [1][1], covers 0.05 of the view. A
        // floor of 0.1 then gives a scale of 2. A size of zero or less skips the division and
        // keeps scale 1.
        const float scale = screenHeight > 0.0f ? label->BoundedScreenHeight(screenHeight) / screenHeight : 1.0f;
        const FontAsset& asset = label->Font() ? *label->Font() : DefaultFont();
        Font* font = m_assets.FontFor(asset);
        if (!font) continue;
        TextStyle style;
        style.fontSize = label->Size();
        style.alignment = TextAlignment::MiddleCenter;
        style.outline = OutlineFraction(asset);
        style.wrap = false;
        // Room enough never to shrink a label, yet small enough that float steps at its edge
        // stay far below a glyph's detail.
        float room = 1000.0f * std::max(style.fontSize, 0.001f);
        // Centred on zero and dependent on the size alone, so a label that moves or comes nearer
        // keeps its cached layout. A size of 0.5 gives 500 units each way.
        const UIRect unbounded{{-room, -room}, {room, room}};
        const TextLayout* layout = Layout(m_labelLayouts, label, *font, label->Text(), style, unbounded);
        glm::vec3 origin = label->GetTransform().Position();
        glm::vec4 color = asset.color.ToVec4(), outline = asset.outline.ToVec4();
        color.w *= opacity;
        outline.w *= opacity;
        // The scale acts on offsets from the origin, so a bounded label grows or shrinks around
        // its own position without drifting.
        AddGlyphs(*layout, font, color, outline, OutlineEdge(*font, asset),
                  [&](glm::vec2 p) { return origin + (right * p.x + up * p.y) * scale; });
    }
    Prune(m_labelLayouts);
}

}  // namespace engine
