// The lit surface's light pre-pass final pass: "_Color" under the ambient light plus the light
// the light pass gathered at the pixel. Without VOREL_HDR_ON the light buffer holds exp2(-light),
// so that lights multiply into it, and the light is -log2 of it. The ambient is the one the
// pre-pass loop stores for the frame ("vorel_Ambient"); with DYNAMICLIGHTMAP_ON the real-time GI's
// indirect light from vorel_DynamicLightmap takes its place, as in the other passes (the GI's solve
// already holds the environment's light). The vertex stage is the base pass's, so that both
// compute the same depth.
#include <metal_stdlib>
using namespace metal;
#include "LitNormalVertex.metalinc"
#include "LitLighting.metalinc"
struct FGlobals_Type
{
    float4 _Color;
    float4 vorel_Ambient;
    float4 vorel_DynamicLightmap_HDR;
};
fragment float4 litPrePassFinalFragment(constant FGlobals_Type& FGlobals [[buffer(0)]], LitNormalVaryings input [[stage_in]],
    texture2d<float> _LightBuffer [[texture(0)]], sampler sampler_LightBuffer [[sampler(0)]]
#ifdef DYNAMICLIGHTMAP_ON
    , texture2d<float> vorel_DynamicLightmap [[texture(1)]], sampler samplervorel_DynamicLightmap [[sampler(1)]]
#endif
    )
{
    float2 uv = input.position.xy / float2(_LightBuffer.get_width(), _LightBuffer.get_height());
    float3 stored = _LightBuffer.sample(sampler_LightBuffer, uv).rgb;
#ifdef VOREL_HDR_ON
    float3 light = stored;
#else
    float3 light = -log2(max(stored, float3(1.0 / 65536.0)));
#endif
#ifdef DYNAMICLIGHTMAP_ON
    float3 ambient = VorelDecodeRealtimeLightmap(vorel_DynamicLightmap.sample(samplervorel_DynamicLightmap, input.TEXCOORD1), FGlobals.vorel_DynamicLightmap_HDR);
#else
    float3 ambient = FGlobals.vorel_Ambient.rgb;
#endif
    return float4(FGlobals._Color.rgb * (ambient + light), FGlobals._Color.a);
}
