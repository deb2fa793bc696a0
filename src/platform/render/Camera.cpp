/*
 * Derives the view and projection matrices from the camera's transform and lens settings. The view
 * offset moves only the eye used by View, and the projection takes its angle from
 * VerticalFieldOfView.
 */
#include "platform/render/Camera.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/object/GameObject.h"

namespace engine {

float Camera::VerticalFieldOfView(float aspect) const {
    // The negated comparisons also send a NaN aspect here, and a width-keeping aspect of 0 always
    // does.
    if (!(aspect > 0.0f) || !(aspect < m_keepWidthBelowAspect)) return m_fieldOfView;
    // Half the height grows as the aspect shrinks: 60 degrees kept below aspect 1 becomes about
    // 98.2 degrees at aspect 0.5.
    const float halfHeight = std::tan(glm::radians(m_fieldOfView) * 0.5f) * m_keepWidthBelowAspect / aspect;
    return glm::degrees(2.0f * std::atan(halfHeight));
}

glm::mat4 Camera::Projection(float aspect) const {
    // The world is left-handed (+x right, +y up, +z forward), so are the view and projection;
    // right-handed ones would mirror the picture.
    return glm::perspectiveLH_NO(glm::radians(VerticalFieldOfView(aspect)), aspect > 0.0f ? aspect : 1.0f, m_near,
                                 m_far);
}

glm::vec3 Camera::EyePosition() const {
    const Transform& t = GetTransform();
    return t.Position() + t.Right() * m_viewOffset.x + t.Up() * m_viewOffset.y + t.Forward() * m_viewOffset.z;
}

glm::mat4 Camera::View() const {
    const Transform& t = GetTransform();
    const glm::vec3 eye = EyePosition();
    // The target moves with the eye, so an offset shifts the picture without turning it.
    return glm::lookAtLH(eye, eye + t.Forward(), t.Up());
}

void Camera::Reflect(Reflector<Camera>& r) {
    r.Field("fieldOfView", &Camera::m_fieldOfView)
        .Field("near", &Camera::m_near)
        .Field("far", &Camera::m_far)
        .Field("background", &Camera::m_background)
        .Field("keepWidthBelowAspect", &Camera::m_keepWidthBelowAspect);
}

}  // namespace engine
