// One light of the deferred path over the pixels its volume (or quad) covers: the surface of the
// G-buffer at the pixel, its world position rebuilt from the depth along the pixel's ray, lit with
// the lit surface's own diffuse light. A point or spot light fades with its range and a SPOT light
// lights through its cookie _LightTexture0 (alpha), as the forward pass does; DIRECTIONAL lights
// come from -_LightDir. SHADOWS_SCREEN reads the main light's screen-space mask, SHADOWS_DEPTH a
// spot light's map. Without VOREL_HDR_ON the result is exp2(-light), multiplied into the buffer.
// With VOREL_LIGHT_PREPASS it lights the pre-pass normals alone (a white surface): the objects'
// final pass multiplies in their own colour.
#include <metal_stdlib>
using namespace metal;
#include "DeferredVolumeVertex.metalinc"
struct FGlobals_Type
{
    float4 _LightPos;
    float4 _LightDir;
    float4 _LightColor;
    float4x4 vorel_WorldToLight;
    float4x4 vorel_WorldToShadow0;
    float4 _LightShadowData;
    float4 _ProjectionParams;
    float4 _WorldSpaceCameraPos;
    float4x4 vorel_WorldToCamera;
};
#include "LitLighting.metalinc"
#include "DeferredDepth.metalinc"
fragment float4 deferredLightFragment(constant FGlobals_Type& FGlobals [[buffer(0)]], DeferredVolumeVaryings input [[stage_in]],
    texture2d<float> _CameraDepthTexture [[texture(0)]], sampler sampler_CameraDepthTexture [[sampler(0)]]
#ifdef VOREL_LIGHT_PREPASS
    , texture2d<float> _CameraNormalsTexture [[texture(1)]], sampler sampler_CameraNormalsTexture [[sampler(1)]]
#else
    , texture2d<float> _CameraGBufferTexture0 [[texture(1)]], sampler sampler_CameraGBufferTexture0 [[sampler(1)]]
    , texture2d<float> _CameraGBufferTexture2 [[texture(2)]], sampler sampler_CameraGBufferTexture2 [[sampler(2)]]
#endif
#ifdef SPOT
    , texture2d<float> _LightTexture0 [[texture(3)]], sampler sampler_LightTexture0 [[sampler(3)]]
#endif
#ifdef SHADOWS_SCREEN
    , texture2d<float> _ShadowMapTexture [[texture(4)]], sampler sampler_ShadowMapTexture [[sampler(4)]]
#endif
#ifdef SHADOWS_DEPTH
    , depth2d<float> _ShadowMapTexture [[texture(4)]], sampler sampler_ShadowMapTexture [[sampler(4)]]
#endif
    )
{
    float2 uv = input.position.xy / float2(_CameraDepthTexture.get_width(), _CameraDepthTexture.get_height());
#ifdef VOREL_LIGHT_PREPASS
    float3 albedo = float3(1.0);
    float3 normal = normalize(_CameraNormalsTexture.sample(sampler_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
#else
    float3 albedo = _CameraGBufferTexture0.sample(sampler_CameraGBufferTexture0, uv).rgb;
    float3 normal = normalize(_CameraGBufferTexture2.sample(sampler_CameraGBufferTexture2, uv).xyz * 2.0 - 1.0);
#endif
    float depth = _CameraDepthTexture.sample(sampler_CameraDepthTexture, uv).r;
    float3 position = SurfacePosition(FGlobals.vorel_WorldToCamera, FGlobals._WorldSpaceCameraPos.xyz, FGlobals._ProjectionParams, depth, input.RAY);
#ifdef DIRECTIONAL
    float3 toLight = -FGlobals._LightDir.xyz;
    float attenuation = 1.0;
#else
    float3 toLight = FGlobals._LightPos.xyz - position;
    float attenuation = VorelLightFalloff(dot(toLight, toLight) * FGlobals._LightPos.w);
#endif
#ifdef SPOT
    // The spot's cookie matrix centres its cone at 0.5, with w the negated depth ahead.
    float4 cookie = FGlobals.vorel_WorldToLight * float4(position, 1.0);
    attenuation *= VorelSpotCookie(_LightTexture0, sampler_LightTexture0, cookie.xy / cookie.w - 0.5, -cookie.w);
#endif
#ifdef SHADOWS_SCREEN
    attenuation *= _ShadowMapTexture.sample(sampler_ShadowMapTexture, uv).r;
#endif
#ifdef SHADOWS_DEPTH
    float4 shadow = FGlobals.vorel_WorldToShadow0 * float4(position, 1.0);
    float lit = VorelShadowCompare(_ShadowMapTexture, shadow.xyz / shadow.w);
    attenuation *= mix(FGlobals._LightShadowData.x, 1.0, lit);
#endif
    float3 light = VorelDiffuseLight(albedo, normal, toLight, FGlobals._LightColor.rgb, attenuation);
#ifdef VOREL_HDR_ON
    return float4(light, 1.0);
#else
    return float4(exp2(-light), 1.0);
#endif
}
