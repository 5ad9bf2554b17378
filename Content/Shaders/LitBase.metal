// The lit surface's first pass: "_Color" under the scene's flat ambient light plus the main
// directional light, Lambert diffuse:
//   colour = _Color.rgb * (vorel_AmbientSky.rgb + _LightColor0.rgb * max(0, dot(N, L)))
// with L = _WorldSpaceLightPos0.xyz, the direction towards the light. With SHADOWS_SCREEN the
// light's term is scaled by the screen-space shadow mask at the pixel (drawn, as the target, with
// _ProjectionParams.x's flip). With VOREL_PROBE_AMBIENT the ambient comes from the light probes
// around the object instead of the flat colour. With DYNAMICLIGHTMAP_ON the real-time GI's
// indirect light, read from vorel_DynamicLightmap at the second texture coordinate laid out by
// vorel_DynamicLightmapST, is the ambient: the GI's solve already holds the environment's light.
#include <metal_stdlib>
using namespace metal;
struct VGlobals_Type
{
    float4x4 vorel_ObjectToWorld;
    float4x4 vorel_WorldToObject;
    float4x4 vorel_MatrixVP;
    float4 vorel_DynamicLightmapST;
};
struct FGlobals_Type
{
    float4 _Color;
    float4 _LightColor0;
    float4 _WorldSpaceLightPos0;
    float4 vorel_AmbientSky;
    float4 vorel_DynamicLightmap_HDR;
#ifdef SHADOWS_SCREEN
    float4 _ProjectionParams;
#endif
#ifdef VOREL_PROBE_AMBIENT
    float4 vorel_SHAr;
    float4 vorel_SHAg;
    float4 vorel_SHAb;
    float4 vorel_SHBr;
    float4 vorel_SHBg;
    float4 vorel_SHBb;
    float4 vorel_SHC;
#endif
};
struct LitBaseInput
{
    float4 POSITION0 [[attribute(0)]];
    float3 NORMAL0 [[attribute(1)]];
#ifdef DYNAMICLIGHTMAP_ON
    float2 TEXCOORD1 [[attribute(5)]];
#endif
};
struct LitBaseVaryings
{
    float4 position [[position]];
    float3 NORMAL0;
    float4 SCREEN;
#ifdef DYNAMICLIGHTMAP_ON
    float2 TEXCOORD1;
#endif
};
#include "LitLighting.metalinc"
#ifdef VOREL_PROBE_AMBIENT
#include "ProbeAmbient.metalinc"
#endif
vertex LitBaseVaryings litBaseVertex(constant VGlobals_Type& VGlobals [[buffer(0)]], LitBaseInput input [[stage_in]])
{
    LitBaseVaryings output;
    // Normals go through the inverse transpose, so scaled objects keep them perpendicular.
    output.NORMAL0 = (float4(input.NORMAL0, 0.0) * VGlobals.vorel_WorldToObject).xyz;
    output.position = VGlobals.vorel_MatrixVP * (VGlobals.vorel_ObjectToWorld * float4(input.POSITION0.xyz, 1.0));
    output.SCREEN = output.position;
#ifdef DYNAMICLIGHTMAP_ON
    output.TEXCOORD1 = input.TEXCOORD1 * VGlobals.vorel_DynamicLightmapST.xy + VGlobals.vorel_DynamicLightmapST.zw;
#endif
    return output;
}
fragment float4 litBaseFragment(constant FGlobals_Type& FGlobals [[buffer(0)]], LitBaseVaryings input [[stage_in]]
#ifdef SHADOWS_SCREEN
    , texture2d<float> _ShadowMapTexture [[texture(0)]], sampler sampler_ShadowMapTexture [[sampler(0)]]
#endif
#ifdef DYNAMICLIGHTMAP_ON
    , texture2d<float> vorel_DynamicLightmap [[texture(1)]], sampler samplervorel_DynamicLightmap [[sampler(1)]]
#endif
    )
{
    float3 normal = normalize(input.NORMAL0);
    float shadow = 1.0;
#ifdef SHADOWS_SCREEN
    float2 ndc = input.SCREEN.xy / input.SCREEN.w;
    shadow = _ShadowMapTexture.sample(sampler_ShadowMapTexture, float2(0.5 + 0.5 * ndc.x, 0.5 - 0.5 * ndc.y * FGlobals._ProjectionParams.x)).r;
#endif
    float3 light = VorelDiffuseLight(FGlobals._Color.rgb, normal, FGlobals._WorldSpaceLightPos0.xyz, FGlobals._LightColor0.rgb, shadow);
#if defined(DYNAMICLIGHTMAP_ON)
    float3 ambient = VorelDecodeRealtimeLightmap(vorel_DynamicLightmap.sample(samplervorel_DynamicLightmap, input.TEXCOORD1), FGlobals.vorel_DynamicLightmap_HDR);
#elif defined(VOREL_PROBE_AMBIENT)
    float3 ambient = VorelProbeAmbient(normal, FGlobals.vorel_SHAr, FGlobals.vorel_SHAg, FGlobals.vorel_SHAb, FGlobals.vorel_SHBr, FGlobals.vorel_SHBg, FGlobals.vorel_SHBb, FGlobals.vorel_SHC);
#else
    float3 ambient = FGlobals.vorel_AmbientSky.rgb;
#endif
    return float4(FGlobals._Color.rgb * ambient + light, FGlobals._Color.a);
}
