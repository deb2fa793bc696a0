#pragma once
// TextMesh: a text label standing in the 3D world (a place label over a runner), drawn as a
// camera-facing quad of glyphs from its font.
//
// Its size is in world units, so it shrinks with distance like what it labels; a label may
// bound its height on screen (fractions of the view's height): a floor keeps a far label, in
// any script, large enough to read, a cap keeps a near one from hiding what is behind it.
// Past `fadeFrom` metres from the camera it fades, gone at `fadeTo`, so far labels do not pile
// up. Game code may fade a label out (SetOpacity) where it would be in the way.
#include <string>

#include "platform/content/ResourceStore.h"
#include "platform/object/Component.h"
#include "platform/render/Material.h"

namespace engine {

class TextMesh : public Component {
public:
    const std::string& Text() const { return m_text; }
    void SetText(std::string text) { m_text = std::move(text); }
    const AssetRef<FontAsset>& Font() const { return m_font; }
    // Copies the path into the one kept: a label switching between fonts it has room for
    // (see ReserveFontPath) leaves the heap alone.
    void SetFont(const AssetRef<FontAsset>& font) { m_font = font; }
    void ReserveFontPath(std::size_t length) { m_font.path.reserve(length); }
    // Height of a line in world units.
    float Size() const { return m_size; }
    float MinScreenHeight() const { return m_minScreenHeight; }
    float MaxScreenHeight() const { return m_maxScreenHeight; }
    float FadeFrom() const { return m_fadeFrom; }
    float FadeTo() const { return m_fadeTo; }
    float Opacity() const { return m_opacity; }
    void SetScreenHeightBounds(float minHeight, float maxHeight) {
        m_minScreenHeight = minHeight;
        m_maxScreenHeight = maxHeight;
    }
    void SetFade(float from, float to) {
        m_fadeFrom = from;
        m_fadeTo = to;
    }
    void SetOpacity(float opacity) { m_opacity = opacity < 0.0f ? 0.0f : (opacity > 1.0f ? 1.0f : opacity); }
    // How tall a line of this label is drawn at `screenHeight` (its world height's share of the
    // view's height at its distance), within the label's bounds; and its opacity at
    // `distance` metres from the camera.
    float BoundedScreenHeight(float screenHeight) const;
    float OpacityAt(float distance) const;

    static void Reflect(Reflector<TextMesh>& r) {
        r.Field("text", &TextMesh::m_text)
            .Field("font", &TextMesh::m_font)
            .Field("size", &TextMesh::m_size)
            .Field("minScreenHeight", &TextMesh::m_minScreenHeight)
            .Field("maxScreenHeight", &TextMesh::m_maxScreenHeight)
            .Field("fadeFrom", &TextMesh::m_fadeFrom)
            .Field("fadeTo", &TextMesh::m_fadeTo);
    }

private:
    std::string m_text;
    AssetRef<FontAsset> m_font;
    float m_size = 0.5f;
    float m_minScreenHeight = 0.0f;  // 0: no floor
    float m_maxScreenHeight = 0.0f;  // 0: no cap
    float m_fadeFrom = 0.0f;         // 0 (or fadeTo not beyond it): no fade
    float m_fadeTo = 0.0f;
    float m_opacity = 1.0f;
};

}  // namespace engine
