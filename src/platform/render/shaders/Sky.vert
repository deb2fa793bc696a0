#version 300 es
layout(location = 0) in vec3 aPosition;
uniform mat4 uInverseViewProjection;
// The view ray through this corner. Every point of the far plane maps linearly from its
// screen position and the eye stands still, so the ray interpolated across the triangle is
// the ray through each pixel: the fragments need only normalise it.
out vec3 vRay;
void main() {
    vec4 a = uInverseViewProjection * vec4(aPosition.xy, -1.0, 1.0);
    vec4 b = uInverseViewProjection * vec4(aPosition.xy, 1.0, 1.0);
    vRay = b.xyz / b.w - a.xyz / a.w;
    gl_Position = vec4(aPosition.xy, 1.0, 1.0);
}
