// The lit surface's G-buffer pass: its colour in target 0, no specular in target 1, the world
// normal (0.5 + 0.5 n) in target 2 and the ambient light it receives in target 3, which the light
// pass accumulates onto. Without VOREL_HDR_ON target 3 holds exp2(-light), so that lights multiply
// into it and the resolve reads -log2 back. The ambient is the one the deferred loop stores for the
// frame ("vorel_Ambient"), set before its first object draws, or with VOREL_PROBE_AMBIENT the light
// probes' around the object; with DYNAMICLIGHTMAP_ON the real-time GI's indirect light from
// vorel_DynamicLightmap takes its place, as in the forward base pass (the GI's solve already holds
// the environment's light).
#include <metal_stdlib>
using namespace metal;
#include "LitNormalVertex.metalinc"
#include "LitLighting.metalinc"
#ifdef VOREL_PROBE_AMBIENT
#include "ProbeAmbient.metalinc"
#endif
struct FGlobals_Type
{
    float4 _Color;
    float4 vorel_Ambient;
    float4 vorel_DynamicLightmap_HDR;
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
struct GBufferOutput
{
    float4 albedo [[color(0)]];
    float4 specular [[color(1)]];
    float4 normal [[color(2)]];
    float4 light [[color(3)]];
};
fragment GBufferOutput litDeferredFragment(constant FGlobals_Type& FGlobals [[buffer(0)]], LitNormalVaryings input [[stage_in]]
#ifdef DYNAMICLIGHTMAP_ON
    , texture2d<float> vorel_DynamicLightmap [[texture(0)]], sampler samplervorel_DynamicLightmap [[sampler(0)]]
#endif
    )
{
    float3 normal = normalize(input.NORMAL0);
#if defined(DYNAMICLIGHTMAP_ON)
    float3 ambientLight = VorelDecodeRealtimeLightmap(vorel_DynamicLightmap.sample(samplervorel_DynamicLightmap, input.TEXCOORD1), FGlobals.vorel_DynamicLightmap_HDR);
#elif defined(VOREL_PROBE_AMBIENT)
    float3 ambientLight = VorelProbeAmbient(normal, FGlobals.vorel_SHAr, FGlobals.vorel_SHAg, FGlobals.vorel_SHAb, FGlobals.vorel_SHBr, FGlobals.vorel_SHBg, FGlobals.vorel_SHBb, FGlobals.vorel_SHC);
#else
    float3 ambientLight = FGlobals.vorel_Ambient.rgb;
#endif
    float3 ambient = FGlobals._Color.rgb * ambientLight;
    GBufferOutput output;
    output.albedo = float4(FGlobals._Color.rgb, 1.0);
    output.specular = float4(0.0);
    output.normal = float4(0.5 + 0.5 * normal, 1.0);
#ifdef VOREL_HDR_ON
    output.light = float4(ambient, 1.0);
#else
    output.light = float4(exp2(-ambient), 1.0);
#endif
    return output;
}
