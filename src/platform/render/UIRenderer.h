#pragma once
// UIRenderer: draws what the UI side of a World shows — every active Canvas tree (through its
// CanvasScaler) and every TextMesh label standing in the 3D scene.
//
// Called by the Renderer once per drawn frame, after the 3D scene: DrawTextMeshes with the
// frame's camera matrices (labels are depth-tested against the scene and face the camera),
// then DrawCanvases on top of everything. Both need the GL context current on this thread.
//
// Fonts and sprites are loaded on first use and kept for the renderer's life. A font or
// sprite that cannot be read is reported once, naming its file, and the frame goes on: text
// in a missing font is left out, a missing sprite is drawn as a magenta quad.
//
// Quads are batched: a frame makes one draw call per run of quads sharing a texture (a glyph
// atlas page, a sprite), so a screen full of text costs a handful of calls.
#include <glm/glm.hpp>
#include <memory>

namespace engine {

class ResourceStore;
class World;

class UIRenderer {
public:
    explicit UIRenderer(ResourceStore& resources);
    ~UIRenderer();
    UIRenderer(const UIRenderer&) = delete;
    UIRenderer& operator=(const UIRenderer&) = delete;

    // Every active TextMesh, in the fonts' colours and outlines, into the bound framebuffer of
    // `framebuffer` pixels: depth-tested against the scene, without writing depth.
    void DrawTextMeshes(World& world, const glm::mat4& view, const glm::mat4& projection, glm::ivec2 framebuffer);
    // Every active root Canvas, lowest sorting order first, over the whole framebuffer. Also
    // gives each root canvas the framebuffer as its screen size, so the pointer hits what is
    // drawn. Turns depth testing off.
    void DrawCanvases(World& world, glm::ivec2 framebuffer);
    // Draw calls made by the latest DrawTextMeshes plus the latest DrawCanvases.
    int DrawCalls() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace engine
