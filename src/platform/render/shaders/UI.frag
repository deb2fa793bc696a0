#version 300 es
// Built in variants, one for each set of the features below that a batch of quads uses, so a
// batch pays only for what its quads need: SPRITE (a sprite's texels), GLYPH (distance-field
// glyphs and their outlines), ROUND (rounded corners) and ANGULAR (fills cut by an angle; fills
// cut along x or y cost next to nothing and are always there).
precision highp float;
#ifdef SPRITE
uniform sampler2D uSprite;
#endif
#ifdef GLYPH
uniform sampler2D uAtlas;
#endif
in vec2 vUv;
in vec4 vColor;
in vec4 vOutline;
in vec2 vLocal;
in vec4 vShape;
in vec4 vFill;
out vec4 fragColor;
const float PI = 3.14159265;
void main() {
    vec4 color = vColor;
    // The textures are sampled outside any branch, so their derivatives stay defined.
#ifdef SPRITE
    vec4 sprite = texture(uSprite, vUv);
    if (vShape.w > 0.5 && vShape.w < 1.5) color = sprite * vColor;
#endif
#ifdef GLYPH
    float field = texture(uAtlas, vUv).r;
    float soft = max(fwidth(field) * 0.7, 0.004);
    if (vShape.w > 1.5) {
        float inside = smoothstep(0.5 - soft, 0.5 + soft, field);
        float outer = smoothstep(vFill.z - soft, vFill.z + soft, field);
        vec4 ink = mix(vOutline, vColor, inside);
        color = vec4(ink.rgb, ink.a * outer);
    }
#endif
#ifdef ROUND
    if (vShape.z > 0.0) {
        vec2 halfSize = vShape.xy * 0.5;
        vec2 p = (vLocal - 0.5) * vShape.xy;
        vec2 q = abs(p) - (halfSize - vShape.z);
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - vShape.z;
        color.a *= clamp(0.5 - d, 0.0, 1.0);
    }
#endif
    int method = int(vFill.x + 0.5);
    if (method > 0) {
        float t = method == 1 ? vLocal.x : vLocal.y;
#ifdef ANGULAR
        if (method == 3) t = atan(vLocal.x, vLocal.y) / (0.5 * PI);
        else if (method == 4) t = atan(vLocal.y, 0.5 - vLocal.x) / PI;
        else if (method >= 5) {
            vec2 v = vLocal - 0.5;
            float a = atan(v.x, v.y);
            t = (a < 0.0 ? a + 2.0 * PI : a) / (2.0 * PI);
        }
#endif
        if (t > vFill.y) discard;
    }
    if (color.a <= 0.002) discard;
    fragColor = color;
}
