#version 300 es
// Built twice: as it stands, and with CORNER_LIGHT defined for surfaces whose light changes
// slowly across a face, which then take their light from the corners (Lit.vert) and keep only
// the shadow and the fog per pixel.
precision highp float;
precision highp sampler2DShadow;
in vec3 vEyeward;
in vec3 vShadow;
#ifdef CORNER_LIGHT
in vec3 vShaded;
in vec3 vDirect;
#else
in vec3 vNormal;
uniform float uGloss;
uniform int uUnlit;
uniform vec3 uLightTowards;
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
#endif
uniform vec4 uColor;
uniform vec3 uFogColor;
uniform vec2 uFog;
// The map's outermost texels are never drawn into, so a lookup past its edge reads them and
// finds no shadow: no test of the coordinates is needed.
uniform sampler2DShadow uShadow;
out vec4 fragColor;

// One texel of the shadow map, in its texture space.
uniform vec2 uShadowTexel;

// 1 in the light, 0 in the shadow. Each compare-sampled tap blends its four nearest texels.
// With SOFT_SHADOWS defined, four taps half a texel off the point each way blend the nine round
// it, so a shadow's edge fades over two texels instead of stepping from texel to texel.
float Light() {
#ifdef SOFT_SHADOWS
    vec2 d = uShadowTexel * 0.5;
    return 0.25 * (texture(uShadow, vShadow + vec3(-d.x, -d.y, 0.0)) + texture(uShadow, vShadow + vec3(d.x, -d.y, 0.0)) +
                   texture(uShadow, vShadow + vec3(-d.x, d.y, 0.0)) + texture(uShadow, vShadow + vec3(d.x, d.y, 0.0)));
#else
    return texture(uShadow, vShadow);
#endif
}

void main() {
#ifdef CORNER_LIGHT
    vec3 colour = vShaded + vDirect * Light();
#else
    vec3 colour = uColor.rgb;
    if (uUnlit == 0) {
        vec3 n = normalize(vNormal);
        if (dot(n, vEyeward) < 0.0) n = -n;
        float shadow = 0.25 + 0.75 * Light();
        float diffuse = max(dot(n, uLightTowards), 0.0) * shadow;
        vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
        colour = colour * (ambient + uLightColor * diffuse * 0.75);
        vec3 h = normalize(normalize(vEyeward) + uLightTowards);
        float specular = pow(max(dot(n, h), 0.0), mix(6.0, 80.0, uGloss)) * uGloss * 0.6 * shadow;
        colour += uLightColor * specular;
    }
#endif
    float d = length(vEyeward);
    float fog = clamp((d - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
    colour = mix(colour, uFogColor, fog * fog);
    fragColor = vec4(colour, uColor.a);
}
