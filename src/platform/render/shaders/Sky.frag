#version 300 es
precision highp float;
in vec3 vRay;
uniform vec3 uHorizon;
uniform vec3 uZenith;
out vec4 fragColor;
void main() {
    vec3 dir = normalize(vRay);
    float t = smoothstep(0.0, 0.45, dir.y);
    fragColor = vec4(mix(uHorizon, uZenith, t), 1.0);
}
