// Mixes level "_Level" of the cubes "_TexA" and "_TexB" into one face, "_TexB" weighted by
// "_value" (0 to 1).
#include <metal_stdlib>
using namespace metal;
#include "DirectionVertex.metalinc"
struct FGlobals_Type
{
    float _Level;
    float _value;
};
fragment float4 cubeBlendFragment(constant FGlobals_Type& FGlobals [[buffer(0)]], DirectionVaryings input [[stage_in]], texturecube<float> _TexA [[texture(0)]],
    sampler sampler_TexA [[sampler(0)]], texturecube<float> _TexB [[texture(1)]], sampler sampler_TexB [[sampler(1)]])
{
    float4 a = _TexA.sample(sampler_TexA, input.TEXCOORD0, level(FGlobals._Level));
    float4 b = _TexB.sample(sampler_TexB, input.TEXCOORD0, level(FGlobals._Level));
    return mix(a, b, FGlobals._value);
}
