// Collects the main directional light's cascaded shadow map into a screen-space mask: for each
// pixel the camera's depth gives the point seen (along the ray to the far-plane corner, texture
// coordinate 1), the cascade it lies in picks the world-to-shadow matrix, and the map's
// comparison says whether the light reaches it:
//   mask = clamp(mix(1 - strength, 1, lit) + fade, 0, 1)
// with the fade growing over the last fifth of the shadow distance (_LightShadowData). Cascades
// are chosen by view depth against the split distances, or with SHADOWS_SPLIT_SPHERES by the
// first split sphere holding the point. SOFT_FILTER averages nine comparisons a texel apart.
// The device's clip depth runs 0..1 into a -1..1 depth range, so the depth texture and the map
// both hold 0.5 + 0.5 x clip depth.
#ifdef VERTEX
#version 300 es
uniform highp mat4 vorel_ObjectToWorld;
uniform highp mat4 vorel_MatrixVP;
in highp vec4 in_POSITION0;
in highp vec2 in_TEXCOORD0;
in highp vec3 in_TEXCOORD1;
out highp vec2 vs_TEXCOORD0;
out highp vec3 vs_TEXCOORD1;
void main()
{
    vs_TEXCOORD0 = in_TEXCOORD0;
    vs_TEXCOORD1 = in_TEXCOORD1;
    gl_Position = vorel_MatrixVP * (vorel_ObjectToWorld * vec4(in_POSITION0.xyz, 1.0));
}
#endif
#ifdef FRAGMENT
#version 300 es
precision highp float;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2DShadow _ShadowMapTexture;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 vorel_CameraToWorld;
uniform highp mat4 vorel_WorldToShadow0;
uniform highp mat4 vorel_WorldToShadow1;
uniform highp mat4 vorel_WorldToShadow2;
uniform highp mat4 vorel_WorldToShadow3;
uniform highp vec4 _LightSplitsNear;
uniform highp vec4 _LightSplitsFar;
uniform highp vec4 vorel_ShadowSplitSpheres0;
uniform highp vec4 vorel_ShadowSplitSpheres1;
uniform highp vec4 vorel_ShadowSplitSpheres2;
uniform highp vec4 vorel_ShadowSplitSpheres3;
uniform highp vec4 vorel_ShadowSplitSqRadii;
uniform highp vec4 vorel_ShadowFadeCenterAndType;
uniform highp vec4 _LightShadowData;
in highp vec2 vs_TEXCOORD0;
in highp vec3 vs_TEXCOORD1;
layout(location = 0) out vec4 out_Color;

vec4 CascadeWeights(vec3 world, float viewDepth)
{
#ifdef SHADOWS_SPLIT_SPHERES
    vec3 to0 = world - vorel_ShadowSplitSpheres0.xyz;
    vec3 to1 = world - vorel_ShadowSplitSpheres1.xyz;
    vec3 to2 = world - vorel_ShadowSplitSpheres2.xyz;
    vec3 to3 = world - vorel_ShadowSplitSpheres3.xyz;
    vec4 distances = vec4(dot(to0, to0), dot(to1, to1), dot(to2, to2), dot(to3, to3));
    vec4 weights = vec4(lessThan(distances, vorel_ShadowSplitSqRadii));
    weights.yzw = clamp(weights.yzw - weights.xyz, 0.0, 1.0);
    return weights;
#else
    return vec4(greaterThanEqual(vec4(viewDepth), _LightSplitsNear)) * vec4(lessThan(vec4(viewDepth), _LightSplitsFar));
#endif
}

float LightReaching(vec3 coord)
{
#ifdef SOFT_FILTER
    vec2 texel = 1.0 / vec2(textureSize(_ShadowMapTexture, 0));
    float sum = 0.0;
    for (int y = -1; y <= 1; ++y)
    {
        for (int x = -1; x <= 1; ++x)
            sum += texture(_ShadowMapTexture, vec3(coord.xy + vec2(float(x), float(y)) * texel, coord.z));
    }
    return sum / 9.0;
#else
    return texture(_ShadowMapTexture, coord);
#endif
}

void main()
{
    float depth = 2.0 * texture(_CameraDepthTexture, vs_TEXCOORD0).r - 1.0;
    float linear01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);
    vec3 view = vs_TEXCOORD1 * linear01;
    vec3 world = (vorel_CameraToWorld * vec4(view, 1.0)).xyz;
    vec4 weights = CascadeWeights(world, view.z);
    vec4 point = vec4(world, 1.0);
    vec3 coord = weights.x * (vorel_WorldToShadow0 * point).xyz + weights.y * (vorel_WorldToShadow1 * point).xyz
        + weights.z * (vorel_WorldToShadow2 * point).xyz + weights.w * (vorel_WorldToShadow3 * point).xyz;
    coord.z = 0.5 + 0.5 * coord.z;
    float lit = dot(weights, vec4(1.0)) > 0.0 ? LightReaching(coord) : 1.0;
    float shadow = mix(_LightShadowData.x, 1.0, lit);
    float fadeDistance = vorel_ShadowFadeCenterAndType.w > 0.0 ? distance(world, vorel_ShadowFadeCenterAndType.xyz) : view.z;
    shadow = clamp(shadow + clamp(fadeDistance * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0), 0.0, 1.0);
    out_Color = vec4(shadow, shadow, shadow, 1.0);
}
#endif
