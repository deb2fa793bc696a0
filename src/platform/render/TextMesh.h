#pragma once
// TextMesh: a text label standing in the 3D world (a place label over a runner), drawn as a
// camera-facing quad of glyphs from its font.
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

    static void Reflect(Reflector<TextMesh>& r) {
        r.Field("text", &TextMesh::m_text).Field("font", &TextMesh::m_font).Field("size", &TextMesh::m_size);
    }

private:
    std::string m_text;
    AssetRef<FontAsset> m_font;
    float m_size = 0.5f;
};

}  // namespace engine
