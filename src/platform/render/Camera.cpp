#include "platform/render/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/object/GameObject.h"

namespace engine {

glm::mat4 Camera::Projection(float aspect) const {
    // The world is left-handed (+x right, +y up, +z forward), so are the view and projection;
    // right-handed ones would mirror the picture.
    return glm::perspectiveLH_NO(glm::radians(m_fieldOfView), aspect > 0.0f ? aspect : 1.0f, m_near, m_far);
}

glm::mat4 Camera::View() const {
    const Transform& t = GetTransform();
    glm::vec3 eye = t.Position();
    return glm::lookAtLH(eye, eye + t.Forward(), t.Up());
}

void Camera::Reflect(Reflector<Camera>& r) {
    r.Field("fieldOfView", &Camera::m_fieldOfView)
        .Field("near", &Camera::m_near)
        .Field("far", &Camera::m_far)
        .Field("background", &Camera::m_background);
}

}  // namespace engine
