// Copies "_MainTex" onto the target, scaled and offset by "_MainTex_ST". A depth texture gives its
// depth in red.
#include <metal_stdlib>
using namespace metal;
struct VGlobals_Type
{
    float4x4 vorel_ObjectToWorld;
    float4x4 vorel_MatrixVP;
    float4 _MainTex_ST;
};
struct BlitCopyInput
{
    float4 POSITION0 [[attribute(0)]];
    float2 TEXCOORD0 [[attribute(4)]];
};
struct BlitCopyVaryings
{
    float4 position [[position]];
    float2 TEXCOORD0;
};
vertex BlitCopyVaryings blitCopyVertex(constant VGlobals_Type& VGlobals [[buffer(0)]], BlitCopyInput input [[stage_in]])
{
    BlitCopyVaryings output;
    output.TEXCOORD0 = input.TEXCOORD0 * VGlobals._MainTex_ST.xy + VGlobals._MainTex_ST.zw;
    output.position = VGlobals.vorel_MatrixVP * (VGlobals.vorel_ObjectToWorld * float4(input.POSITION0.xyz, 1.0));
    return output;
}
fragment float4 blitCopyFragment(BlitCopyVaryings input [[stage_in]], texture2d<float> _MainTex [[texture(0)]], sampler sampler_MainTex [[sampler(0)]])
{
    return _MainTex.sample(sampler_MainTex, input.TEXCOORD0);
}
