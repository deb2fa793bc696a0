/*
 * Wraps GL vertex arrays, framebuffers and render state behind plain C++ types. A GlMesh needs
 * Create first, since its setters return early without GL names; the setters then fill its
 * buffers, and a draw picks indices or bare vertices by the stored counts. A GlRenderTarget builds
 * a framebuffer with its attachments and frees them in Destroy. Two file-wide variables are
 * shared: the draw counter, and the target that stands in for the window.
 */
#include "platform/render/gl/GlBuffer.h"

#include <epoxy/gl.h>

#include <algorithm>

namespace engine::gl {

namespace {

int s_drawCalls = 0;
// Borrowed, not owned. GlRenderTarget::Destroy resets it when it points at the dying target, so it
// does not dangle.
const GlRenderTarget* s_screen = nullptr;

GLenum ToGl(Primitive p) {
    switch (p) {
        case Primitive::TriangleStrip:
            return GL_TRIANGLE_STRIP;
        case Primitive::Lines:
            return GL_LINES;
        case Primitive::Triangles:
            break;
    }
    return GL_TRIANGLES;
}

GLenum ToGl(BufferUsage u) {
    return u == BufferUsage::Dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
}

// Uploads into `buffer`, growing it only when the data no longer fits.
void Upload(GLenum target, uint32_t buffer, size_t& capacity, const void* data, size_t bytes, GLenum usage) {
    // `capacity` is the size last allocated, not the size in use. With 96 bytes allocated, 48 new
    // bytes overwrite the front and the old tail stays, so draws must go by the new count; 120
    // bytes allocate anew.
    glBindBuffer(target, buffer);
    if (bytes > capacity) {
        glBufferData(target, static_cast<GLsizeiptr>(bytes), data, usage);
        capacity = bytes;
    } else if (bytes > 0) {
        glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
    }
}

// The index and instance buffers come into being with the first use that needs them.
void GenerateOnce(uint32_t& buffer) {
    if (buffer != 0) return;
    GLuint generated = 0;
    glGenBuffers(1, &generated);
    buffer = generated;
}

// A render target's texture covers the picture once: a sample past its edge takes the edge.
void SampleClamped(GLint filter) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// GL takes an offset into the bound buffer where it once took a pointer.
const void* BufferOffset(size_t bytes) {
    return reinterpret_cast<const void*>(bytes);  // NOLINT(performance-no-int-to-ptr)
}

// The pointers are recorded in the bound vertex array and refer to the buffer bound to
// GL_ARRAY_BUFFER, so both must be bound first. Sizes come in floats and GL wants bytes: stride 8
// and offset 3 become 32 and 12.
void Attributes(int strideFloats, std::span<const VertexAttribute> attributes, GLuint divisor) {
    for (const auto& a : attributes) {
        glEnableVertexAttribArray(a.location);
        glVertexAttribPointer(a.location, a.components, GL_FLOAT, GL_FALSE,
                              strideFloats * static_cast<int>(sizeof(float)),
                              BufferOffset(static_cast<size_t>(a.offset) * sizeof(float)));
        glVertexAttribDivisor(a.location, divisor);
    }
}

}  // namespace

GlMesh::~GlMesh() {
    Destroy();
}

GlMesh::GlMesh(GlMesh&& o) noexcept {
    *this = std::move(o);
}

GlMesh& GlMesh::operator=(GlMesh&& o) noexcept {
    if (this != &o) {
        Destroy();
        m_vao = o.m_vao;
        m_vbo = o.m_vbo;
        m_ibo = o.m_ibo;
        m_instanceVbo = o.m_instanceVbo;
        m_stride = o.m_stride;
        m_instanceStride = o.m_instanceStride;
        m_vertexCount = o.m_vertexCount;
        m_indexCount = o.m_indexCount;
        m_vboBytes = o.m_vboBytes;
        m_iboBytes = o.m_iboBytes;
        m_instanceBytes = o.m_instanceBytes;
        m_usage = o.m_usage;
        // Keeps the source's destructor from deleting buffers that now belong here. Its counts
        // stay behind, but its draws and setters return early on the zero names.
        o.m_vao = o.m_vbo = o.m_ibo = o.m_instanceVbo = 0;
    }
    return *this;
}

// Calling it again drops the old vertices, indices and instance stream, so they must be set anew.
void GlMesh::Create(int strideFloats, std::span<const VertexAttribute> attributes, BufferUsage usage) {
    Destroy();
    m_stride = strideFloats;
    m_usage = usage;
    GLuint vao = 0, vbo = 0;
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    m_vao = vao;
    m_vbo = vbo;
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    Attributes(strideFloats, attributes, 0);
    glBindVertexArray(0);
}

void GlMesh::SetVertices(std::span<const float> vertices) {
    if (m_vao == 0) return;
    glBindVertexArray(0);
    Upload(GL_ARRAY_BUFFER, m_vbo, m_vboBytes, vertices.data(), vertices.size_bytes(), ToGl(m_usage));
    m_vertexCount = m_stride > 0 ? static_cast<int>(vertices.size() / static_cast<size_t>(m_stride)) : 0;
}

void GlMesh::SetIndices(std::span<const uint32_t> indices) {
    if (m_vao == 0) return;
    // The index buffer binding is part of the vertex array, so the array must be bound while the
    // buffer is attached, and unbound afterwards so that later index buffer binds do not alter it.
    glBindVertexArray(m_vao);
    GenerateOnce(m_ibo);
    Upload(GL_ELEMENT_ARRAY_BUFFER, m_ibo, m_iboBytes, indices.data(), indices.size_bytes(), ToGl(m_usage));
    glBindVertexArray(0);
    // An empty span gives 0, which sends draws back to the plain vertices.
    m_indexCount = static_cast<int>(indices.size());
}

void GlMesh::SetInstanceLayout(int strideFloats, std::span<const VertexAttribute> attributes) {
    if (m_vao == 0) return;
    m_instanceStride = strideFloats;
    glBindVertexArray(m_vao);
    GenerateOnce(m_instanceVbo);
    glBindBuffer(GL_ARRAY_BUFFER, m_instanceVbo);
    Attributes(strideFloats, attributes, 1);
    glBindVertexArray(0);
}

void GlMesh::SetInstances(std::span<const float> instances) {
    // The buffer exists only after SetInstanceLayout, so that call must come first. The number of
    // instances is not kept; the caller passes it to Draw.
    if (m_instanceVbo == 0) return;
    glBindVertexArray(0);
    Upload(GL_ARRAY_BUFFER, m_instanceVbo, m_instanceBytes, instances.data(), instances.size_bytes(), GL_DYNAMIC_DRAW);
}

void GlMesh::Draw(Primitive primitive, int instances) const {
    DrawRange(primitive, 0, m_indexCount > 0 ? m_indexCount : m_vertexCount, instances);
}

// `first` and `count` are in indices when the mesh has them, otherwise in vertices. An index takes
// 4 bytes, so first = 6 starts at byte 24. A draw that returns early is not counted.
void GlMesh::DrawRange(Primitive primitive, int first, int count, int instances) const {
    if (m_vao == 0 || count <= 0) return;
    glBindVertexArray(m_vao);
    GLenum mode = ToGl(primitive);
    if (m_indexCount > 0) {
        const void* offset = BufferOffset(static_cast<size_t>(first) * sizeof(uint32_t));
        if (instances > 0)
            glDrawElementsInstanced(mode, count, GL_UNSIGNED_INT, offset, instances);
        else
            glDrawElements(mode, count, GL_UNSIGNED_INT, offset);
    } else {
        if (instances > 0)
            glDrawArraysInstanced(mode, first, count, instances);
        else
            glDrawArrays(mode, first, count);
    }
    glBindVertexArray(0);
    ++s_drawCalls;
}

void GlMesh::Destroy() {
    GLuint buffers[3] = {m_vbo, m_ibo, m_instanceVbo};
    for (GLuint b : buffers) {
        if (b != 0) glDeleteBuffers(1, &b);
    }
    if (m_vao != 0) {
        GLuint vao = m_vao;
        glDeleteVertexArrays(1, &vao);
    }
    m_vao = m_vbo = m_ibo = m_instanceVbo = 0;
    // The capacities must go with the buffers: a leftover one would make Upload call
    // glBufferSubData on a new buffer that has no storage yet.
    m_vboBytes = m_iboBytes = m_instanceBytes = 0;
    m_vertexCount = m_indexCount = 0;
}

GlRenderTarget::~GlRenderTarget() {
    Destroy();
}

bool GlRenderTarget::CreateDepth(int width, int height, bool shadowCompare) {
    Destroy();
    m_width = width;
    m_height = height;
    GLuint tex = 0, fbo = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, width, height, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    // With comparison on, linear filtering can blend the pass or fail results of neighbouring
    // texels; raw depth is read unfiltered, as GL ES 3.0 requires for this format.
    SampleClamped(shadowCompare ? GL_LINEAR : GL_NEAREST);
    if (shadowCompare) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    }
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, tex, 0);
    // There is no colour attachment, so colour drawing and reading are turned off; desktop GL 3.3
    // would otherwise report the framebuffer incomplete.
    GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    m_fbo = fbo;
    m_depth = tex;
    // The names are stored before this test so that Destroy can free them, leaving IsValid false.
    if (!complete) Destroy();
    return complete;
}

bool GlRenderTarget::CreateColorDepth(int width, int height) {
    return CreateColorAndDepth(width, height, false);
}

bool GlRenderTarget::CreateSampledColorDepth(int width, int height) {
    return CreateColorAndDepth(width, height, true);
}

// Just one of `color` and `texture` is created; the other stays 0 and Destroy skips it. Like
// CreateDepth, it ends with framebuffer 0 bound, so the caller must bind the target it wants next.
bool GlRenderTarget::CreateColorAndDepth(int width, int height, bool sampled) {
    Destroy();
    m_width = width;
    m_height = height;
    GLuint color = 0, texture = 0, depth = 0, fbo = 0;
    if (sampled) {
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        SampleClamped(GL_LINEAR);
    } else {
        glGenRenderbuffers(1, &color);
        glBindRenderbuffer(GL_RENDERBUFFER, color);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    }
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    if (sampled)
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    else
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    m_fbo = fbo;
    m_color = color;
    m_colorTexture = texture;
    m_depthBuffer = depth;
    if (!complete) Destroy();
    return complete;
}

void GlRenderTarget::BindColorTexture(int unit) const {
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    glBindTexture(GL_TEXTURE_2D, m_colorTexture);
}

// Sets the viewport too. BindDefaultTarget does not, so going back to a screen of another size
// needs SetViewport as well.
void GlRenderTarget::Bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    glViewport(0, 0, m_width, m_height);
}

void GlRenderTarget::BindDepthTexture(int unit) const {
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    glBindTexture(GL_TEXTURE_2D, m_depth);
}

void GlRenderTarget::Destroy() {
    if (m_fbo != 0) {
        GLuint f = m_fbo;
        glDeleteFramebuffers(1, &f);
    }
    if (m_depth != 0) {
        GLuint t = m_depth;
        glDeleteTextures(1, &t);
    }
    if (m_colorTexture != 0) {
        GLuint t = m_colorTexture;
        glDeleteTextures(1, &t);
    }
    GLuint buffers[2] = {m_color, m_depthBuffer};
    for (GLuint b : buffers)
        if (b != 0) glDeleteRenderbuffers(1, &b);
    // The Create methods begin with Destroy, so rebuilding the screen target also unsets it, and
    // SetScreenTarget must be called again.
    if (s_screen == this) s_screen = nullptr;
    m_fbo = m_depth = m_color = m_depthBuffer = m_colorTexture = 0;
}

void SetScreenTarget(const GlRenderTarget* target) {
    s_screen = target;
}
void BindDefaultTarget() {
    glBindFramebuffer(GL_FRAMEBUFFER, s_screen ? s_screen->m_fbo : 0);
}
void SetViewport(int x, int y, int width, int height) {
    glViewport(x, y, width, height);
}

void SetScissor(bool enabled, int x, int y, int width, int height) {
    if (enabled) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(x, y, width, height);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
}

void Clear(float r, float g, float b, float a, bool color, bool depth) {
    GLbitfield mask = 0;
    if (color) {
        glClearColor(r, g, b, a);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (depth) {
        // glClear obeys the depth mask, so after SetDepth with `write` false the depth would stay
        // uncleared. Writing remains on afterwards. Scissor and colour mask also limit the clear
        // and are left as set.
        glDepthMask(GL_TRUE);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (mask != 0) glClear(mask);
}

void SetBlend(BlendMode mode) {
    if (mode == BlendMode::Off) {
        glDisable(GL_BLEND);
        return;
    }
    glEnable(GL_BLEND);
    switch (mode) {
        case BlendMode::Alpha:
            // Alpha has its own factors so that blending does not thin out the target: source
            // alpha 0.5 over 1.0 gives 0.5 + 1.0 * 0.5 = 1.0, where GL_SRC_ALPHA for both would
            // give 0.75.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case BlendMode::PremultipliedAlpha:
            glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case BlendMode::Additive:
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            break;
        case BlendMode::Off:
            break;
    }
}

void SetDepth(bool test, bool write) {
    if (test)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    // Equal depth passes, so the same geometry can be drawn again over itself. With the test off
    // GL writes no depth, whatever `write` says.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(write ? GL_TRUE : GL_FALSE);
}

void SetCull(CullMode mode) {
    if (mode == CullMode::Off) {
        glDisable(GL_CULL_FACE);
        return;
    }
    glEnable(GL_CULL_FACE);
    glCullFace(mode == CullMode::Back ? GL_BACK : GL_FRONT);
}

void SetPolygonOffset(bool enabled, float factor, float units) {
    if (enabled) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(factor, units);
    } else {
        glDisable(GL_POLYGON_OFFSET_FILL);
    }
}

void SetColorWrite(bool enabled) {
    GLboolean b = enabled ? GL_TRUE : GL_FALSE;
    glColorMask(b, b, b, b);
}

std::vector<uint8_t> ReadPixelsTopDown(int width, int height) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4u);
    if (pixels.empty()) return pixels;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    const size_t row = static_cast<size_t>(width) * 4u;
    std::vector<uint8_t> swap(row);
    // GL returns the bottom row first, so rows are swapped in place from the outside in. With
    // height 5, rows 0 and 4 then 1 and 3 trade places, and row 2 stays.
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* a = pixels.data() + static_cast<size_t>(y) * row;
        uint8_t* b = pixels.data() + static_cast<size_t>(height - 1 - y) * row;
        std::copy(a, a + row, swap.begin());
        std::copy(b, b + row, a);
        std::copy(swap.begin(), swap.end(), b);
    }
    return pixels;
}

void Finish() {
    glFinish();
}
int DrawCalls() {
    return s_drawCalls;
}
void ResetDrawCalls() {
    s_drawCalls = 0;
}

}  // namespace engine::gl
