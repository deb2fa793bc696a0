#pragma once
// A 2D texture from RGBA8 or single-channel (R8) pixels, rows bottom-up as GL reads them.
// Free of GL types so code outside this folder may own one.
#include <cstdint>

namespace engine::gl {

enum class TextureFormat { RGBA8, R8 };
enum class TextureFilter { Linear, Nearest };

class GlTexture {
public:
    GlTexture() = default;
    ~GlTexture();
    GlTexture(const GlTexture&) = delete;
    GlTexture& operator=(const GlTexture&) = delete;
    GlTexture(GlTexture&& other) noexcept;
    GlTexture& operator=(GlTexture&& other) noexcept;

    // `pixels` may be null to allocate storage only (an atlas filled later by Update).
    void Create(int width, int height, TextureFormat format, const void* pixels,
                TextureFilter filter = TextureFilter::Linear, bool clampToEdge = true);
    // Replaces a rectangle of the texture; the rectangle must lie inside it.
    void Update(int x, int y, int width, int height, const void* pixels);
    void SetFilter(TextureFilter filter);
    void Bind(int unit) const;
    void Destroy();
    // The largest side the device takes for a texture (needs a current context).
    static int MaxSide();

    bool IsValid() const { return m_id != 0; }
    uint32_t Id() const { return m_id; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    TextureFormat Format() const { return m_format; }

private:
    uint32_t m_id = 0;
    int m_width = 0;
    int m_height = 0;
    TextureFormat m_format = TextureFormat::RGBA8;
};

}  // namespace engine::gl
