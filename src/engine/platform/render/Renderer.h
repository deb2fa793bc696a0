#pragma once
// Renderer: draws a World as its first enabled camera sees it, after the frame has run.
//
// Sky gradient, then the opaque meshes grouped by material and mesh (one instanced draw per
// group), the ground on both sides of the road, then the transparent ones back to front,
// particles and lines. One directional light casts a shadow map; hemisphere ambient and a
// distance fog towards the camera's background colour finish the look. No GL type leaks out.
#include <memory>
#include <string>

#include <glm/glm.hpp>

namespace engine {

class ResourceStore;
class World;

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

    // What the last Draw used (for overlays drawn in the same space).
    const glm::mat4& View() const;
    const glm::mat4& Projection() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace engine
