// The deferred path's reflections. Pass 0 (REFLECTION_PROBE) reflects the view ray at each pixel of
// the G-buffer into vorel_SpecCube0, box-projected when vorel_SpecCube0_ProbePosition.w is 1, scaled
// by the surface's specular colour (target 1); alpha is the probe's weight, 1 inside its box and
// falling to 0 over the blend distance (vorel_SpecCube1_ProbePosition.w) outside it. Pass 1 adds
// the reflection buffer to the lighting buffer: as light with VOREL_HDR_ON, else as exp2(-light),
// which the blend multiplies in.
#include <metal_stdlib>
using namespace metal;
#include "DeferredVolumeVertex.metalinc"
#ifdef REFLECTION_PROBE
struct FGlobals_Type
{
    float4 vorel_SpecCube0_HDR;
    float4 vorel_SpecCube0_BoxMin;
    float4 vorel_SpecCube0_BoxMax;
    float4 vorel_SpecCube0_ProbePosition;
    float4 vorel_SpecCube1_ProbePosition;
    float4 _ProjectionParams;
    float4 _WorldSpaceCameraPos;
    float4x4 vorel_WorldToCamera;
};
#include "DeferredDepth.metalinc"
fragment float4 deferredReflectionsFragment(constant FGlobals_Type& FGlobals [[buffer(0)]], DeferredVolumeVaryings input [[stage_in]],
    texture2d<float> _CameraDepthTexture [[texture(0)]], sampler sampler_CameraDepthTexture [[sampler(0)]],
    texture2d<float> _CameraGBufferTexture1 [[texture(1)]], sampler sampler_CameraGBufferTexture1 [[sampler(1)]],
    texture2d<float> _CameraGBufferTexture2 [[texture(2)]], sampler sampler_CameraGBufferTexture2 [[sampler(2)]],
    texturecube<float> vorel_SpecCube0 [[texture(3)]], sampler samplervorel_SpecCube0 [[sampler(3)]])
{
    float2 uv = input.position.xy / float2(_CameraGBufferTexture2.get_width(), _CameraGBufferTexture2.get_height());
    float3 specular = _CameraGBufferTexture1.sample(sampler_CameraGBufferTexture1, uv).rgb;
    float3 normal = normalize(_CameraGBufferTexture2.sample(sampler_CameraGBufferTexture2, uv).xyz * 2.0 - 1.0);
    float depth = _CameraDepthTexture.sample(sampler_CameraDepthTexture, uv).r;
    float3 position = SurfacePosition(FGlobals.vorel_WorldToCamera, FGlobals._WorldSpaceCameraPos.xyz, FGlobals._ProjectionParams, depth, input.RAY);
    float3 direction = reflect(normalize(position - FGlobals._WorldSpaceCameraPos.xyz), normal);
    if (FGlobals.vorel_SpecCube0_ProbePosition.w > 0.0)
    {
        // Where the ray leaves the box, seen from the probe's position.
        float3 toMax = (FGlobals.vorel_SpecCube0_BoxMax.xyz - position) / direction;
        float3 toMin = (FGlobals.vorel_SpecCube0_BoxMin.xyz - position) / direction;
        float3 far = max(toMax, toMin);
        direction = position + direction * min(min(far.x, far.y), far.z) - FGlobals.vorel_SpecCube0_ProbePosition.xyz;
    }
    float3 outside = max(max(FGlobals.vorel_SpecCube0_BoxMin.xyz - position, position - FGlobals.vorel_SpecCube0_BoxMax.xyz), float3(0.0));
    float weight = clamp(1.0 - max(max(outside.x, outside.y), outside.z) / FGlobals.vorel_SpecCube1_ProbePosition.w, 0.0, 1.0);
    float3 reflection = vorel_SpecCube0.sample(samplervorel_SpecCube0, direction).rgb * FGlobals.vorel_SpecCube0_HDR.x;
    return float4(reflection * specular, weight);
}
#else
fragment float4 deferredReflectionsAddFragment(DeferredVolumeVaryings input [[stage_in]], texture2d<float> _CameraReflectionsTexture [[texture(0)]],
    sampler sampler_CameraReflectionsTexture [[sampler(0)]])
{
    float2 uv = input.position.xy / float2(_CameraReflectionsTexture.get_width(), _CameraReflectionsTexture.get_height());
    float3 reflection = _CameraReflectionsTexture.sample(sampler_CameraReflectionsTexture, uv).rgb;
#ifdef VOREL_HDR_ON
    return float4(reflection, 1.0);
#else
    return float4(exp2(-reflection), 1.0);
#endif
}
#endif
