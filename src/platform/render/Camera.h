#pragma once
// Camera: a view into the world, drawn into its viewport rectangle (fractions of the screen).
// The first enabled camera in creation order is the one the renderer uses.
#include <glm/glm.hpp>

#include "platform/content/Reflection.h"
#include "platform/math/Color.h"
#include "platform/object/Component.h"

namespace engine {

struct ViewportRect {
    float x = 0.0f, y = 0.0f, width = 1.0f, height = 1.0f;
    bool operator==(const ViewportRect&) const = default;
};

class Camera : public Component {
public:
    float FieldOfView() const { return m_fieldOfView; }
    float NearClip() const { return m_near; }
    float FarClip() const { return m_far; }
    const Color& Background() const { return m_background; }
    const ViewportRect& Rect() const { return m_rect; }
    void SetRect(const ViewportRect& rect) { m_rect = rect; }

    // Perspective projection for a target of `aspect` (width / height) pixels. The field of
    // view is vertical; on a target narrower than the width-keeping aspect (when one is set) it
    // grows so the view is as wide as at that aspect: a taller phone sees more above and
    // below, never less at the sides.
    glm::mat4 Projection(float aspect) const;
    float VerticalFieldOfView(float aspect) const;
    float KeepWidthBelowAspect() const { return m_keepWidthBelowAspect; }
    void SetKeepWidthBelowAspect(float aspect) { m_keepWidthBelowAspect = aspect > 0.0f ? aspect : 0.0f; }
    // Seen from EyePosition, along the transform's axes.
    glm::mat4 View() const;

    // A shift of the eye along the camera's own right, up and forward axes that the view takes
    // and the transform does not: a shake for the picture alone, which nothing that reads the
    // camera's place (a rig placing it, a look towards a runner) ever sees.
    const glm::vec3& ViewOffset() const { return m_viewOffset; }
    void SetViewOffset(const glm::vec3& offset) { m_viewOffset = offset; }
    // Where the picture is seen from: the transform's position shifted by the view offset.
    glm::vec3 EyePosition() const;

    // The screen the game draws to, in pixels; headless runs use a phone's portrait screen.
    static glm::ivec2 ScreenSize() { return s_screenSize; }
    static void SetScreenSize(glm::ivec2 size) { s_screenSize = size; }

    static void Reflect(Reflector<Camera>& r);

private:
    float m_fieldOfView = 60.0f;  // vertical, degrees
    float m_near = 0.3f;
    float m_far = 1000.0f;
    Color m_background{0.55f, 0.78f, 0.95f, 1.0f};
    ViewportRect m_rect;
    float m_keepWidthBelowAspect = 0.0f;  // 0: the vertical field of view holds at every aspect
    glm::vec3 m_viewOffset{0.0f};
    static inline glm::ivec2 s_screenSize{1080, 1920};
};

}  // namespace engine
