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
// The point seen is the camera's position plus the pixel's linear depth times its ray, so the
// vertices hand over the ray in world space and in every cascade's shadow space, and the camera's
// position in each: the pixels then take a few products instead of a matrix per cascade. A pixel
// the shadow has faded out at, or that no cascade holds, keeps the mask's clear value, 1.
#ifdef VERTEX
#version 300 es
uniform highp mat4 vorel_ObjectToWorld;
uniform highp mat4 vorel_MatrixVP;
uniform highp mat4 vorel_CameraToWorld;
uniform highp mat4 vorel_WorldToShadow0;
uniform highp mat4 vorel_WorldToShadow1;
uniform highp mat4 vorel_WorldToShadow2;
uniform highp mat4 vorel_WorldToShadow3;
in highp vec4 in_POSITION0;
in highp vec2 in_TEXCOORD0;
in highp vec3 in_TEXCOORD1;
out highp vec2 vs_TEXCOORD0;
out highp vec3 vs_TEXCOORD1;
out highp vec3 vs_RAY;
out highp vec3 vs_SHADOWRAY0;
out highp vec3 vs_SHADOWRAY1;
out highp vec3 vs_SHADOWRAY2;
out highp vec3 vs_SHADOWRAY3;
flat out highp vec3 vs_SHADOWEYE0;
flat out highp vec3 vs_SHADOWEYE1;
flat out highp vec3 vs_SHADOWEYE2;
flat out highp vec3 vs_SHADOWEYE3;
void main()
{
    vs_TEXCOORD0 = in_TEXCOORD0;
    vs_TEXCOORD1 = in_TEXCOORD1;
    vec4 ray = vorel_CameraToWorld * vec4(in_TEXCOORD1, 0.0);
    vec4 eye = vec4(vorel_CameraToWorld[3].xyz, 1.0);
    vs_RAY = ray.xyz;
    vs_SHADOWRAY0 = (vorel_WorldToShadow0 * ray).xyz;
    vs_SHADOWRAY1 = (vorel_WorldToShadow1 * ray).xyz;
    vs_SHADOWRAY2 = (vorel_WorldToShadow2 * ray).xyz;
    vs_SHADOWRAY3 = (vorel_WorldToShadow3 * ray).xyz;
    vs_SHADOWEYE0 = (vorel_WorldToShadow0 * eye).xyz;
    vs_SHADOWEYE1 = (vorel_WorldToShadow1 * eye).xyz;
    vs_SHADOWEYE2 = (vorel_WorldToShadow2 * eye).xyz;
    vs_SHADOWEYE3 = (vorel_WorldToShadow3 * eye).xyz;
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
in highp vec3 vs_RAY;
in highp vec3 vs_SHADOWRAY0;
in highp vec3 vs_SHADOWRAY1;
in highp vec3 vs_SHADOWRAY2;
in highp vec3 vs_SHADOWRAY3;
flat in highp vec3 vs_SHADOWEYE0;
flat in highp vec3 vs_SHADOWEYE1;
flat in highp vec3 vs_SHADOWEYE2;
flat in highp vec3 vs_SHADOWEYE3;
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

// The nine bilinear comparisons a texel apart weigh the 4 x 4 texels around the point by
// (1 - f, 1, 1, f) along each axis, f the point's offset past the texel centre below it; four
// bilinear comparisons, each between a pair of those texels where their weights put it, give the
// same sum.
float LightReaching(vec3 coord)
{
#ifdef SOFT_FILTER
    vec2 size = vec2(textureSize(_ShadowMapTexture, 0));
    vec2 position = coord.xy * size - 0.5;
    vec2 base = floor(position);
    vec2 f = position - base;
    vec2 weightLow = 2.0 - f;
    vec2 weightHigh = 1.0 + f;
    vec2 low = (base - 0.5 + 1.0 / weightLow) / size;
    vec2 high = (base + 1.5 + f / weightHigh) / size;
    float sum = weightLow.x * weightLow.y * texture(_ShadowMapTexture, vec3(low.x, low.y, coord.z))
        + weightHigh.x * weightLow.y * texture(_ShadowMapTexture, vec3(high.x, low.y, coord.z))
        + weightLow.x * weightHigh.y * texture(_ShadowMapTexture, vec3(low.x, high.y, coord.z))
        + weightHigh.x * weightHigh.y * texture(_ShadowMapTexture, vec3(high.x, high.y, coord.z));
    return sum / 9.0;
#else
    return texture(_ShadowMapTexture, coord);
#endif
}

void main()
{
    ivec2 texel = ivec2(vs_TEXCOORD0 * vec2(textureSize(_CameraDepthTexture, 0)));
    float depth = 2.0 * texelFetch(_CameraDepthTexture, texel, 0).r - 1.0;
    float linear01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);
    float viewDepth = vs_TEXCOORD1.z * linear01;
    vec3 world = vorel_CameraToWorld[3].xyz + linear01 * vs_RAY;
    float fadeDistance = vorel_ShadowFadeCenterAndType.w > 0.0 ? distance(world, vorel_ShadowFadeCenterAndType.xyz) : viewDepth;
    float fade = clamp(fadeDistance * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
    vec4 weights = CascadeWeights(world, viewDepth);
    if (fade >= 1.0 || dot(weights, vec4(1.0)) == 0.0)
        discard;
    vec3 coord = weights.x * (vs_SHADOWEYE0 + linear01 * vs_SHADOWRAY0) + weights.y * (vs_SHADOWEYE1 + linear01 * vs_SHADOWRAY1)
        + weights.z * (vs_SHADOWEYE2 + linear01 * vs_SHADOWRAY2) + weights.w * (vs_SHADOWEYE3 + linear01 * vs_SHADOWRAY3);
    coord.z = 0.5 + 0.5 * coord.z;
    float shadow = mix(_LightShadowData.x, 1.0, LightReaching(coord));
    shadow = clamp(shadow + fade, 0.0, 1.0);
    out_Color = vec4(shadow, shadow, shadow, 1.0);
}
#endif
