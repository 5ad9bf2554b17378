// Collects the main directional light's cascaded shadow map into a screen-space mask: for each
// pixel the camera's depth gives the point seen (along the ray to the far-plane corner, texture
// coordinate 1), the cascade it lies in picks the world-to-shadow matrix, and the map's
// comparison says whether the light reaches it:
//   mask = clamp(mix(1 - strength, 1, lit) + fade, 0, 1)
// with the fade growing over the last fifth of the shadow distance (_LightShadowData). Cascades
// are chosen by view depth against the split distances, or with SHADOWS_SPLIT_SPHERES by the
// first split sphere holding the point. SOFT_FILTER averages nine comparisons a texel apart.
// The device's clip depth runs reversed and the depth texture and the map hold it as it is.
#include <metal_stdlib>
using namespace metal;
struct VGlobals_Type
{
    float4x4 vorel_ObjectToWorld;
    float4x4 vorel_MatrixVP;
};
struct FGlobals_Type
{
    float4 _ZBufferParams;
    float4x4 vorel_CameraToWorld;
    float4x4 vorel_WorldToShadow0;
    float4x4 vorel_WorldToShadow1;
    float4x4 vorel_WorldToShadow2;
    float4x4 vorel_WorldToShadow3;
    float4 _LightSplitsNear;
    float4 _LightSplitsFar;
    float4 vorel_ShadowSplitSpheres0;
    float4 vorel_ShadowSplitSpheres1;
    float4 vorel_ShadowSplitSpheres2;
    float4 vorel_ShadowSplitSpheres3;
    float4 vorel_ShadowSplitSqRadii;
    float4 vorel_ShadowFadeCenterAndType;
    float4 _LightShadowData;
};
struct ScreenSpaceShadowsInput
{
    float4 POSITION0 [[attribute(0)]];
    float2 TEXCOORD0 [[attribute(4)]];
    float3 TEXCOORD1 [[attribute(5)]];
};
struct ScreenSpaceShadowsVaryings
{
    float4 position [[position]];
    float2 TEXCOORD0;
    float3 TEXCOORD1;
};
vertex ScreenSpaceShadowsVaryings screenSpaceShadowsVertex(constant VGlobals_Type& VGlobals [[buffer(0)]], ScreenSpaceShadowsInput input [[stage_in]])
{
    ScreenSpaceShadowsVaryings output;
    output.TEXCOORD0 = input.TEXCOORD0;
    output.TEXCOORD1 = input.TEXCOORD1;
    output.position = VGlobals.vorel_MatrixVP * (VGlobals.vorel_ObjectToWorld * float4(input.POSITION0.xyz, 1.0));
    return output;
}
#include "LitLighting.metalinc"

float4 CascadeWeights(constant FGlobals_Type& FGlobals, float3 world, float viewDepth)
{
#ifdef SHADOWS_SPLIT_SPHERES
    float3 to0 = world - FGlobals.vorel_ShadowSplitSpheres0.xyz;
    float3 to1 = world - FGlobals.vorel_ShadowSplitSpheres1.xyz;
    float3 to2 = world - FGlobals.vorel_ShadowSplitSpheres2.xyz;
    float3 to3 = world - FGlobals.vorel_ShadowSplitSpheres3.xyz;
    float4 distances = float4(dot(to0, to0), dot(to1, to1), dot(to2, to2), dot(to3, to3));
    float4 weights = float4(distances < FGlobals.vorel_ShadowSplitSqRadii);
    weights.yzw = clamp(weights.yzw - weights.xyz, 0.0, 1.0);
    return weights;
#else
    return float4(float4(viewDepth) >= FGlobals._LightSplitsNear) * float4(float4(viewDepth) < FGlobals._LightSplitsFar);
#endif
}

fragment float4 screenSpaceShadowsFragment(constant FGlobals_Type& FGlobals [[buffer(0)]], ScreenSpaceShadowsVaryings input [[stage_in]],
    texture2d<float> _CameraDepthTexture [[texture(0)]], sampler sampler_CameraDepthTexture [[sampler(0)]],
    depth2d<float> _ShadowMapTexture [[texture(1)]], sampler sampler_ShadowMapTexture [[sampler(1)]])
{
    // _ZBufferParams describe the stored depth as it is; the quad's texture coordinates start at the
    // bottom, the depth texture's rows at the top.
    float depth = _CameraDepthTexture.sample(sampler_CameraDepthTexture, float2(input.TEXCOORD0.x, 1.0 - input.TEXCOORD0.y)).r;
    float linear01 = 1.0 / (FGlobals._ZBufferParams.x * depth + FGlobals._ZBufferParams.y);
    float3 view = input.TEXCOORD1 * linear01;
    float3 world = (FGlobals.vorel_CameraToWorld * float4(view, 1.0)).xyz;
    float4 weights = CascadeWeights(FGlobals, world, view.z);
    float4 point = float4(world, 1.0);
    float3 coord = weights.x * (FGlobals.vorel_WorldToShadow0 * point).xyz + weights.y * (FGlobals.vorel_WorldToShadow1 * point).xyz
        + weights.z * (FGlobals.vorel_WorldToShadow2 * point).xyz + weights.w * (FGlobals.vorel_WorldToShadow3 * point).xyz;
    float lit = 1.0;
    if (dot(weights, float4(1.0)) > 0.0)
    {
#ifdef SOFT_FILTER
        float2 texel = 1.0 / float2(_ShadowMapTexture.get_width(), _ShadowMapTexture.get_height());
        lit = 0.0;
        for (int y = -1; y <= 1; ++y)
        {
            for (int x = -1; x <= 1; ++x)
                lit += VorelShadowCompare(_ShadowMapTexture, float3(coord.xy + float2(x, y) * texel, coord.z));
        }
        lit /= 9.0;
#else
        lit = VorelShadowCompare(_ShadowMapTexture, coord);
#endif
    }
    float shadow = mix(FGlobals._LightShadowData.x, 1.0, lit);
    float fadeDistance = FGlobals.vorel_ShadowFadeCenterAndType.w > 0.0 ? distance(world, FGlobals.vorel_ShadowFadeCenterAndType.xyz) : view.z;
    shadow = clamp(shadow + clamp(fadeDistance * FGlobals._LightShadowData.z + FGlobals._LightShadowData.w, 0.0, 1.0), 0.0, 1.0);
    return float4(shadow, shadow, shadow, 1.0);
}
