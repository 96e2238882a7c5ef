#include "engine/render/gl_lit_shader.h"

namespace engine::GlLitShader {

const char* VertexStage() {
    return R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aJoints;
layout(location = 5) in vec4 aWeights;
layout(location = 6) in vec4 aSpecular;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
uniform mat4 uBones[32];
uniform float uSkinned;
out vec3 vNormal;
out vec3 vWorld;
out vec2 vUv;
out vec4 vColor;
out vec4 vSpecular;
void main() {
    vec4 p = vec4(aPosition, 1.0);
    vec3 n = aNormal;
    if (uSkinned > 0.5) {
        mat4 skin = uBones[int(aJoints.x)] * aWeights.x + uBones[int(aJoints.y)] * aWeights.y +
                    uBones[int(aJoints.z)] * aWeights.z + uBones[int(aJoints.w)] * aWeights.w;
        p = skin * p;
        n = mat3(skin) * n;
    }
    vec4 world = uModel * p;
    vWorld = world.xyz;
    vNormal = uNormalMatrix * n;
    vUv = aUv.xy;
    vColor = aColor;
    vSpecular = aSpecular;
    gl_Position = uViewProjection * world;
}
)";
}

const char* LitFragmentStage() {
    return R"(
in vec3 vNormal;
in vec3 vWorld;
in vec2 vUv;
in vec4 vColor;
in vec4 vSpecular;
uniform vec4 uColor;
uniform sampler2D uBaseMap;
uniform float uHasBaseMap;
uniform vec3 uLightDirection;
uniform vec3 uCameraPosition;
out vec4 fragColor;
void main() {
    vec4 base = uColor * vColor;
    if (uHasBaseMap > 0.5) base *= texture(uBaseMap, vUv);
    float len = length(vNormal);
    // A mesh without normals reads (0, 0, 0) here and is shown unshaded.
    if (len < 1e-4) {
        fragColor = base;
        return;
    }
    vec3 n = vNormal / len;
    vec3 v = normalize(uCameraPosition - vWorld);
    if (dot(n, v) < 0.0) n = -n;  // both sides of thin parts (leaves) are lit as seen
    vec3 l = uLightDirection;
    float diffuse = max(dot(n, l), 0.0);
    // Sky from above, warm bounce light from the boards below.
    vec3 ambient = mix(vec3(0.50, 0.44, 0.40), vec3(0.66, 0.70, 0.80), 0.5 + 0.5 * n.y);
    vec3 key = vec3(1.0, 0.96, 0.88) * 0.62 * diffuse;
    vec3 colour = base.rgb * (ambient + key);
    // Specular: colour in rgb, smoothness in a.
    float smoothness = clamp(vSpecular.a, 0.0, 1.0);
    float power = exp2(2.0 + 9.0 * smoothness);
    vec3 h = normalize(l + v);
    float spec = pow(max(dot(n, h), 0.0), power) * (power + 8.0) / 64.0;
    colour += vSpecular.rgb * spec * step(0.0, dot(n, l));
    // A faint rim that separates round objects from what is behind them.
    float rim = pow(1.0 - max(dot(n, v), 0.0), 3.0);
    colour += rim * 0.12 * vec3(0.9, 0.95, 1.0);
    fragColor = vec4(colour, base.a);
}
)";
}

}  // namespace engine::GlLitShader
