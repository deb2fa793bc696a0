#version 300 es
// The scene drawn at the render scale, stretched over the camera's rectangle: one triangle
// past the corners, its texture read from 0 to 1 across the rectangle.
layout(location = 0) in vec3 aPosition;
out vec2 vUv;
void main() {
    vUv = aPosition.xy * 0.5 + 0.5;
    gl_Position = vec4(aPosition.xy, 0.0, 1.0);
}
