#version 300 es
// Built twice: as it stands, and with MATTE defined for materials whose highlight would be too
// faint to see (the ground, the embankments, the road), which then skip the highlight's cost.
precision highp float;
precision highp sampler2DShadow;
in vec3 vWorld;
in vec3 vNormal;
in vec4 vLight;
uniform vec4 uColor;
uniform float uGloss;
uniform int uUnlit;
uniform vec3 uLightTowards;
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform vec2 uFog;
uniform sampler2DShadow uShadow;
out vec4 fragColor;

float Shadow(vec3 n) {
    vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float bias = 0.0015 + 0.003 * (1.0 - max(dot(n, uLightTowards), 0.0));
    // One compare-sampled tap: the linear filter blends the four nearest texels already.
    float s = texture(uShadow, vec3(p.xy, p.z - bias));
    return 0.25 + 0.75 * s;
}

void main() {
    vec3 colour = uColor.rgb;
    if (uUnlit == 0) {
        vec3 n = normalize(vNormal);
        vec3 eyeward = uEye - vWorld;
        // Meshes are drawn two-sided: light the side that faces the eye.
        if (dot(n, eyeward) < 0.0) n = -n;
        float shadow = Shadow(n);
        float diffuse = max(dot(n, uLightTowards), 0.0) * shadow;
        vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
        colour = colour * (ambient + uLightColor * diffuse * 0.75);
#ifndef MATTE
        vec3 h = normalize(normalize(eyeward) + uLightTowards);
        float specular = pow(max(dot(n, h), 0.0), mix(6.0, 80.0, uGloss)) * uGloss * 0.6 * shadow;
        colour += uLightColor * specular;
#endif
    }
    float d = length(vWorld - uEye);
    float fog = clamp((d - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
    colour = mix(colour, uFogColor, fog * fog);
    fragColor = vec4(colour, uColor.a);
}
