/*
 * Owns one GL texture name and uploads pixels to it, the format choosing the GL formats and row
 * alignment for full and partial uploads alike. Id 0 marks an empty object: updates and filter
 * changes then do nothing, and a move leaves its source in that state. Uploads and filter changes
 * bind the texture on whichever unit is active and leave it bound there, so a caller that relies
 * on that unit must bind again.
 */
#include "platform/render/gl/GlTexture.h"

#include <epoxy/gl.h>

namespace engine::gl {

namespace {

GLenum InternalFormat(TextureFormat f) {
    return f == TextureFormat::R8 ? GL_R8 : GL_RGBA8;
}
GLenum PixelFormat(TextureFormat f) {
    return f == TextureFormat::R8 ? GL_RED : GL_RGBA;
}
// An R8 row 5 texels wide is 5 bytes; an unpack alignment of 4 would make GL step 8 bytes per row
// and skew the image.
int RowAlignment(TextureFormat f) {
    return f == TextureFormat::R8 ? 1 : 4;
}

}  // namespace

GlTexture::~GlTexture() {
    Destroy();
}

GlTexture::GlTexture(GlTexture&& other) noexcept
    : m_id(other.m_id), m_width(other.m_width), m_height(other.m_height), m_format(other.m_format) {
    other.m_id = 0;
}

GlTexture& GlTexture::operator=(GlTexture&& other) noexcept {
    // Moving onto itself would otherwise delete the texture and leave id 0.
    if (this != &other) {
        Destroy();
        m_id = other.m_id;
        m_width = other.m_width;
        m_height = other.m_height;
        m_format = other.m_format;
        other.m_id = 0;
    }
    return *this;
}

int GlTexture::MaxSide() {
    GLint side = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
    return side;
}

void GlTexture::Create(int width, int height, TextureFormat format, const void* pixels, TextureFilter filter,
                       bool clampToEdge) {
    Destroy();
    m_width = width;
    m_height = height;
    m_format = format;
    GLuint id = 0;
    glGenTextures(1, &id);
    m_id = id;
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, RowAlignment(format));
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(InternalFormat(format)), width, height, 0, PixelFormat(format),
                 GL_UNSIGNED_BYTE, pixels);
    GLint wrap = clampToEdge ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    // m_id must be set by now, or SetFilter returns early. GL's default minifying filter expects
    // mipmaps and only level 0 is uploaded, so without this call the texture would be incomplete.
    SetFilter(filter);
}

void GlTexture::Update(int x, int y, int width, int height, const void* pixels) {
    if (m_id == 0 || x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > m_width || y + height > m_height) {
        return;
    }
    glBindTexture(GL_TEXTURE_2D, m_id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, RowAlignment(m_format));
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, PixelFormat(m_format), GL_UNSIGNED_BYTE, pixels);
}

void GlTexture::SetFilter(TextureFilter filter) {
    if (m_id == 0) return;
    glBindTexture(GL_TEXTURE_2D, m_id);
    GLint f = filter == TextureFilter::Nearest ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
}

void GlTexture::Bind(int unit) const {
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    glBindTexture(GL_TEXTURE_2D, m_id);
}

void GlTexture::Destroy() {
    if (m_id != 0) {
        GLuint id = m_id;
        glDeleteTextures(1, &id);
    }
    m_id = 0;
    m_width = m_height = 0;
}

}  // namespace engine::gl
