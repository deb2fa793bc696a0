#version 300 es
// Built twice, as Lit.frag is. With CORNER_LIGHT defined the light is worked out here, per
// corner, for surfaces whose light changes slowly across a face: matte ones, which have no
// highlight, and the road's broad strips, whose faint one is wide and soft. Interpolated, it is
// what each pixel would have worked out, at a fraction of the cost. The shadow and the fog
// stay per pixel: both change within a face.
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
uniform mat4 uViewProjection;
// From the world straight to the shadow map: x and y in 0..1 across it, z the depth to compare.
uniform mat4 uShadowMatrix;
uniform vec3 uEye;
uniform vec3 uLightTowards;
out vec3 vEyeward;
out vec3 vShadow;
#ifdef CORNER_LIGHT
uniform vec4 uColor;
uniform float uGloss;
// How strong the highlight is: none on a matte surface.
uniform float uShine;
uniform int uUnlit;
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
out vec3 vShaded;  // the colour in the shadow
out vec3 vDirect;  // what the light adds where it is not shadowed
#else
out vec3 vNormal;
#endif
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    // The cofactor matrix is the inverse transpose up to a factor, which normalize takes
    // away, and costs three cross products, not an inverse.
    mat3 m = mat3(model);
    vec3 n = normalize(mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1])) * aNormal);
    // Affine in the world, so interpolated it is exact at every pixel.
    vEyeward = uEye - world.xyz;
#ifndef CORNER_LIGHT
    // As the mesh has it: each pixel turns it to the eye itself (Lit.frag).
    vNormal = n;
#endif
    // Meshes are drawn two-sided: light the side that faces the eye.
    if (dot(n, vEyeward) < 0.0) n = -n;
    float facing = max(dot(n, uLightTowards), 0.0);
    vShadow = (uShadowMatrix * world).xyz;
    // Surfaces turned from the light need more bias against shadowing themselves.
    vShadow.z -= 0.0015 + 0.003 * (1.0 - facing);
#ifdef CORNER_LIGHT
    if (uUnlit != 0) {
        vShaded = uColor.rgb;
        vDirect = vec3(0.0);
    } else {
        vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
        vec3 h = normalize(normalize(vEyeward) + uLightTowards);
        float specular = pow(max(dot(n, h), 0.0), mix(6.0, 80.0, uGloss)) * uShine;
        vec3 direct = uColor.rgb * uLightColor * (facing * 0.75) + uLightColor * specular;
        // A shadow keeps a quarter of the direct light.
        vShaded = uColor.rgb * ambient + direct * 0.25;
        vDirect = direct * 0.75;
    }
#endif
    gl_Position = uViewProjection * world;
}
