#pragma once
// Renderer: draws a World as its first enabled camera sees it, after the frame has run.
//
// The opaque meshes grouped by material and mesh (one instanced draw per group), the ground on
// both sides of the road, the sky gradient where they left the screen empty, then the
// transparent ones back to front, particles and lines, and the UI over it all. One directional
// light casts a shadow map; hemisphere ambient and a distance fog towards the camera's
// background colour finish the look. What neither the camera nor the light can see is not
// drawn. The scene may be drawn at fewer pixels than the screen (RenderScale), the UI never
// is. No GL type leaks out.
#include <glm/glm.hpp>
#include <memory>
#include <string>

namespace engine {

class Camera;
class ResourceStore;
class World;
struct Color;

struct RenderStats {
    int drawCalls = 0;
    int meshes = 0;  // mesh renderers drawn
};

class Renderer {
public:
    explicit Renderer(ResourceStore& resources);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Builds the shaders; false with Error() naming the shader and the driver's log. Needs a
    // current GL context; Draw calls it on first use.
    bool Initialise();
    const std::string& Error() const;

    // Draws into the default framebuffer of `framebuffer` pixels.
    void Draw(World& world, glm::ivec2 framebuffer);
    const RenderStats& Stats() const;
    // Distance fog on (the game) or off (a map seen from far above).
    void SetFog(bool enabled);
    // Shadow edges faded over two texels of the shadow map (the default), or over one: four
    // lookups of the map a pixel instead of one, which software GL feels. An automatic render
    // scale gives the soft edges up first when frames miss their budget.
    void SetSoftShadows(bool soft);

    // The 3D scene's render scale: engine::RenderScale::AUTOMATIC (0, the default) lets the frame
    // time choose, a number in [0.5, 1] fixes it (clamped). The time between Draw calls is
    // the frame time; `SetFrameBudget` is what a frame may take (1/60 s by default).
    void SetRenderScale(float scale);
    void SetFrameBudget(double seconds);
    // The scale the last Draw drew the scene at.
    float RenderScale() const;

    // What the last Draw used (for overlays drawn in the same space).
    const glm::mat4& View() const;
    const glm::mat4& Projection() const;

private:
    struct State;
    struct Frame;

    // The passes of Draw, in the order it runs them.
    void ClearScreen(const Color& background, glm::ivec2 framebuffer, bool whole);
    Frame SetUpView(const Camera& camera, const Color& background, glm::ivec2 framebuffer);
    void GatherVisible(World& world, Frame& frame);
    void SetUpLight(Frame& frame);
    void CullToCamera(Frame& frame);
    void DrawShadowMap(const Frame& frame);
    void BeginCameraRect(const Frame& frame);
    void DrawOpaque(const Frame& frame);
    void DrawSky(const Frame& frame);
    void DrawTransparent();
    void DrawParticlesAndLines(World& world, const Camera& camera, const Frame& frame);
    void DrawLabels(World& world, glm::ivec2 framebuffer);
    void PresentScene(const Frame& frame);
    void EndCameraRect(const Frame& frame, glm::ivec2 framebuffer);
    void DrawCanvases(World& world, glm::ivec2 framebuffer);

    std::unique_ptr<State> m_state;
};

}  // namespace engine
