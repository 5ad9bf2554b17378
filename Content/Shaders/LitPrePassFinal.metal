// The lit surface's light pre-pass final pass: "_Color" under the ambient light plus the light
// the light pass gathered at the pixel. Without VOREL_HDR_ON the light buffer holds exp2(-light),
// so that lights multiply into it, and the light is -log2 of it. The ambient is the one the
// pre-pass loop stores for the frame ("vorel_Ambient").
#include <metal_stdlib>
using namespace metal;
#include "PositionVertex.metalinc"
struct FGlobals_Type
{
    float4 _Color;
    float4 vorel_Ambient;
};
fragment float4 litPrePassFinalFragment(constant FGlobals_Type& FGlobals [[buffer(0)]], PositionVaryings input [[stage_in]],
    texture2d<float> _LightBuffer [[texture(0)]], sampler sampler_LightBuffer [[sampler(0)]])
{
    float2 uv = input.position.xy / float2(_LightBuffer.get_width(), _LightBuffer.get_height());
    float3 stored = _LightBuffer.sample(sampler_LightBuffer, uv).rgb;
#ifdef VOREL_HDR_ON
    float3 light = stored;
#else
    float3 light = -log2(max(stored, float3(1.0 / 65536.0)));
#endif
    return float4(FGlobals._Color.rgb * (FGlobals.vorel_Ambient.rgb + light), FGlobals._Color.a);
}
