#pragma once
// Vertex arrays with their buffers, and the few pieces of fixed-function state the renderers
// set. Free of GL types so code outside this folder may use them.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace engine::gl {

// One float attribute of an interleaved vertex: `location` in the shader, `components` 1-4,
// `offset` in floats from the start of the vertex.
struct VertexAttribute {
    uint32_t location;
    int components;
    int offset;
};

enum class Primitive { Triangles, TriangleStrip, Lines };
enum class BufferUsage { Static, Dynamic };

// A vertex array: interleaved float vertices, optional 32-bit indices, and an optional
// per-instance float stream (for instanced draws, one vertex of it per instance).
class GlMesh {
public:
    GlMesh() = default;
    ~GlMesh();
    GlMesh(const GlMesh&) = delete;
    GlMesh& operator=(const GlMesh&) = delete;
    GlMesh(GlMesh&& other) noexcept;
    GlMesh& operator=(GlMesh&& other) noexcept;

    // `strideFloats` is the size of one vertex in floats.
    void Create(int strideFloats, std::span<const VertexAttribute> attributes, BufferUsage usage = BufferUsage::Static);
    // Replaces the vertex (and index) data; buffers grow as needed and are reused.
    void SetVertices(std::span<const float> vertices);
    void SetIndices(std::span<const uint32_t> indices);
    // Declares the per-instance stream; a mat4 takes four consecutive locations of 4 floats.
    void SetInstanceLayout(int strideFloats, std::span<const VertexAttribute> attributes);
    void SetInstances(std::span<const float> instances);

    // Draws `count` indices (or vertices, when there are none) from `first`; with instances > 0
    // draws instanced. Each call counts as one draw call.
    void Draw(Primitive primitive = Primitive::Triangles, int instances = 0) const;
    void DrawRange(Primitive primitive, int first, int count, int instances = 0) const;
    void Destroy();

    bool IsValid() const { return m_vao != 0; }
    int VertexCount() const { return m_vertexCount; }
    int IndexCount() const { return m_indexCount; }

private:
    uint32_t m_vao = 0, m_vbo = 0, m_ibo = 0, m_instanceVbo = 0;
    int m_stride = 0, m_instanceStride = 0;
    int m_vertexCount = 0, m_indexCount = 0;
    size_t m_vboBytes = 0, m_iboBytes = 0, m_instanceBytes = 0;
    BufferUsage m_usage = BufferUsage::Static;
};

// A depth-only render target (a shadow map) or a colour+depth one.
class GlRenderTarget {
public:
    GlRenderTarget() = default;
    ~GlRenderTarget();
    GlRenderTarget(const GlRenderTarget&) = delete;
    GlRenderTarget& operator=(const GlRenderTarget&) = delete;

    // Depth texture of width x height, compare-sampled (sampler2DShadow) when `shadowCompare`.
    bool CreateDepth(int width, int height, bool shadowCompare);
    // RGBA8 colour with a depth buffer: an offscreen screen (screenshots of any size).
    bool CreateColorDepth(int width, int height);
    // The same with the colour in a texture, smoothly filtered, for drawing it elsewhere.
    bool CreateSampledColorDepth(int width, int height);
    void BindColorTexture(int unit) const;
    void Bind() const;
    void BindDepthTexture(int unit) const;
    void Destroy();
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    bool IsValid() const { return m_fbo != 0; }

private:
    bool CreateColorAndDepth(int width, int height, bool sampled);
    friend void BindDefaultTarget();
    uint32_t m_fbo = 0, m_depth = 0, m_color = 0, m_depthBuffer = 0, m_colorTexture = 0;
    int m_width = 0, m_height = 0;
};

enum class BlendMode { Off, Alpha, PremultipliedAlpha, Additive };
enum class CullMode { Off, Back, Front };

// Thin state calls, so callers outside this folder need no GL header.
// The screen that BindDefaultTarget binds: the window's framebuffer, or an offscreen target
// while one is set (null goes back to the window).
void SetScreenTarget(const GlRenderTarget* target);
void BindDefaultTarget();
void SetViewport(int x, int y, int width, int height);
void SetScissor(bool enabled, int x = 0, int y = 0, int width = 0, int height = 0);
void Clear(float r, float g, float b, float a, bool color = true, bool depth = true);
void SetBlend(BlendMode mode);
void SetDepth(bool test, bool write);
void SetCull(CullMode mode);
void SetPolygonOffset(bool enabled, float factor = 0.0f, float units = 0.0f);
void SetColorWrite(bool enabled);
// Reads the bound framebuffer as RGBA8, rows top-down (ready for an image file).
std::vector<uint8_t> ReadPixelsTopDown(int width, int height);
// Waits until every command is done (benchmarks time the GPU work with it).
void Finish();

// Draw calls issued since the last ResetDrawCalls (GlMesh::Draw counts them).
int DrawCalls();
void ResetDrawCalls();

}  // namespace engine::gl
