#version 300 es
precision highp float;
in vec4 vColor;
in vec3 vWorld;
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform vec2 uFog;
out vec4 fragColor;
void main() {
    float d = length(vWorld - uEye);
    float fog = clamp((d - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
    fragColor = vec4(mix(vColor.rgb, uFogColor, fog * fog), vColor.a);
}
